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
  uint32_t m_indirection;
  char m_isConst = 0;
  std::unique_ptr<GXString> m_typeDeclString;
  C_TypeSpec* m_realType = nullptr;  // not owned
};

}  // namespace tidl
