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

  // Every concrete type copies itself; a bare reference cannot.
  virtual std::unique_ptr<C_TypeSpec> DeepClone(DeepContext& context);

  // The decorations (null until attached) and whether this object deletes
  // them; a typedef sharing its type's decorations does not.
  C_Decorations* GetDecorations() { return m_decorations; }
  // Attaches `decorations`, deleting the previous ones when owned.
  void SetDecorations(C_Decorations* decorations, char owns);
  void SetDecorations(std::unique_ptr<C_Decorations> decorations) { SetDecorations(decorations.release(), 1); }
  char OwnsDecorations() const { return m_ownsDecorations; }
  void SetOwnsDecorations(char owns) { m_ownsDecorations = owns; }

  // Writers: the name (asserted present), the decorations in source form
  // and a parameter's direction (decorations asserted present), "sequence_"
  // and the name, and the default texts of a reference.
  virtual void GenName(std::ostream& out);
  virtual void GenDecorations(std::ostream& out, DecorationBinding binding);
  virtual void GenMSMod(std::ostream& out);
  virtual void GenCorbaMod(std::ostream& out);
  virtual void GenCorbaSequence(std::ostream& out);
  virtual void GenJavaNull(std::ostream& out) { out << "null"; }
  virtual void GenCorbaNull(std::ostream& out) { out << "null"; }
  virtual void GenOrbixCppGlueInclude(std::ostream&) {}
  virtual void GenOrbixCppProxyInclude(std::ostream&) {}
  // Only type declarations have a Java declaration and only some types a
  // CORBA forward declaration: asking a plain reference is an internal error.
  virtual void GenJavaTypeDecl(std::ostream& out);
  virtual void GenCorbaForward(std::ostream& out);
  virtual GXString* GetQCPMangledPrefix() { return nullptr; }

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

 private:
  void DeleteDecorations();
};

}  // namespace tidl
