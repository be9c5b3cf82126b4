// C_TypeDecl: one use of a type (a parameter's, a member's, a return
// value's ...): the name of the type used, its indirection code (the
// pointer, reference or array form written after it), a const flag, the
// cached C++ declaration text and the model type the name resolves to.
#pragma once

#include <cstdint>
#include <memory>

#include "model/type_spec.h"

namespace tidl {

// Indirection codes as the grammar makes them; a fixed-size array [N] is
// IND_FixedArray plus N.
enum : uint32_t {
  IND_None = 0,
  IND_Reference = 0x10000000,         // &
  IND_Pointer = 0x20000000,           // *
  IND_PointerPointer = 0x21000000,    // **
  IND_PointerReference = 0x24000000,  // *&
  IND_PointerArray = 0x26000000,      // *[]
  IND_Array = 0x40000000,             // []
  IND_ArrayArray = 0x41000000,        // [][]
  IND_ArrayPointer = 0x42000000,      // []*
  IND_FixedArray = 0x80000000,        // [N]
};

class C_TypeDecl : public C_TypeSpec {
 public:
  // A use with `indirection`; whatever tag is given, its kind starts
  // unresolved. The parser names it afterwards.
  explicit C_TypeDecl(uint32_t indirection = IND_None, TypeTag tag = TT_Unresolved);
  // Plain copy: shares the resolved type.
  C_TypeDecl(const C_TypeDecl& other);
  // Deep copy: the resolved type is left to be found again.
  C_TypeDecl(const C_TypeDecl& other, DeepContext& context);
  ~C_TypeDecl() override;

  virtual std::unique_ptr<C_TypeDecl> Clone();
  std::unique_ptr<C_TypeSpec> DeepClone(DeepContext& context) override;

  virtual uint32_t GetIndirection() { return m_indirection; }
  // The cached declaration text is not rebuilt.
  virtual void SetIndirection(uint32_t code) { m_indirection = code; }
  char IsConst() override { return m_isConst; }
  void SetConst(char isConst) { m_isConst = isConst ? 1 : 0; }
  virtual GXString* GetTypeDeclStringUnresolved() { return m_typeDeclString.get(); }
  C_TypeSpec* UnresolvedGetRealType() { return m_realType; }
  // Binds the use to `type` (a type the compiler made itself) and takes its kind.
  void SetRealType(C_TypeSpec* type) {
    m_realType = type;
    if (type) m_typeTag = type->GetTypeTag();
  }

  // The columns of the indirection code: pointer level (0-2), array
  // dimension (0-2), the array suffix ("[]", "[][]", "[]*", "[N]" or empty)
  // and the element count of a fixed-size array (0 otherwise).
  virtual int GetIndirectionLevel();
  virtual int GetLogicalIndirectionLevel() { return GetIndirectionLevel(); }
  // * becomes none, ** becomes *; anything else is an internal error.
  virtual void DecrementIndirectionLevel();
  virtual int GetArrayDimension();
  virtual GXString GetArrayDimensionString();
  // "[]" for a fixed-size array, otherwise the array suffix.
  virtual GXString GetNonindexedArrayDimensionString();
  virtual uint32_t GetArraySize();
  char IsArray() override { return GetArrayDimension() > 0 ? 1 : 0; }
  virtual char IsJavaShort() { return 0; }

  // The kind keyword from the current tag, without resolving.
  const char* GetDS() override;

  // The name looked up in the current unit (the package decoration's text
  // and '.' in front): the type found becomes the real type and gives its
  // kind. Nothing found: the use stays unresolved and the next question
  // tries again. A scalar use and a resolved one look nothing up.
  void ResolveType() override;
  char IsType(TypeTag tag) override;

  // The C++ declaration ("const ", the kind keyword, the name, the C++
  // indirection), built once; later changes leave it as it is.
  virtual GXString* GetTypeDeclString();
  // The indirection as each language writes it: C++ ("*" for every struct
  // use), Java, CORBA IDL (the array dimension) and CORBA C++ ("_ptr" forms,
  // "&" forms for structs).
  virtual GXString GetIndirectionString();
  virtual GXString GetJavaIndirectionString();
  virtual GXString GetCorbaIndirectionString();
  virtual GXString GetCorbaCppIndirectionString();
  // The Java array dimensions of the use (0-2), one less under inout.
  int GetJavaArrayDimension();
  // "seq_" per Java dimension (less one for a named type behind a pointer),
  // then "indir_" for a string; null when there is neither.
  OwnedText GetQCPMangledPrefix() override;

  // Names: the java_type decoration, else the real type's, else the rules
  // of a plain reference; each computed once.
  GXString* GetQualifiedName() override;
  GXString* GetJavaName() override;
  GXString* GetJavaNameBase() override;
  GXString* GetJavaImpl() override;
  GXString* GetJavaImplBase() override;
  GXString* GetCorbaCppName() override;
  char Implements(GXString& interfaceName) override;
  GXString* GetJavaOutParam() override;

  // Writers. Those of the real type's own forms need a resolved use (an
  // internal error otherwise); the native names fall back on the name.
  virtual void GenTypeDecl(std::ostream& out);
  virtual void GenIndirection(std::ostream& out);
  virtual void GenJavaIndirection(std::ostream& out);
  virtual void GenCorbaIndirection(std::ostream& out);
  virtual void GenCorbaCppIndirection(std::ostream& out);
  virtual void GenArrayDimension(std::ostream& out);
  void GenJavaName(std::ostream& out) override;
  void GenJavaNativeName(std::ostream& out) override;
  void GenNativeCName(std::ostream& out) override;
  void GenCOMNativeCName(std::ostream& out) override;
  virtual void GenNativeCTypeDecl(std::ostream& out);
  virtual void GenCOMNativeCTypeDecl(std::ostream& out);
  virtual void GenJavaNativeTypeDecl(std::ostream& out);
  void GenJavaTypeDecl(std::ostream& out) override;
  virtual void GenCorbaTypeDecl(std::ostream& out);
  virtual void GenCorbaCppTypeDecl(std::ostream& out);
  virtual void GenOrbixCppGlueTypeDecl(std::ostream& out);
  virtual void GenOrbixCppProxyTypeDecl(std::ostream& out);
  virtual void GenQCPStreamTypeDecl(std::ostream& out);
  void GenJavaOutParam(std::ostream& out) override;
  void GenOrbixJavaTypeDecl(std::ostream& out) override;
  void GenOrbixJavaProxyTypeDecl(std::ostream& out) override;
  void GenForward(std::ostream& out) override;
  void GenCorbaForward(std::ostream& out) override;

  // Questions answered by the resolved type when there is one (nothing is
  // looked up here).
  char IsScalar() override;
  char IsScalar(ScalarIndex index) override;
  char IsUnsigned() override;
  char IsArrayOfByte() override;
  char IsGUID() override;
  // Unresolved: the name "string" or "java.lang.String", in any case.
  char IsString() override;
  char IsChar() override;
  // The resolved type's flag, else this use's own decorations'.
  char IsSet(int n) override;

 protected:
  // `cache`, filled on first request from the real type's `real` name, or
  // by the plain reference's `rule` when there is none.
  GXString* RealOrRule(OwnedText& cache, GXString* (C_TypeSpec::*real)(), OwnedText (C_TypeSpec::*rule)());

  uint32_t m_indirection;
  char m_isConst = 0;
  std::unique_ptr<GXString> m_typeDeclString;
  C_TypeSpec* m_realType = nullptr;  // not owned
};

}  // namespace tidl
