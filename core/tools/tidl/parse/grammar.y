%{
// The grammar of the definition language. Its actions call the builders of
// the parser object (builders.h), which make and link the model; the grammar
// itself keeps nothing. Recovery points are the `error` forms below; the
// rules that end recovery at once call yyerrok.
%}

%code top {
// Before the parser's prefix macros, which would rename the parser object's
// members yylex and yyerror.
#include "parse/oml_parser.h"
}

%code requires {
#include <cstdint>

#include "parse/builders.h"
}

%code {
#include <string>
#include <string_view>

#include "parse/oml_parser.h"
#include "scan/tokens.h"

static int tidl_yylex(TIDL_YYSTYPE* value, tidl::OMLParser* p);
static void tidl_yyerror(tidl::OMLParser* p, const char* message);

// Once the file is abandoned (its eleventh error) the input has ended and no
// message is counted any more: the grammar stops instead of recovering.
#define STOP_WHEN_ABANDONED \
  if (p->Abandoned()) YYABORT
#define END_RECOVERY    \
  STOP_WHEN_ABANDONED; \
  yyerrok

// The parse stacks hold at most 500 entries; more is "yacc stack overflow".
#define YYINITDEPTH 200
#define YYMAXDEPTH 500
}

%require "3.8"
%define api.prefix {tidl_yy}
%define api.pure full
%define api.token.prefix {T}
%param {tidl::OMLParser* p}
// Four shift/reduce conflicts, each resolved by shifting as intended:
// after "*", "[]" or a declared name, a '[' continues the indirection of the
// symbol (three conflicts; a semicolon-less section followed by a decoration
// list loses), and "raises ( )" is the empty raises clause, not an empty
// exception list. A new conflict fails the build.
%expect 4
// A token that no rule of the current state accepts is an error in that state,
// before any reduction by default: "coclass" without its decoration list then
// fails the parse at once instead of being reported again and again.
%define lr.default-reduction consistent

%union {
  tidl::GXString* name;
  int64_t number;
  unsigned indirection;
  int code;
  tidl::GXStringList* strings;
  tidl::C_TypeSpec* type;
  tidl::C_TypeDecl* typeDecl;
  tidl::C_Symbol* symbol;
  tidl::C_Method* method;
  tidl::C_ParameterList* parameters;
  tidl::C_Parameter* parameter;
  tidl::TypeDeclList* typeDecls;
  tidl::C_Interface* interface;
  tidl::C_Class* coclass;
  tidl::C_InterfaceSpec* interfaceSpec;
  tidl::C_MethodSpec* methodSpec;
  tidl::C_ParameterSpec* parameterSpec;
  tidl::C_TypeDef* typeDef;
  tidl::C_Struct* structType;
  tidl::C_Union* unionType;
  tidl::C_Enum* enumType;
  tidl::C_Exception* exceptionType;
  tidl::C_Sequence* sequence;
  tidl::C_Attribute* attribute;
}

%token <name> _IDENT 257
%token <name> _STRING 258
%token <name> _DIRECTORY 259
%token TOK_COCLASS 260
%token <name> TOK_CLASS 261
%token TOK_INTERFACE 262
%token TOK_STDMETHOD 263
%token TOK_STDMETHOD_ 264
%token TOK_CONST 265
%token TOK_UNSIGNED 266
%token TOK_ULONG 267
%token TOK_USHORT 268
%token TOK_LPSTR 269
%token TOK_LPCSTR 270
%token TOK_VOID 271
%token TOK_LPVOID 272
%token TOK_WORD 273
%token TOK_DWORD 274
%token TOK_CHAR 275
%token TOK_SHORT 276
%token TOK_INT 277
%token TOK_LONG 278
%token TOK_HRESULT 279
%token TOK_BYTE 280
%token TOK_LPBYTE 281
%token TOK_FLOAT 282
%token TOK_DOUBLE 283
%token TOK_OCTET 284
%token TOK_ASSIGN 285
%token <name> _NOTINT 286
%token <number> _INT 287
%token <name> _UID 288
%token <name> _CHAR 289
%token <name> _VERSION 290
%token <name> _REAL 291
%token <name> _RANGE 292
%token TOK_DOCTEXT 293
%token TOK_IN 294
%token TOK_OUT 295
%token TOK_INOUT 296
%token TOK_IN_OUT 297
%token TOK_QUOTE 298
%token TOK_LOCAL 299
%token TOK_STDCALL 300
%token TOK_CALL_AS 301
%token <name> TOK_OBJECT 302
%token TOK_POINTER_DEFAULT 303
%token TOK_PTR 304
%token TOK_REF 305
%token TOK_UNIQUE 306
%token TOK_IID_IS 307
%token TOK_SIZE_IS 308
%token TOK_LENGTH_IS 309
%token TOK_ENDPOINT 310
%token TOK_UUID 311
%token TOK_IMPORT 312
%token TOK_HELPSTRING 313
%token TOK_HELPCONTEXT 314
%token <name> TOK_VERSION 315
%token TOK_APPOBJECT 316
%token TOK_PUBLIC 317
%token TOK_PROTECTED 318
%token TOK_PRIVATE 319
%token TOK_EXTENDS 320
%token TOK_IMPLEMENTS 321
%token TOK_MODULE 322
%token TOK_ATTRIBUTE 323
%token TOK_READONLY 324
%token TOK_WRITEONLY 325
%token TOK_READWRITE 326
%token TOK_BOOLEAN 327
%token TOK_BOOL 328
%token TOK_TYPEDEF 329
%token TOK_ENUM 330
%token TOK_STRUCT 331
%token TOK_UNION 332
%token TOK_EXCEPTION 333
%token <name> TOK_SEQUENCE 334
%token TOK_RAISES 335
%token TOK_PACKAGE 336
%token TOK_STATIC 337
%token TOK_FINAL 338
%token TOK_NATIVE 339
%token TOK_SYNCHRONIZED 340
%token TOK_TRANSIENT 341
%token TOK_VOLATILE 342
%token TOK_ABSTRACT 343
%token TOK_GARBAGE_COLLECT 344
%token TOK_CLASS_IMPL 345
%token TOK_JAVA_IMPL 346
%token TOK_JAVA_TYPE 347
%token TOK_JAVA_ONLY 348
%token TOK_NO_GEN 349
%token TOK_NO_CPP_GEN 350
%token TOK_NO_JAVA 351
%token TOK_NO_JAVA_INTERFACE 352
%token TOK_NO_JAVA_WRAPPER 353
%token TOK_NO_NATIVE_C 354
%token TOK_NO_CORBA 355
%token TOK_NO_CORBA_IDL 356
%token TOK_NO_CORBA_GLUE 357
%token TOK_NO_CORBA_PROXY 358
%token TOK_NO_CORBA_PROXY_JAVA 359
%token TOK_NO_INTERFACE_HEADER 360
%token TOK_SMART_JAVA_PROXY 361
%token TOK_SMART_CPP_PROXY 362
%token TOK_SMART_PROXY 363
%token TOK_SMART_PROXY_DATA 364
%token TOK_HIDE 365
%token TOK_FIXED_SIZE 366
%token TOK_DEFAULT_VALUE 367
%token TOK_WRAPPER_UUID 368
%token TOK_WRAPPER_CLASS_IMPL 369
%token TOK_THROWS_EXCEPTIONS 370
%token TOK_GLOBAL 371
%token TOK_GENERATION_DIR 372
%token TOK_NAME 373
%token TOK_PROJECT_FILE 374
%token TOK_IMPORT_FILE 375
%token TOK_LANGUAGE 376
%token TOK_JAVA_LANGUAGE 377
%token TOK_CPP_LANGUAGE 378
%token TOK_EXTENSION_LOCK 379
%token TOK_MODULE_LOCK 380
%token TOK_COCLASS_LOCK 381
%token TOK_NO_LOCK 382
%token TOK_SYNCH_LEVEL 383
%token TOK_POOLED_OBJECT 384
%token TOK_POOLED_OBJECT_NAME 385
%token TOK_POOL_NAME 386
%token TOK_POOL_CONFIG 387
%token TOK_KEEP_POOLED 388
%token TOK_USES_POOLED 389
%token TOK_POOLED_NO_REUSE 390
%token TOK_POOLED_INPARAM 391
%token TOK_POOLED_INTROSPECTION 392
%token TOK_NO_EJB_STUB 393
%token TOK_NO_EJB_REF 394
%token TOK_NO_EJB_QCP_STUB 395
%token TOK_NO_EJB_QCP_SKEL 396
%token TOK_NO_EJB_HOME_IMPL 397
%token TOK_EJB_REMOTE_INTERFACE 398
%token TOK_EJB_HOME_INTERFACE 399
%token TOK_RMI_REMOTE 400
%token TOK_SERIALIZABLE 401

// Names the error recovery pops are freed; a mid-rule action that hands a
// name to a builder clears it on the stack.
%destructor { p->DropName($$); } <name>

%type <name> Name Directory Quote Guid Value Assignment SingleInheritence KeyWord
%type <strings> Inheritence StringList
%type <code> AccessSpec PointerSpec VariableModifier AttributeQualifier MethodModifier SemicolonHack
%type <code> ScalarType SequenceOptionalParam
%type <indirection> Indirection
%type <type> Type Struct Sequence UnknownType ScalarDef
%type <typeDecl> TypeDecl BaseType Interface
%type <symbol> Symbol MemberSymbol Variable InterfaceVariable EnumMember
%type <method> Method
%type <parameters> Parameters ParameterList
%type <parameter> Parameter
%type <typeDecls> RaisesSpec ExceptionList
%type <coclass> Coclass
%type <interfaceSpec> InterfaceSpec
%type <methodSpec> MethodSpec
%type <parameterSpec> ParameterSpec
%type <typeDef> Typedef
%type <unionType> Union
%type <enumType> Enum
%type <exceptionType> Exception
%type <attribute> Attribute

%start TranslationUnit

%%

/* Start and translation unit. */
TranslationUnit
  : { p->PushUnit(); p->PushNameSpaceUnit(); } NameSpaces
  | GlobalComments GlobalDecorations
      { p->PushUnit(); p->PushNameSpaceUnit(); p->TakeDocument(tidl::DocumentTaker::Unit);
        p->ResetDocument(); p->SetUnitDecorations(); p->PopDecorations(); }
    NameSpaces
  | GlobalComments
      { p->PushUnit(); p->PushNameSpaceUnit(); p->TakeDocument(tidl::DocumentTaker::Unit); p->ResetDocument(); }
    NameSpaces
  | GlobalDecorations
      { p->PushUnit(); p->PushNameSpaceUnit(); p->SetUnitDecorations(); p->PopDecorations(); }
    NameSpaces
  ;
GlobalComments : GlobalComments GlobalComment | GlobalComment ;
GlobalComment : TOK_GLOBAL Quote { p->SetDocument($2); } ;
GlobalDecorations : TOK_GLOBAL Decorations ;
NameSpaces : NameSpace | NameSpaces NameSpace ;
NameSpace : Section | Module ;

/* Modules. */
Module
  : TOK_MODULE Name '{'
      { p->PushModule($2); $2 = nullptr; p->PushNameSpaceModule(); p->TakeDocument(tidl::DocumentTaker::Module); p->ResetDocument(); }
    Sections CloseBrace OptionalSemicolon { p->PopNameSpace(); }
  | Decorations TOK_MODULE Name '{'
      { p->PushModule($3); $3 = nullptr; p->PushNameSpaceModule(); p->TakeDocument(tidl::DocumentTaker::Module);
        p->ResetDocument(); p->PopDecorations(); }
    Sections CloseBrace OptionalSemicolon { p->PopNameSpace(); }
  ;
Sections : Section | Sections Section ;

/* Sections: the members of a unit or a module. */
Section
  : Decorations Interface OptionalSemicolon
  | Decorations Coclass OptionalSemicolon
  | AccessSpec InterfaceModifier { p->PushAccessSpec($1); } Interface OptionalSemicolon
  | Struct OptionalSemicolon
  | Union OptionalSemicolon
  | Enum OptionalSemicolon
  | Sequence OptionalSemicolon
  | Typedef OptionalSemicolon
  | Variable OptionalSemicolon { p->AppendScopeVariable($1); }
  | Quote OptionalSemicolon { p->SetDocument($1); }
  | Import OptionalSemicolon
  | Package OptionalSemicolon
  ;

/* Interfaces. */
Interface
  : TOK_INTERFACE Name { $$ = p->PopInterfaceDecl($2); p->PopDecorations(); p->PopAccessSpec(); }
  | TOK_INTERFACE Name Inheritence '{'
      { p->PushInterface($2, $3); $2 = nullptr; $3 = nullptr; p->TakeDocument(tidl::DocumentTaker::Interface);
        p->ResetDocument(); p->PopDecorations(); }
    InterfaceBody CloseBrace
      { p->PopInterface(); p->PopDecorations(); p->PopAccessSpec(); $$ = nullptr; }
  | TOK_INTERFACE Name Inheritence '{' CloseBrace
      { p->PushInterface($2, $3); p->TakeDocument(tidl::DocumentTaker::Interface); p->ResetDocument(); p->PopDecorations();
        p->PopInterface(); p->PopDecorations(); p->PopAccessSpec(); $$ = nullptr; }
  ;
Inheritence
  : %empty { $$ = nullptr; }
  | ':' { p->PushStringList(); } StringList { $$ = $3; }
  | TOK_EXTENDS { p->PushStringList(); } StringList { $$ = $3; }
  ;
StringList
  : Name { $$ = p->PopStringList($1); }
  | StringList ',' Name { $$ = p->PopStringList($3); }
  ;
InterfaceBody : InterfaceSection | InterfaceBody InterfaceSection ;
InterfaceSection
  : Quote OptionalSemicolon { p->SetDocument($1); }
  | TOK_PUBLIC Method OptionalSemicolon { p->AppendMethod($2, 0); }
  | Method SemicolonHack { p->AppendMethod($1, $2); }
  | Attribute OptionalSemicolon { p->AppendAttribute($1); }
  | Exception OptionalSemicolon { p->AppendInterfaceException($1); }
  | Enum OptionalSemicolon { p->AppendInterfaceEnum($1); }
  | InterfaceVariable OptionalSemicolon { p->AppendInterfaceVariable($1); }
  | Typedef OptionalSemicolon { p->AppendInterfaceTypedef($1); }
  ;
SemicolonHack
  : ';' { $$ = 0; }
  | ';' ';' ';' ';' { $$ = 1; }
  ;
InterfaceVariable
  : VariableModifier Symbol Assignment { p->SetModifierAndValue($2, $1, $3); $$ = $2; }
  | TOK_PUBLIC VariableModifier Symbol Assignment { p->SetModifierAndValue($3, $2, $4); $$ = $3; }
  ;

/* Coclasses. */
Coclass
  : TOK_COCLASS Name SingleInheritence '{'
      { p->PushCoclass($2, $3); $2 = $3 = nullptr; p->TakeDocument(tidl::DocumentTaker::Coclass); p->ResetDocument(); }
    CoclassBody CloseBrace
      { $$ = p->PopCoclass(); p->PopDecorations(); p->PopAccessSpec(); }
  | TOK_COCLASS Name SingleInheritence '{' CloseBrace
      { p->PushCoclass($2, $3); p->TakeDocument(tidl::DocumentTaker::Coclass); p->ResetDocument();
        $$ = p->PopCoclass(); p->PopDecorations(); p->PopAccessSpec(); }
  ;
SingleInheritence
  : %empty { $$ = nullptr; }
  | ':' Name { $$ = $2; }
  | TOK_EXTENDS Name { $$ = $2; }
  ;
CoclassBody : CoclassSection | CoclassBody CoclassSection ;
CoclassSection
  : Quote OptionalSemicolon { p->SetDocument($1); }
  | InterfaceSpec OptionalSemicolon { p->AppendInterfaceSpec($1); }
  ;
InterfaceSpec
  : TOK_INTERFACE Name
      { p->PopDecorations(); p->PushInterfaceSpec($2); $2 = nullptr; p->TakeDocument(tidl::DocumentTaker::InterfaceSpec); p->ResetDocument(); }
    InterfaceSpecDeclOrDef { $$ = p->CurrentInterfaceSpec(); }
  | Decorations TOK_INTERFACE Name
      { p->PushInterfaceSpec($3); $3 = nullptr; p->TakeDocument(tidl::DocumentTaker::InterfaceSpec); p->ResetDocument(); p->PopDecorations(); }
    InterfaceSpecDeclOrDef { $$ = p->PopInterfaceSpec(); p->PopDecorations(); }
  ;
InterfaceSpecDeclOrDef
  : ';'
  | '{' InterfaceSpecBody CloseBrace
  | error { p->ReportInterfaceSpecError(); STOP_WHEN_ABANDONED; }
  ;
InterfaceSpecBody : %empty | MethodSpecs ;
MethodSpecs : MethodSpecSect | MethodSpecs MethodSpecSect ;
MethodSpecSect
  : Quote OptionalSemicolon { p->SetDocument($1); }
  | MethodSpec { p->AppendMethodSpec($1); }
  ;
MethodSpec
  : Decorations Name
      { p->PushMethodSpec($2); $2 = nullptr; p->TakeDocument(tidl::DocumentTaker::MethodSpec); p->ResetDocument(); p->PopDecorations(); }
    ParameterSpecs ';' { $$ = p->PopMethodSpec(); }
  | Name
      { p->PopDecorations(); p->PushMethodSpec($1); $1 = nullptr; p->TakeDocument(tidl::DocumentTaker::MethodSpec); p->ResetDocument(); }
    ParameterSpecs ';' { $$ = p->PopMethodSpec(); }
  ;
ParameterSpecs
  : %empty
  | '(' { p->PushParamSpecList(); } ParameterSpecList CloseParen { p->PopParamSpecList(); }
  ;
ParameterSpecList
  : %empty
  | ParameterSpec { p->AppendParameterSpec($1); }
  | ParameterSpecList Comma ParameterSpec { p->AppendParameterSpec($3); }
  | ParameterSpecList error { p->ReportParameterSpecError(); STOP_WHEN_ABANDONED; }
  ;
ParameterSpec
  : Decorations Name { $$ = p->PopParameterSpec($2); p->PopDecorations(); }
  | Name { p->PopDecorations(); $$ = p->PopParameterSpec($1); }
  ;

/* Typedefs and types. */
Typedef
  : TOK_TYPEDEF Type Name { $$ = p->PopTypedef($2, 0, $3); }
  | TOK_TYPEDEF Type Indirection Name { $$ = p->PopTypedef($2, $3, $4); }
  | TOK_TYPEDEF Decorations Type Name { $$ = p->PopTypedef($3, 0, $4); p->PopDecorations(); }
  | TOK_TYPEDEF Decorations Type Indirection Name { $$ = p->PopTypedef($3, $4, $5); p->PopDecorations(); }
  ;
Type
  : ScalarDef
  | Struct
  | Enum { $$ = p->TypeOf($1); }
  | Union { $$ = p->TypeOf($1); }
  | Sequence
  | UnknownType
  ;
ScalarDef : ScalarType { $$ = p->TypeOf(p->NewScalarTypeDecl($1)); } ;
UnknownType
  : Name { $$ = p->TypeOf(p->NewTypeDecl($1, false)); }
  | TOK_CONST Name { $$ = p->TypeOf(p->NewTypeDecl($2, true)); }
  ;

/* Structs, unions, enums, exceptions, sequences. */
Struct
  : TOK_STRUCT Name { $$ = p->TypeOf(p->PopStructDecl($2)); }
  | TOK_STRUCT Name '{' { p->PushStruct($2); $2 = nullptr; } StructBody CloseBrace { $$ = p->TypeOf(p->PopStruct()); }
  | TOK_STRUCT '{' { p->PushStruct(nullptr); } StructBody CloseBrace { $$ = p->TypeOf(p->PopStruct()); }
  | TOK_STRUCT Name '{' CloseBrace { p->PushStruct($2); $$ = p->TypeOf(p->PopStruct()); }
  | TOK_STRUCT '{' CloseBrace { p->PushStruct(nullptr); $$ = p->TypeOf(p->PopStruct()); }
  ;
StructBody : StructSection | StructBody StructSection ;
StructSection
  : Quote OptionalSemicolon { p->SetStructDocument($1); }
  | MemberSymbol OptionalSemicolon { p->AppendStructMember($1); }
  | Union Name OptionalSemicolon { p->AddUnionToStruct($1, $2); }
  ;
Union
  : TOK_UNION Name '{' { p->PushUnion(); } UnionBody CloseBrace { $$ = p->PopUnion($2); }
  | TOK_UNION '{' { p->PushUnion(); } UnionBody CloseBrace { $$ = p->PopUnion(nullptr); }
  | TOK_UNION Name '{' CloseBrace { p->PushUnion(); $$ = p->PopUnion($2); }
  | TOK_UNION '{' CloseBrace { p->PushUnion(); $$ = p->PopUnion(nullptr); }
  ;
UnionBody : UnionSection | UnionBody UnionSection ;
UnionSection
  : Quote OptionalSemicolon { p->SetUnionDocument($1); }
  | MemberSymbol OptionalSemicolon { p->AppendUnionMember($1); }
  ;
Enum
  : TOK_ENUM Name '{' { p->PushEnum(); } EnumBody CloseBrace { $$ = p->PopEnum($2); }
  | TOK_ENUM '{' { p->PushEnum(); } EnumBody CloseBrace { $$ = p->PopEnum(nullptr); }
  | TOK_ENUM Name '{' CloseBrace { p->PushEnum(); $$ = p->PopEnum($2); }
  | TOK_ENUM '{' CloseBrace { p->PushEnum(); $$ = p->PopEnum(nullptr); }
  ;
EnumBody : EnumSection | EnumBody EnumSection ;
EnumSection
  : Quote OptionalComma { p->SetEnumDocument($1); }
  | EnumMember OptionalComma { p->AppendEnumMember($1); }
  ;
OptionalComma : %empty { END_RECOVERY; } | ',' { END_RECOVERY; } ;
EnumMember : Name { p->PushEnumMember($1); $1 = nullptr; } EnumAssignment { $$ = p->CurrentEnumMember(); } ;
EnumAssignment
  : %empty { p->PopEnumMember(); }
  | '=' _INT { p->PopEnumMember(p->LiteralIn($2, INT32_MIN, INT32_MAX)); }
  | '=' _CHAR { p->PopEnumMember($2); }
  ;
Exception
  : TOK_EXCEPTION Name '{' { p->PushException(); } ExceptionBody CloseBrace { $$ = p->PopException($2); }
  | TOK_EXCEPTION '{' { p->PushException(); } ExceptionBody CloseBrace { $$ = p->PopException(nullptr); }
  | TOK_EXCEPTION Name '{' CloseBrace { p->PushException(); $$ = p->PopException($2); }
  | TOK_EXCEPTION '{' CloseBrace { p->PushException(); $$ = p->PopException(nullptr); }
  ;
ExceptionBody : ExceptionSection | ExceptionBody ExceptionSection ;
ExceptionSection
  : Quote OptionalSemicolon { p->SetExceptionDocument($1); }
  | MemberSymbol OptionalSemicolon { p->AppendExceptionMember($1); }
  ;
Sequence
  : TOK_SEQUENCE '<' TypeDecl SequenceOptionalParam CloseAngle { p->DropName($1); $$ = p->TypeOf(p->PopSequence($3, $4)); }
  ;
SequenceOptionalParam : %empty { $$ = 0; } | ',' _INT { $$ = p->LiteralIn($2, INT32_MIN, INT32_MAX); } ;
MemberSymbol
  : Decorations Symbol ';' { p->MemberTakesDecorations($2); p->PopDecorations(); $$ = $2; }
  | Symbol ';' { $$ = $1; }
  ;

/* Methods. */
Method
  : MethodModifier TypeDecl Name
      { p->PushMethod($2, $3); $3 = nullptr; p->TakeDocument(tidl::DocumentTaker::Method); p->ResetDocument(); }
    Parameters RaisesSpec { $$ = p->PopMethod($5, $6); }
  | Decorations TypeDecl TOK_STDCALL Name
      { p->PushMethod($2, $4); $4 = nullptr; p->TakeDocument(tidl::DocumentTaker::Method); p->ResetDocument(); p->PopDecorations(); }
    Parameters RaisesSpec { $$ = p->PopMethod($6, $7); }
  | Decorations TypeDecl Name
      { p->PushMethod($2, $3); $3 = nullptr; p->TakeDocument(tidl::DocumentTaker::Method); p->ResetDocument();
        p->PopDecorations(); }
    Parameters RaisesSpec { $$ = p->PopMethod($5, $6); }
  | Decorations TOK_STDMETHOD '(' Name CloseParen
      { p->PushMethod(p->PopTypeDecl(p->NewScalarTypeDecl(17), 0), $4); $4 = nullptr; p->TakeDocument(tidl::DocumentTaker::Method);
        p->ResetDocument(); p->PopDecorations(); }
    Parameters { $$ = p->PopMethod($7, nullptr); }
  | TOK_STDMETHOD '(' Name CloseParen
      { p->PushMethod(p->PopTypeDecl(p->NewScalarTypeDecl(17), 0), $3); $3 = nullptr; p->TakeDocument(tidl::DocumentTaker::Method);
        p->ResetDocument(); }
    Parameters { $$ = p->PopMethod($6, nullptr); }
  | TOK_STDMETHOD_ '(' TypeDecl ',' Name CloseParen
      { p->PushMethod($3, $5); $5 = nullptr; p->TakeDocument(tidl::DocumentTaker::Method); p->ResetDocument(); }
    Parameters { $$ = p->PopMethod($8, nullptr); }
  ;
MethodModifier
  : %empty { $$ = 0; }
  | TOK_ABSTRACT { $$ = 0; }
  | error { p->ReportMethodError(); END_RECOVERY; $$ = 0; }
  ;
Parameters : '(' { p->PushParamList(); } ParameterList CloseParen { $$ = p->PopParamList(); } ;
ParameterList
  : %empty { $$ = p->CurrentParamList(); }
  | Parameter { p->AppendParameter($1); $$ = p->CurrentParamList(); }
  | ParameterList Comma Parameter { p->AppendParameter($3); $$ = p->CurrentParamList(); }
  | ParameterList error { p->ReportParameterListError(); STOP_WHEN_ABANDONED; $$ = p->CurrentParamList(); }
  ;
Parameter
  : Decorations Symbol { $$ = p->PopParameter($2); p->PopDecorations(); }
  | Symbol { $$ = p->PopParameter($1); }
  ;
RaisesSpec
  : %empty { $$ = nullptr; }
  | TOK_RAISES '(' { p->PopExceptionList(); } ExceptionList CloseParen { $$ = $4; }
  | TOK_RAISES '(' CloseParen { $$ = nullptr; }
  ;
ExceptionList
  : %empty { $$ = p->CurrentExceptionList(); }
  | TypeDecl { p->AppendRaised($1); $$ = p->CurrentExceptionList(); }
  | ExceptionList Comma TypeDecl { p->AppendRaised($3); $$ = p->CurrentExceptionList(); }
  | ExceptionList error { p->ReportExceptionListError(); STOP_WHEN_ABANDONED; $$ = p->CurrentExceptionList(); }
  ;

/* Attributes, variables, symbols and type uses. */
Attribute
  : { p->PushAttribute(); } AttributeQualifier TOK_ATTRIBUTE Symbol ';' { $$ = p->PopAttribute($2, $4); }
  ;
Variable
  : VariableModifier Symbol Assignment { p->SetModifierAndValue($2, $1, $3); $$ = $2; }
  | TOK_PUBLIC VariableModifier Symbol Assignment { p->SetModifierAndValue($3, $2, $4); $$ = $3; }
  | Symbol Assignment { p->SetValue($1, $2); $$ = $1; }
  ;
Assignment
  : %empty { $$ = nullptr; }
  | '=' Value { $$ = $2; }
  | '=' '(' Value CloseParen { $$ = $3; }
  ;
Value
  : _INT { $$ = p->NewName(std::to_string($1)); }
  | _CHAR
  | Name
  ;
Symbol
  : BaseType Name { $$ = p->PopSymbol($1, $2, 0); }
  | BaseType Name Indirection { $$ = p->PopSymbol($1, $2, $3); }
  | BaseType Indirection Name { $$ = p->PopSymbol($1, $3, $2); }
  ;
TypeDecl
  : BaseType { $$ = p->PopTypeDecl($1, 0); }
  | BaseType Indirection { $$ = p->PopTypeDecl($1, $2); }
  ;
BaseType
  : ScalarType { $$ = p->NewScalarTypeDecl($1); }
  | PackageName { $$ = p->NewPackageTypeDecl(); }
  ;
ScalarType
  : TOK_CHAR { $$ = 0; }
  | TOK_SHORT { $$ = 1; }
  | TOK_BOOL { $$ = 2; }
  | TOK_BOOLEAN { $$ = 2; }
  | TOK_INT { $$ = 3; }
  | TOK_VOID { $$ = 4; }
  | TOK_LPVOID { $$ = 5; }
  | TOK_WORD { $$ = 6; }
  | TOK_DWORD { $$ = 7; }
  | TOK_LONG { $$ = 11; }
  | TOK_LPSTR { $$ = 12; }
  | TOK_UNSIGNED TOK_CHAR { $$ = 13; }
  | TOK_UNSIGNED TOK_SHORT { $$ = 14; }
  | TOK_USHORT { $$ = 14; }
  | TOK_UNSIGNED TOK_INT { $$ = 15; }
  | TOK_UNSIGNED TOK_LONG { $$ = 16; }
  | TOK_ULONG { $$ = 16; }
  | TOK_HRESULT { $$ = 17; }
  | TOK_BYTE { $$ = 18; }
  | TOK_LPBYTE { $$ = 19; }
  | TOK_FLOAT { $$ = 20; }
  | TOK_DOUBLE { $$ = 21; }
  | TOK_OCTET { $$ = 22; }
  | TOK_CONST TOK_CHAR { $$ = 23; }
  | TOK_CONST TOK_SHORT { $$ = 24; }
  | TOK_CONST TOK_INT { $$ = 25; }
  | TOK_CONST TOK_WORD { $$ = 26; }
  | TOK_CONST TOK_DWORD { $$ = 27; }
  | TOK_CONST TOK_LONG { $$ = 28; }
  | TOK_LPCSTR { $$ = 29; }
  | TOK_CONST TOK_UNSIGNED TOK_CHAR { $$ = 30; }
  | TOK_CONST TOK_UNSIGNED TOK_SHORT { $$ = 31; }
  | TOK_CONST TOK_UNSIGNED TOK_INT { $$ = 32; }
  | TOK_CONST TOK_UNSIGNED TOK_LONG { $$ = 33; }
  | TOK_CONST TOK_ULONG { $$ = 33; }
  | TOK_CONST TOK_HRESULT { $$ = 34; }
  | TOK_CONST TOK_BYTE { $$ = 35; }
  | TOK_CONST TOK_FLOAT { $$ = 36; }
  | TOK_CONST TOK_DOUBLE { $$ = 37; }
  | TOK_CONST TOK_OCTET { $$ = 38; }
  ;
Indirection
  : '*' { $$ = 0x20000000u; }
  | '*' '*' { $$ = 0x21000000u; }
  | '*' '&' { $$ = 0x24000000u; }
  | '*' '[' CloseBracket { $$ = 0x26000000u; }
  | '&' { $$ = 0x10000000u; }
  | '[' CloseBracket { $$ = 0x40000000u; }
  | '[' CloseBracket '[' CloseBracket { $$ = 0x41000000u; }
  | '[' CloseBracket '*' { $$ = 0x42000000u; }
  | '[' _INT CloseBracket { $$ = 0x80000000u | static_cast<uint32_t>(p->LiteralIn($2, 0, INT32_MAX)); }
  ;

/* Names, quotes, GUIDs, imports and packages. */
Name : _STRING | _IDENT | KeyWord ;
KeyWord : TOK_OBJECT | TOK_VERSION | TOK_CLASS | TOK_SEQUENCE ;
Directory : _DIRECTORY ;
Quote : TOK_QUOTE '(' Name CloseParen { $$ = $3; } ;
Guid : _UID { $$ = p->PopGUID($1); } ;
Import : TOK_IMPORT PackageName ImportOptionalQualifier { p->AppendImport(); } ;
ImportOptionalQualifier : %empty | '.' '*' { p->AppendToPackageName(".*"); } ;
Package : TOK_PACKAGE PackageName { p->SetScopePackage(); } ;
PackageName
  : Name { p->PopPackage($1); }
  | PackageName '.' Name { p->PopPackage('.', $3); }
  ;

/* Decorations. */
Decorations : '[' { p->PushDecorations(); } DecorationList CloseBracket ;
DecorationList
  : Decoration
  | DecorationList Comma Decoration
  | DecorationList error { p->ReportDecorationError(); STOP_WHEN_ABANDONED; }
  ;
Decoration
  : TOK_JAVA_TYPE '(' PackageName CloseParen { p->DecorateWithPackageName(0); }
  | TOK_JAVA_IMPL '(' PackageName CloseParen { p->DecorateWithJavaImpl(); }
  | TOK_CLASS_IMPL '(' Name CloseParen { p->Decorate(2, $3); }
  | TOK_PACKAGE '(' PackageName CloseParen { p->DecorateWithPackageName(3); }
  | TOK_LOCAL { p->Decorate(4); }
  | TOK_STDCALL { p->Decorate(5); }
  | TOK_CALL_AS '(' Name CloseParen { p->Decorate(6, $3); }
  | TOK_OBJECT { p->DropName($1); p->Decorate(7); }
  | TOK_IID_IS '(' Name CloseParen { p->Decorate(8, $3); }
  | TOK_SIZE_IS '(' Name CloseParen { p->Decorate(9, $3); }
  | TOK_LENGTH_IS '(' Name CloseParen { p->Decorate(10, $3); }
  | TOK_POINTER_DEFAULT '(' PointerSpec CloseParen { p->DecorateWithNumber(11, $3); }
  | TOK_PTR { p->DecorateWithNumber(12, 1); }
  | TOK_REF { p->DecorateWithNumber(12, 0); }
  | TOK_UNIQUE { p->DecorateWithNumber(12, 2); }
  | TOK_ENDPOINT '(' _STRING CloseParen { p->DecorateWithQuoted(13, $3); }
  | TOK_HELPSTRING '(' _STRING CloseParen { p->DecorateWithQuoted(14, $3); }
  | TOK_HELPCONTEXT '(' _INT CloseParen { p->DecorateWithNumber(15, p->LiteralIn($3, INT32_MIN, INT32_MAX)); }
  | TOK_VERSION '(' _VERSION CloseParen { p->DropName($1); p->Decorate(16, $3); }
  | TOK_APPOBJECT { p->Decorate(17); }
  | TOK_UUID '(' Guid CloseParen { p->Decorate(18, $3); }
  | TOK_GARBAGE_COLLECT { p->Decorate(19); }
  | TOK_IN { p->Decorate(20); }
  | TOK_OUT { p->Decorate(21); }
  | TOK_INOUT { p->Decorate(22); }
  | TOK_IN_OUT { p->Decorate(22); }
  | TOK_JAVA_ONLY { p->Decorate(23); }
  | TOK_HIDE { p->Decorate(24); }
  | TOK_NO_GEN { p->Decorate(25); }
  | TOK_NO_CPP_GEN { p->Decorate(26); }
  | TOK_NO_JAVA { p->Decorate(27); }
  | TOK_NO_JAVA_INTERFACE { p->Decorate(28); }
  | TOK_NO_JAVA_WRAPPER { p->Decorate(29); }
  | TOK_NO_NATIVE_C { p->Decorate(30); }
  | TOK_NO_CORBA { p->Decorate(31); }
  | TOK_NO_CORBA_IDL { p->Decorate(32); }
  | TOK_NO_CORBA_GLUE { p->Decorate(33); }
  | TOK_NO_CORBA_PROXY { p->Decorate(34); }
  | TOK_NO_CORBA_PROXY_JAVA { p->Decorate(35); }
  | TOK_NO_INTERFACE_HEADER { p->Decorate(36); }
  | TOK_SMART_PROXY { p->Decorate(37); }
  | TOK_SMART_CPP_PROXY { p->Decorate(38); }
  | TOK_SMART_JAVA_PROXY { p->Decorate(39); }
  | TOK_SMART_PROXY_DATA '(' Name CloseParen { p->Decorate(40, $3); }
  | TOK_FIXED_SIZE { p->Decorate(41); }
  | TOK_DEFAULT_VALUE '(' Value CloseParen { p->Decorate(42, $3); }
  | TOK_COCLASS_LOCK { p->Decorate(43); }
  | TOK_MODULE_LOCK { p->Decorate(44); }
  | TOK_EXTENSION_LOCK { p->Decorate(45); }
  | TOK_WRAPPER_UUID '(' Guid CloseParen { p->Decorate(49, $3); }
  | TOK_WRAPPER_CLASS_IMPL '(' Name CloseParen { p->Decorate(50, $3); }
  | TOK_THROWS_EXCEPTIONS '(' Name CloseParen { p->Decorate(51, $3); }
  | TOK_THROWS_EXCEPTIONS { p->Decorate(51); }
  | TOK_LANGUAGE '(' TOK_CPP_LANGUAGE CloseParen { p->DecorateWithNumber(52, 0); }
  | TOK_LANGUAGE '(' TOK_JAVA_LANGUAGE CloseParen { p->DecorateWithNumber(52, 1); }
  | TOK_SYNCH_LEVEL '(' TOK_EXTENSION_LOCK CloseParen { p->DecorateWithNumber(53, 0); }
  | TOK_SYNCH_LEVEL '(' TOK_MODULE_LOCK CloseParen { p->DecorateWithNumber(53, 1); }
  | TOK_SYNCH_LEVEL '(' TOK_COCLASS_LOCK CloseParen { p->DecorateWithNumber(53, 2); }
  | TOK_SYNCH_LEVEL '(' TOK_NO_LOCK CloseParen { p->DecorateWithNumber(53, 3); }
  | TOK_GENERATION_DIR '(' Directory CloseParen { p->DecorateWithDirectory($3); }
  | TOK_PROJECT_FILE '(' Directory PackageName CloseParen { p->DecorateWithProjectFile($3); }
  | TOK_NAME '(' Name CloseParen { p->Decorate(56, $3); }
  | TOK_IMPORT_FILE '(' Name CloseParen { p->Decorate(57, $3); }
  | TOK_POOLED_OBJECT { p->Decorate(59); }
  | TOK_POOLED_OBJECT_NAME '(' Name CloseParen { p->Decorate(60, $3); }
  | TOK_POOL_NAME '(' Name CloseParen { p->Decorate(61, $3); }
  | TOK_POOL_CONFIG '(' Name CloseParen { p->Decorate(62, $3); }
  | TOK_KEEP_POOLED { p->Decorate(63); }
  | TOK_USES_POOLED '(' Name CloseParen { p->Decorate(64, $3); }
  | TOK_POOLED_NO_REUSE { p->Decorate(65); }
  | TOK_POOLED_INPARAM '(' Name CloseParen { p->Decorate(66, $3); }
  | TOK_POOLED_INTROSPECTION { p->Decorate(67); }
  | TOK_NO_EJB_STUB { p->Decorate(68); }
  | TOK_NO_EJB_REF { p->Decorate(70); }
  | TOK_NO_EJB_QCP_STUB { p->Decorate(71); }
  | TOK_NO_EJB_QCP_SKEL { p->Decorate(73); }
  | TOK_NO_EJB_HOME_IMPL { p->Decorate(75); }
  | TOK_EJB_REMOTE_INTERFACE { p->Decorate(79); }
  | TOK_EJB_HOME_INTERFACE { p->Decorate(80); }
  | TOK_RMI_REMOTE { p->Decorate(81); }
  | TOK_SERIALIZABLE { p->Decorate(82); }
  | error { p->ReportAttributeListError(); STOP_WHEN_ABANDONED; }
  ;
PointerSpec
  : %empty { $$ = 1; }
  | TOK_PTR { $$ = 1; }
  | TOK_REF { $$ = 0; }
  | TOK_UNIQUE { $$ = 2; }
  ;
AccessSpec
  : %empty { $$ = 0; }
  | TOK_PUBLIC { $$ = 1; }
  | TOK_PROTECTED { $$ = 2; }
  | TOK_PRIVATE { $$ = 3; }
  | TOK_PRIVATE TOK_PROTECTED { $$ = 4; }
  ;
InterfaceModifier
  : %empty
  | TOK_ABSTRACT
  | error { p->ReportInterfaceModifierError(); END_RECOVERY; }
  ;
VariableModifier
  : TOK_FINAL { $$ = 1; }
  | TOK_STATIC { $$ = 2; }
  | TOK_STATIC TOK_FINAL { $$ = 3; }
  ;
AttributeQualifier
  : %empty { $$ = 0; }
  | TOK_READONLY { $$ = 1; }
  | TOK_WRITEONLY { $$ = 2; }
  | TOK_READWRITE { $$ = 3; }
  ;

/* The tokens that end recovery at once. */
OptionalSemicolon : %empty { END_RECOVERY; } | ';' { END_RECOVERY; } ;
CloseBrace : '}' { END_RECOVERY; } ;
CloseParen : ')' { END_RECOVERY; } ;
CloseBracket : ']' { END_RECOVERY; } ;
CloseAngle : '>' { END_RECOVERY; } ;
Comma : ',' { END_RECOVERY; } ;

%%

// The prefix macros would rename the parser object's members of these names.
#undef yylex
#undef yyerror

static int tidl_yylex(TIDL_YYSTYPE* value, tidl::OMLParser* p) {
  int code = p->yylex();
  const tidl::TokenValue& token = p->CurrentToken();
  switch (code) {
    case tidl::_IDENT: case tidl::_STRING: case tidl::_DIRECTORY: case tidl::_CHAR: case tidl::_UID:
    case tidl::_VERSION: case tidl::_REAL: case tidl::_RANGE: case tidl::_NOTINT:
    case tidl::TOK_OBJECT: case tidl::TOK_VERSION: case tidl::TOK_CLASS: case tidl::TOK_SEQUENCE:
      value->name = p->NewName(token.text);
      break;
    case tidl::_INT:
      value->number = token.number;
      break;
    default:
      break;
  }
  return code;
}

static void tidl_yyerror(tidl::OMLParser* p, const char* message) {
  std::string_view text = message;
  p->yyerror(text == "memory exhausted" ? "yacc stack overflow" : message);
}

namespace tidl {

int RunGrammar(OMLParser* parser) { return tidl_yyparse(parser); }

}  // namespace tidl
