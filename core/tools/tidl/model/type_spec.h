// C_TypeSpec: the type reference at the root of every type of the model
// (constructed types, typedefs, type declarations). It holds the name as
// written, the kind, the decorations written in front of the definition, the
// enclosing scope, the typedef that names it, the import file it was read
// from, and the per-language names, each computed on first request and kept.
// A type never edits a symbol table: tables only refer to types and die
// with their unit.
#pragma once

#include <memory>
#include <ostream>

#include "base/gx_string.h"
#include "diag/ytoken.h"
#include "model/decorations.h"
#include "model/deep_context.h"
#include "model/scalar_table.h"

namespace tidl {

class C_NameSpace;
class C_TypeDef;

enum TypeTag : int32_t {
  TT_Struct = 0,
  TT_Union = 1,
  TT_Interface = 2,
  TT_Enum = 3,
  TT_Exception = 4,
  TT_Sequence = 5,
  TT_Class = 6,
  TT_Scalar = 7,
  TT_TypeDef = 8,
  TT_Unresolved = 9,  // named, kind still open
};

class C_TypeSpec : public C_YaccToken {
 public:
  using Text = OwnedText;

  // A reference of kind `tag`, owning `name` (which may be null). It takes a
  // copy of the import file the parser is reading, if any.
  explicit C_TypeSpec(TypeTag tag, Text name = nullptr);
  C_TypeSpec(Text name, TypeTag tag) : C_TypeSpec(tag, std::move(name)) {}
  // Plain copy: the kind as `other` reports it, a deep copy of its
  // decorations (owned), its scope and typedef shared, its name (none for a
  // scalar use), the six language names already computed and the import
  // file; the qualified and mangled names start empty.
  C_TypeSpec(const C_TypeSpec& other);
  // Deep copy: the stored kind, name, decorations (cloned, with the owner
  // flag), every cache and the import file; the scope and the typedef are
  // the copies that `context` carries.
  C_TypeSpec(const C_TypeSpec& other, DeepContext& context);
  ~C_TypeSpec() override;

  GXString* GetClassName() override;
  GXString* GetName() override;
  virtual void SetName(Text name);
  virtual void SetJavaNameBase(Text base);

  // The language-name caches as they stand, null when not yet computed.
  virtual GXString* GetUnresolvedJavaName() { return m_javaName.get(); }
  virtual GXString* GetUnresolvedJavaNameBase() { return m_javaNameBase.get(); }
  virtual GXString* GetUnresolvedCorbaName() { return m_corbaName.get(); }
  virtual GXString* GetUnresolvedCorbaCppName() { return m_corbaCppName.get(); }
  virtual GXString* GetUnresolvedJavaImpl() { return m_javaImpl.get(); }
  virtual GXString* GetUnresolvedJavaImplBase() { return m_javaImplBase.get(); }

  virtual TypeTag GetTypeTag() { return m_typeTag; }
  virtual void SetTypeTag(TypeTag tag) { m_typeTag = tag; }
  virtual C_NameSpace* GetNameSpace() { return m_nameSpace; }
  virtual void SetNameSpace(C_NameSpace* scope) { m_nameSpace = scope; }
  virtual C_TypeDef* GetTypeDef() { return m_typeDef; }
  virtual void SetTypeDef(C_TypeDef* typeDef) { m_typeDef = typeDef; }

  // Kind questions: a plain reference answers false to all of them.
  virtual char IsScalar(ScalarIndex) { return 0; }
  virtual char IsGUID() { return 0; }
  virtual char IsChar() { return 0; }
  virtual char IsString() { return 0; }
  virtual char IsScalar() { return 0; }
  virtual char IsUnsigned() { return 0; }
  virtual char IsArrayOfByte() { return 0; }
  virtual char Implements(GXString& /*interfaceName*/) { return 0; }
  virtual char IsA(GXString* /*name*/) { return 0; }
  virtual char IsArray() { return 0; }
  virtual char IsConst() { return 0; }
  // The decorations' flag n; false without decorations.
  virtual char IsSet(int n);
  // The source keyword of a constructed type's kind; null here.
  virtual const char* GetDS() { return nullptr; }

  // Where the type belongs: the package (its package decoration, else its
  // scope's, else the current unit's; the parser and a unit must exist in
  // the last case), its unit (the scope's, else the parser's current one,
  // possibly null) and the package-qualified Java name (cached).
  GXString* GetPackage();
  C_NameSpace* GetTranslationUnit();
  virtual GXString* GetQualifiedName();
  // An unresolved reference takes the kind of the type its name (with its
  // package decoration in front) names in the current unit; a resolved one
  // stays as it is. IsType resolves first.
  virtual void ResolveType();
  virtual char IsType(TypeTag tag);

  // The names in the other languages, each computed on first request and
  // kept (a later change of name, scope or decorations changes none):
  // the Java base name ("string", "date", "vallist" in any case map to the
  // Java classes unless a package decoration is set), the Java name (package
  // and base), the implementation path and base (java_class, else the Java
  // name), and "corba_" and the name for CORBA and CORBA C++.
  virtual GXString* GetJavaNameBase();
  virtual GXString* GetJavaName();
  virtual GXString* GetJavaImpl();
  virtual GXString* GetJavaImplBase();
  virtual GXString* GetCorbaName();
  virtual GXString* GetCorbaCppName();
  // The name in mangled remote-call method names: the prefix, the package
  // text with '_' for '.', '_', the Java base name. A new string each call.
  virtual OwnedText GetQCPMangledName();
  // The prefix of that name; type declarations have one, a plain reference
  // none.
  virtual OwnedText GetQCPMangledPrefix() { return nullptr; }

  // Writers of those names (no blanks, no line end). GenCorbaName writes
  // the CORBA name from its last '.' on (the '.' kept); the two-argument
  // form writes "string" for any case of "string", else the text as given.
  // The glue and proxy names are the Visibroker class names.
  virtual void GenJavaName(std::ostream& out);
  virtual void GenJavaNativeName(std::ostream& out) { GenJavaName(out); }
  virtual void GenCorbaCppName(std::ostream& out);
  virtual void GenCorbaName(std::ostream& out);
  virtual void GenCorbaName(std::ostream& out, const char* name);
  virtual void GenCorbaCppGlueName(std::ostream& out);
  virtual void GenCorbaCppProxyName(std::ostream& out);
  virtual void GenNativeCName(std::ostream& out);
  virtual void GenCOMNativeCName(std::ostream& out);

  // What only the constructed types, typedefs and type declarations answer:
  // asking a plain reference is an internal error.
  // Drops the names computed from the name and the package (Java, CORBA,
  // qualified), so the next use computes them again: after a rename or a
  // new package of the scope.
  virtual void ForgetNames();

  virtual GXString* GetJavaOutParam();
  virtual void GenJavaOutParam(std::ostream& out);
  virtual void GenOrbixJavaTypeDecl(std::ostream& out);
  virtual void GenOrbixJavaProxyTypeDecl(std::ostream& out);
  virtual void GenNativeCForward(std::ostream& out);
  virtual void GenCppForward(std::ostream& out);
  virtual void GenForward(std::ostream& out);
  virtual void GenJavaForward(std::ostream& out);
  virtual void GenInclude(std::ostream& out);
  virtual void GenCorbaInclude(std::ostream& out);

  // Every concrete type copies itself; a bare reference cannot.
  virtual std::unique_ptr<C_TypeSpec> DeepClone(DeepContext& context);

  // The decorations (null until attached) and whether this object deletes
  // them; a typedef sharing its type's decorations does not.
  C_Decorations* GetDecorations() { return m_decorations; }
  // Attaches `decorations`, deleting the previous ones when owned.
  void SetDecorations(C_Decorations* decorations, char owns);
  void SetDecorations(std::unique_ptr<C_Decorations> decorations) { SetDecorations(decorations.release(), 1); }
  char OwnsDecorations() const { return m_ownsDecorations; }
  // Hands the decorations the element would delete to the caller (null when
  // it only refers to them) and leaves it without any.
  C_Decorations* ReleaseDecorations();
  void SetOwnsDecorations(char owns) { m_ownsDecorations = owns; }

  // Writers: the name (asserted present), the decorations in source form
  // and a parameter's direction (decorations asserted present), "sequence_"
  // and the name, and the default texts of a reference.
  virtual void GenName(std::ostream& out);
  virtual void GenDecorations(std::ostream& out, DecorationBinding binding);
  virtual void GenMSMod(std::ostream& out);
  virtual void GenCorbaMod(std::ostream& out);
  // "const" for a struct passed only in (in set, neither out nor inout);
  // decorations asserted present.
  // "const" before a parameter the CORBA C++ form passes in only: a struct
  // here, a string or byte array for the built-in scalars.
  virtual void GenCorbaCppMod(std::ostream& out);
  // Neither out nor inout (a parameter without a direction goes in).
  bool PassedInOnly();
  virtual void GenCorbaSequence(std::ostream& out);
  virtual void GenJavaNull(std::ostream& out) { out << "null"; }
  virtual void GenCorbaNull(std::ostream& out) { out << "null"; }
  virtual void GenOrbixCppGlueInclude(std::ostream&) {}
  virtual void GenOrbixCppProxyInclude(std::ostream&) {}
  // Only type declarations have a Java declaration and only some types a
  // CORBA forward declaration: asking a plain reference is an internal error.
  virtual void GenJavaTypeDecl(std::ostream& out);
  virtual void GenCorbaForward(std::ostream& out);
  virtual char IsImported() { return m_importFileName ? 1 : 0; }
  virtual GXString* GetImportFileName() { return m_importFileName.get(); }

  static GXString m_className;

 protected:
  TypeTag m_typeTag;
  Text m_name;
  C_Decorations* m_decorations = nullptr;  // owned when m_ownsDecorations or cloned
  char m_ownsDecorations = 1;
  C_NameSpace* m_nameSpace = nullptr;
  Text m_javaName;
  Text m_javaNameBase;
  Text m_javaImpl;
  Text m_javaImplBase;
  Text m_corbaName;
  Text m_corbaCppName;
  C_TypeDef* m_typeDef = nullptr;
  Text m_importFileName;
  Text m_qcpMangledName;
  Text m_qualifiedName;

 protected:
  // The rules of a plain reference, for the classes that fall back on them.
  OwnedText JavaNameBaseRule();
  OwnedText JavaNameRule();
  OwnedText JavaImplRule();
  OwnedText JavaImplBaseRule();
  OwnedText CorbaNameRule();
  void GenVisibrokerName(std::ostream& out, const char* prefix);
  // The decorations' text of a valued decoration when its flag is set.
  GXString* DecorationText(int flag, OwnedText C_Decorations::*value);

 private:
  void DeleteDecorations();
};

}  // namespace tidl
