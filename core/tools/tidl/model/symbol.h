// C_Symbol: a named, typed value of the model (a constant, a variable, a
// member, an enumerator; a parameter through C_Parameter). It owns its type
// declaration, identifier and value text; every type question asked of a
// symbol is answered by its type declaration, so GetName and SetName concern
// the type's name, and the symbol's own name is its identifier.
#pragma once

#include <cstdint>
#include <memory>
#include <ostream>

#include "model/type_decl.h"

namespace tidl {

enum Modifier : int32_t { MOD_final = 1, MOD_static = 2, MOD_static_final = 3 };

class C_Symbol : public C_YaccToken {
 public:
  using Text = OwnedText;

  C_Symbol(std::unique_ptr<C_TypeDecl> typeDecl, Text identifier, Text value = nullptr,
           Modifier modifier = MOD_final);
  // Plain copy: a Clone of the type declaration, new copies of the texts.
  C_Symbol(const C_Symbol& other);
  // Takes over the type declaration and texts of `other`, which keeps none
  // (place, file and document as the plain copy has them).
  C_Symbol(C_Symbol&& other);
  // Deep copy: the type declaration's DeepClone with `context`.
  C_Symbol(const C_Symbol& other, DeepContext& context);
  ~C_Symbol() override;

  GXString* GetClassName() override;
  // The type declaration's name; null without a declaration.
  GXString* GetName() override;
  virtual std::unique_ptr<C_Symbol> DeepClone(DeepContext& context);

  // The type declaration, asserted present.
  virtual C_TypeDecl* GetTypeDecl();
  // Takes `typeDecl` and deletes the one held before; the one already held
  // changes nothing; null deletes the held one.
  virtual void SetTypeDecl(C_TypeDecl* typeDecl);
  void SetTypeDecl(std::unique_ptr<C_TypeDecl> typeDecl) { SetTypeDecl(typeDecl.release()); }
  // The type declaration or null, for walks that skip symbols without one.
  C_TypeDecl* GetTypeDeclOrNull() { return m_typeDecl.get(); }
  // Hands the type declaration over to the caller.
  std::unique_ptr<C_TypeDecl> ReleaseTypeDecl() { return std::move(m_typeDecl); }

  GXString* GetIdentifier() { return m_identifier.get(); }
  void SetIdentifier(Text identifier) { m_identifier = std::move(identifier); }
  virtual GXString* GetValue() { return m_value.get(); }
  virtual void SetValue(Text value) { m_value = std::move(value); }
  virtual Modifier GetModifier() { return m_modifier; }
  virtual void SetModifier(Modifier modifier) { m_modifier = modifier; }

  // Answered by the type declaration.
  virtual void SetName(Text name) { GetTypeDecl()->SetName(std::move(name)); }
  virtual TypeTag GetTypeTag() { return GetTypeDecl()->GetTypeTag(); }
  virtual void SetTypeTag(TypeTag tag) { GetTypeDecl()->SetTypeTag(tag); }
  virtual C_NameSpace* GetNameSpace() { return GetTypeDecl()->GetNameSpace(); }
  virtual void SetNameSpace(C_NameSpace* scope) { GetTypeDecl()->SetNameSpace(scope); }
  virtual int GetIndirectionLevel() { return GetTypeDecl()->GetIndirectionLevel(); }
  virtual int GetLogicalIndirectionLevel() { return GetTypeDecl()->GetLogicalIndirectionLevel(); }
  virtual void DecrementIndirectionLevel() { GetTypeDecl()->DecrementIndirectionLevel(); }
  virtual int GetArrayDimension() { return GetTypeDecl()->GetArrayDimension(); }
  virtual void SetIndirection(uint32_t code) { GetTypeDecl()->SetIndirection(code); }
  virtual char IsScalar() { return GetTypeDecl()->IsScalar(); }
  virtual char IsScalar(ScalarIndex index) { return GetTypeDecl()->IsScalar(index); }
  virtual char IsString() { return GetTypeDecl()->IsString(); }
  virtual char IsArrayOfByte() { return GetTypeDecl()->IsArrayOfByte(); }
  virtual char IsArray() { return GetTypeDecl()->IsArray(); }
  virtual char IsUnsigned() { return GetTypeDecl()->IsUnsigned(); }
  virtual char IsGUID() { return GetTypeDecl()->IsGUID(); }
  virtual void GenName(std::ostream& out) { GetTypeDecl()->GenName(out); }
  virtual void GenCorbaSequence(std::ostream& out) { GetTypeDecl()->GenCorbaSequence(out); }
  virtual void GenJavaNull(std::ostream& out) { GetTypeDecl()->GenJavaNull(out); }
  virtual GXString* GetCorbaName() { return GetTypeDecl()->GetCorbaName(); }
  virtual GXString* GetTypeDeclString() { return GetTypeDecl()->GetTypeDeclString(); }
  virtual char IsType(TypeTag tag) { return GetTypeDecl()->IsType(tag); }
  virtual void GenTypeDecl(std::ostream& out) { GetTypeDecl()->GenTypeDecl(out); }
  virtual void GenCorbaName(std::ostream& out) { GetTypeDecl()->GenCorbaName(out); }
  virtual void GenCorbaForward(std::ostream& out) { GetTypeDecl()->GenCorbaForward(out); }
  virtual void GenCorbaCppName(std::ostream& out) { GetTypeDecl()->GenCorbaCppName(out); }
  virtual void GenCorbaTypeDecl(std::ostream& out) { GetTypeDecl()->GenCorbaTypeDecl(out); }
  virtual void GenCorbaCppTypeDecl(std::ostream& out) { GetTypeDecl()->GenCorbaCppTypeDecl(out); }
  virtual GXString* GetJavaName() { return GetTypeDecl()->GetJavaName(); }
  virtual GXString* GetJavaImplBase() { return GetTypeDecl()->GetJavaImplBase(); }
  virtual GXString* GetJavaOutParam() { return GetTypeDecl()->GetJavaOutParam(); }
  virtual void GenJavaName(std::ostream& out) { GetTypeDecl()->GenJavaName(out); }
  virtual void GenJavaOutParam(std::ostream& out) { GetTypeDecl()->GenJavaOutParam(out); }
  virtual void GenNativeCName(std::ostream& out) { GetTypeDecl()->GenNativeCName(out); }
  virtual OwnedText GetQCPMangledName() { return GetTypeDecl()->GetQCPMangledName(); }
  virtual void GenNativeCTypeDecl(std::ostream& out) { GetTypeDecl()->GenNativeCTypeDecl(out); }
  virtual void GenCOMNativeCTypeDecl(std::ostream& out) { GetTypeDecl()->GenCOMNativeCTypeDecl(out); }
  virtual void GenJavaTypeDecl(std::ostream& out) { GetTypeDecl()->GenJavaTypeDecl(out); }
  virtual void GenOrbixJavaTypeDecl(std::ostream& out) { GetTypeDecl()->GenOrbixJavaTypeDecl(out); }
  virtual void GenJavaNativeTypeDecl(std::ostream& out) { GetTypeDecl()->GenJavaNativeTypeDecl(out); }
  virtual void GenOrbixJavaProxyTypeDecl(std::ostream& out) { GetTypeDecl()->GenOrbixJavaProxyTypeDecl(out); }
  virtual void GenQCPStreamTypeDecl(std::ostream& out) { GetTypeDecl()->GenQCPStreamTypeDecl(out); }
  virtual void GenCorbaCppModifier(std::ostream& out) { GetTypeDecl()->GenCorbaCppMod(out); }

  // The symbol's own forms. "dims" is the type's array dimension text,
  // written right after the identifier.
  virtual void GenIdentifier(std::ostream& out);
  virtual void GenValue(std::ostream& out);
  // The C++ declaration: type, then " " identifier dims when named.
  virtual void GenDecl(std::ostream& out);
  // GenDecl, then " = " value when named and valued.
  virtual void GenSymbol(std::ostream& out);
  // The CORBA IDL form: type, " " identifier dims, " = " value.
  virtual void GenCorbaSymbol(std::ostream& out);
  // The CORBA C++ form of a parameter: type, its reference marks ("&" for
  // an out string without pointer, "&" or "*&" for byte arrays), " "
  // identifier.
  virtual void GenCorbaCppSymbol(std::ostream& out);
  // An interface's constant in CORBA IDL: indentation, "const " for final
  // symbols, the CORBA form, ";" and a line end.
  virtual void GenCorbaVariable(std::ostream& out);
  virtual void GenExtern(std::ostream& out);
  virtual void GenDefinition(std::ostream& out);
  // The constant as a guarded C macro; nothing without identifier or value.
  virtual void GenMacro(std::ostream& out);
  // A Java interface member; static final ints get their own line.
  virtual void GenJavaSymbol(std::ostream& out);
  // A Java constant declaration (none under no_java_gen or
  // no_java_wrapper_gen): a short above 32767 is declared int, a
  // non-scalar is made with "new".
  virtual void GenJavaConst(std::ostream& out);
  // A constant of a module or unit into every open output the switches ask
  // for: its Java class and constants-class line, its macro in the module
  // header, its line in the interface-language file.
  virtual void Generate();
  // The constant's own Java class, <identifier>.java in the current
  // directory; a second constant of the run with the same identifier is an
  // error instead of replacing the first one's file.
  virtual void GenJavaType();

  static GXString m_className;

 protected:
  std::unique_ptr<C_TypeDecl> m_typeDecl;
  Text m_identifier;
  Text m_value;
  Modifier m_modifier;
};

}  // namespace tidl
