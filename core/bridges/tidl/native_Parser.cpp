// The natives of com.tavoware.ejbc.Parser: the compiler (IGXParser) and the
// error of its last failed operation (IGXError of the same object). How Java
// gets its first Parser: process_parser.cpp.
#include "com_tavoware_ejbc_Parser.h"
#include "jbtidl.h"

GX_NATIVE(Parser, lookupInterfacenative, &IGXParser::LookupInterface, (Str, Out), GX_EJBC(IDLInterface))
GX_NATIVE(Parser, lookupClassnative, &IGXParser::LookupClass, (Str, Out), GX_EJBC(Class))
GX_NATIVE(Parser, setFilenative, &IGXParser::SetFile, (Str, Out), Flag)
GX_NATIVE(Parser, getFilenative, &IGXParser::GetFile, (Buf, Size), Text)
GX_NATIVE(Parser, getSwitchesnative, &IGXParser::GetSwitches, (Out), GX_EJBC(Switches))
GX_NATIVE(Parser, getCurrentUnitnative, &IGXParser::GetCurrentUnit, (Out), GX_EJBC(TranslationUnit))

// Where the builder stands: each takes an element or a text.
#define GX_PARSER_CURRENT(Name, role) \
  GX_NATIVE(Parser, setTheCurrent##Name##native, &IGXParser::SetTheCurrent##Name, (role), Code)
GX_PARSER_CURRENT(NameSpace, Com)
GX_PARSER_CURRENT(Unit, Com)
GX_PARSER_CURRENT(Module, Com)
GX_PARSER_CURRENT(Interface, Com)
GX_PARSER_CURRENT(Coclass, Com)
GX_PARSER_CURRENT(InterfaceSpec, Com)
GX_PARSER_CURRENT(MethodSpec, Com)
GX_PARSER_CURRENT(ParameterSpecList, Com)
GX_PARSER_CURRENT(ParameterSpec, Com)
GX_PARSER_CURRENT(Method, Com)
GX_PARSER_CURRENT(ParameterList, Com)
GX_PARSER_CURRENT(Parameter, Com)
GX_PARSER_CURRENT(Name, Str)
GX_PARSER_CURRENT(Decorations, Com)
GX_PARSER_CURRENT(AccessSpec, Int)
GX_PARSER_CURRENT(GUID, Str)
GX_PARSER_CURRENT(Symbol, Com)
GX_PARSER_CURRENT(StringList, Com)

GX_NATIVE(Parser, syntaxPhasenative, &IGXParser::SyntaxPhase, (Out), Flag)
GX_NATIVE(Parser, semanticPhasenative, &IGXParser::SemanticPhase, (), Code)

// The names of the files generation recorded, nine texts of 256 bytes in
// the String fields of a new holder (more roles than a row takes).
namespace {
using GenerationFiles = gx::jb::tidl::TextHolder<"com/tavoware/types/generationPhaseIParser", 256, "file1", "file2",
                                                 "file3", "file4", "file5", "file6", "file7", "file8", "file9">;
using GenerationPhase = Native<&IGXParser::GenerationPhase, IGXParser, GenerationFiles, NoCheck, Buf, Size, Buf, Size,
                               Buf, Size, Buf, Size, Buf, Size, Buf, Size, Buf, Size, Buf, Size, Buf, Size>;
}  // namespace
GX_JB_DEFINE(Parser, generationPhasenative, jobject, , , GenerationPhase::Run(Object))

GX_NATIVE(Parser, pushNameSpacenative, &IGXParser::PushNameSpace, (Com), Code)
GX_NATIVE(Parser, popNameSpacenative, &IGXParser::PopNameSpace, (Out), GX_EJBC(NameSpace))
GX_NATIVE(Parser, pushUnitnative, &IGXParser::PushUnit, (), Code)
GX_NATIVE(Parser, pushModulenative, &IGXParser::PushModule, (Str, Out), GX_EJBC(Mod))
GX_NATIVE(Parser, pushInterfacenative, &IGXParser::PushInterface, (Str, Com), Code)
GX_NATIVE(Parser, popInterfacenative, &IGXParser::PopInterface, (Out), GX_EJBC(IDLInterface))
GX_NATIVE(Parser, popInterfaceDeclnative, &IGXParser::PopInterfaceDecl, (Str, Out), GX_EJBC(TypeDecl))
GX_NATIVE(Parser, pushCoclassnative, &IGXParser::PushCoclass, (Str, Str), Code)
GX_NATIVE(Parser, popCoclassnative, &IGXParser::PopCoclass, (Out), GX_EJBC(Class))
GX_NATIVE(Parser, pushInterfaceSpecnative, &IGXParser::PushInterfaceSpec, (Str), Code)
GX_NATIVE(Parser, popInterfaceSpecnative, &IGXParser::PopInterfaceSpec, (Out), GX_EJBC(IDLInterfaceSpec))
GX_NATIVE(Parser, pushMethodSpecnative, &IGXParser::PushMethodSpec, (Str), Code)
GX_NATIVE(Parser, popMethodSpecnative, &IGXParser::PopMethodSpec, (Out), GX_EJBC(MethodSpec))
GX_NATIVE(Parser, pushParamSpecListnative, &IGXParser::PushParamSpecList, (), Code)
GX_NATIVE(Parser, popParamSpecListnative, &IGXParser::PopParamSpecList, (Out), GX_EJBC(ParameterSpecList))
GX_NATIVE(Parser, popParameterSpecnative, &IGXParser::PopParameterSpec, (Str, Out), GX_EJBC(ParameterSpec))
GX_NATIVE(Parser, pushAttributenative, &IGXParser::PushAttribute, (), Code)
GX_NATIVE(Parser, popAttributenative, &IGXParser::PopAttribute, (Int, Com, Out), GX_EJBC(IDLAttribute))
GX_NATIVE(Parser, pushMethodnative, &IGXParser::PushMethod, (Com, Str), Code)
GX_NATIVE(Parser, popMethodnative, &IGXParser::PopMethod, (Com, Com, Out), GX_EJBC(Method))
GX_NATIVE(Parser, pushParamListnative, &IGXParser::PushParamList, (), Code)
GX_NATIVE(Parser, popParamListnative, &IGXParser::PopParamList, (Out), GX_EJBC(ParameterList))
GX_NATIVE(Parser, popParameternative, &IGXParser::PopParameter, (Com, Out), GX_EJBC(Parameter))
GX_NATIVE(Parser, popExceptionListnative, &IGXParser::PopExceptionList, (Out), GX_EJBC(TypeDeclList))
GX_NATIVE(Parser, pushNamenative, &IGXParser::PushName, (Str), Code)
GX_NATIVE(Parser, popNamenative, &IGXParser::PopName, (), Code)
GX_NATIVE(Parser, popPackagenative, &IGXParser::PopPackage, (FirstByte, Str, Buf, Size), Text)
GX_NATIVE(Parser, popPackage2native, &IGXParser::PopPackage2, (Str, Buf, Size), Text)
GX_NATIVE(Parser, pushDecorationsnative, &IGXParser::PushDecorations, (Out), GX_EJBC(Decorations))
GX_NATIVE(Parser, popDecorationsnative, &IGXParser::PopDecorations, (Out), GX_EJBC(Decorations))
GX_NATIVE(Parser, pushAccessSpecnative, &IGXParser::PushAccessSpec, (Int), Code)
GX_NATIVE(Parser, popAccessSpecnative, &IGXParser::PopAccessSpec, (), Code)
GX_NATIVE(Parser, popGUIDnative, &IGXParser::PopGUID, (Str, Buf, Size), Text)
GX_NATIVE(Parser, popTypeDeclnative, &IGXParser::PopTypeDecl, (Com, Int, Out), GX_EJBC(TypeDecl))
GX_NATIVE(Parser, popSymbolnative, &IGXParser::PopSymbol, (Com, Str, Int, Out), GX_EJBC(Symbol))
GX_NATIVE(Parser, pushStringListnative, &IGXParser::PushStringList, (Out), GX_EJBC(StringList))
GX_NATIVE(Parser, popStringListnative, &IGXParser::PopStringList, (Str, Out), GX_EJBC(StringList))
GX_NATIVE(Parser, newScalarTypeDeclnative, &IGXParser::NewScalarTypeDecl, (Int, Int, Out), GX_EJBC(ScalarTypeDecl))
GX_NATIVE(Parser, newTypeDeclnative, &IGXParser::NewTypeDecl, (Str, Int, Out), GX_EJBC(TypeDecl))
GX_NATIVE(Parser, getScalarIndexnative, &IGXParser::GetScalarIndex, (Str, Out), Value)
GX_NATIVE(Parser, resetNameSpacenative, &IGXParser::ResetNameSpace, (), Code)
GX_NATIVE(Parser, resetnative, &IGXParser::Reset, (), Code)
GX_NATIVE(Parser, setImportFileNamenative, &IGXParser::SetImportFileName, (Str), Code)

GX_EJBC_ERROR_NATIVES(Parser)
