/*
 * Answers questions about one use of a type from two sources: the indirection code, which Columns
 * turns into pointer level, dimensions and suffixes, and the bound real type, to which scalar,
 * string and similar questions are passed on. Passing on looks nothing up, so the answers depend
 * on whether the use has been bound yet. IsString and IsSet have a fallback for an unbound use;
 * the other forwarded questions answer 0.
 */
#include "model/type_decl.h"

#include <string>

#include "base/names.h"
#include "model/deep_links.h"

namespace tidl {

namespace {

// The columns of one indirection code.
struct Indirection {
  int level;
  int arrayDimension;
  const char* arraySuffix;
  const char* cppSuffix;  // the pointer and reference forms; null: the array suffix
  int javaDimension;
};

Indirection Columns(uint32_t code) {
  // Tested ahead of the switch because the element count sits in the low bits: [16] is 0x80000010
  // and matches no case. The array suffix stays null here, since it needs the count.
  if (code & IND_FixedArray) return {0, 1, nullptr, nullptr, 1};
  switch (code) {
    case IND_Reference:
      return {1, 0, "", "&", 1};
    case IND_Pointer:
      return {1, 0, "", "*", 1};
    case IND_PointerPointer:
      return {2, 0, "", "**", 2};
    case IND_PointerReference:
      return {2, 0, "", "*&", 2};
    case IND_PointerArray:
      return {2, 0, "", "*[]", 2};
    case IND_Array:
      return {0, 1, "[]", nullptr, 1};
    case IND_ArrayArray:
      return {0, 2, "[][]", nullptr, 2};
    case IND_ArrayPointer:
      return {0, 2, "[]*", nullptr, 2};
    // These codes carry no pointer level and no suffix, only Java dimensions.
    case 1:
    case 3:
      return {0, 0, "", nullptr, 1};
    case 2:
    case 4:
      return {0, 0, "", nullptr, 2};
    default:
      return {0, 0, "", nullptr, 0};
  }
}

}  // namespace

C_TypeDecl::C_TypeDecl(uint32_t indirection, TypeTag) : C_TypeSpec(TT_Unresolved), m_indirection(indirection) {}

C_TypeDecl::C_TypeDecl(const C_TypeDecl& other)
    : C_TypeSpec(other),
      m_indirection(other.m_indirection),
      m_isConst(other.m_isConst),
      m_typeDeclString(CopyText(other.m_typeDeclString)),
      m_realType(other.m_realType) {}

C_TypeDecl::C_TypeDecl(const C_TypeDecl& other, DeepContext& context)
    : C_TypeSpec(other, context),
      m_indirection(other.m_indirection),
      m_isConst(other.m_isConst),
      m_typeDeclString(CopyText(other.m_typeDeclString)) {
  // Alone, the copy finds its type again when asked; within a unit's copy
  // it names the copy of the type the other was bound to.
  DeepRecord(context, &other, this);
  if (context.links) {
    m_realType = other.m_realType;
    DeepLink(context, m_realType);
  }
}

C_TypeDecl::~C_TypeDecl() = default;

std::unique_ptr<C_TypeDecl> C_TypeDecl::Clone() { return std::make_unique<C_TypeDecl>(*this); }

std::unique_ptr<C_TypeSpec> C_TypeDecl::DeepClone(DeepContext& context) {
  return std::make_unique<C_TypeDecl>(*this, context);
}

int C_TypeDecl::GetIndirectionLevel() { return Columns(GetIndirection()).level; }
int C_TypeDecl::GetArrayDimension() { return Columns(GetIndirection()).arrayDimension; }

GXString C_TypeDecl::GetArrayDimensionString() {
  uint32_t code = GetIndirection();
  // Has to come before Columns, whose suffix is null for this form. Clearing the top bit leaves
  // the count, so 0x80000010 gives "[16]".
  if (code & IND_FixedArray) return GXString("[" + std::to_string(code & ~IND_FixedArray) + "]");
  return GXString(Columns(code).arraySuffix);
}

GXString C_TypeDecl::GetNonindexedArrayDimensionString() {
  if (GetIndirection() & IND_FixedArray) return GXString("[]");
  return GetArrayDimensionString();
}

uint32_t C_TypeDecl::GetArraySize() {
  uint32_t code = GetIndirection();
  return (code & IND_FixedArray) ? code & ~IND_FixedArray : 0;
}

void C_TypeDecl::DecrementIndirectionLevel() {
  // Two calls bring ** down to none, and further calls change nothing. The code decides, not the
  // level: *& also has level 2 but ends in the assertion.
  switch (m_indirection) {
    case IND_None:
      return;
    case IND_Pointer:
      m_indirection = IND_None;
      return;
    case IND_PointerPointer:
      m_indirection = IND_Pointer;
      return;
    default:
      TIDL_ASSERT(false, 0);
  }
}

const char* C_TypeDecl::GetDS() {
  switch (GetTypeTag()) {
    case TT_Struct:
      return "struct";
    case TT_Union:
      return "union";
    case TT_Enum:
      return "enum";
    case TT_Exception:
      return "exception";
    case TT_Class:
      return "class";
    default:
      return nullptr;
  }
}

// A 0 means either not a scalar or not bound yet; the caller can't tell which from the answer.
char C_TypeDecl::IsScalar() { return m_realType ? m_realType->IsScalar() : 0; }
char C_TypeDecl::IsScalar(ScalarIndex index) { return m_realType ? m_realType->IsScalar(index) : 0; }
char C_TypeDecl::IsUnsigned() { return m_realType ? m_realType->IsUnsigned() : 0; }
char C_TypeDecl::IsArrayOfByte() { return m_realType ? m_realType->IsArrayOfByte() : 0; }
char C_TypeDecl::IsGUID() { return m_realType ? m_realType->IsGUID() : 0; }

char C_TypeDecl::IsString() {
  if (m_realType) return m_realType->IsString();
  // The name counts only while the use is unbound; afterwards the real type decides, whatever the
  // use is called.
  GXString* name = GetName();
  return name && (name->equals("string", 0) || name->equals(JavaString, 0)) ? 1 : 0;
}

char C_TypeDecl::IsChar() {
  for (ScalarIndex index : {Scalar_char, Scalar_const_char, Scalar_unsigned_char, Scalar_const_unsigned_char})
    if (IsScalar(index)) return 1;
  return 0;
}

char C_TypeDecl::IsSet(int n) {
  if (m_realType && m_realType->IsSet(n)) return 1;
  return C_TypeSpec::IsSet(n);
}

}  // namespace tidl

namespace tidl {

GXString C_TypeDecl::GetIndirectionString() {
  if (IsType(TT_Struct)) return GXString("*");
  const char* pointer = Columns(GetIndirection()).cppSuffix;
  // Array forms and plain uses have no pointer text and fall back on the suffix without a count:
  // [16] gives "[]", a plain use an empty text.
  return pointer ? GXString(pointer) : GetNonindexedArrayDimensionString();
}

int C_TypeDecl::GetJavaArrayDimension() {
  int dimension = Columns(GetIndirection()).javaDimension;
  // The qualified call asks only this use's own decorations; the override would let the real
  // type's flag count too. Under inout, ** goes from 2 to 1 and * from 1 to 0, while the test
  // above 0 keeps a plain use from reaching -1.
  if (dimension > 0 && C_TypeSpec::IsSet(DEC_inout)) --dimension;
  return dimension;
}

}  // namespace tidl
