#include "model/scalar_type_decl.h"

#include "base/names.h"

namespace tidl {

C_ScalarTypeDecl::C_ScalarTypeDecl(ScalarIndex index, uint32_t indirection)
    : C_TypeDecl(indirection), m_scalarIndex(index) {
  // Checked before anything asks the use its name, which reads the row.
  tidl::TIDL_ASSERT(index >= 0 && index < TD_scalarRows);
}

C_ScalarTypeDecl::C_ScalarTypeDecl(const C_ScalarTypeDecl& other, DeepContext& context)
    : C_TypeDecl(other, context), m_scalarIndex(other.m_scalarIndex) {}

C_ScalarTypeDecl::~C_ScalarTypeDecl() = default;

std::unique_ptr<C_TypeSpec> C_ScalarTypeDecl::DeepClone(DeepContext& context) {
  return std::make_unique<C_ScalarTypeDecl>(*this, context);
}

GXString* C_ScalarTypeDecl::GetName() { return &ScalarTypes[m_scalarIndex][0]; }

std::string C_ScalarTypeDecl::Checked(const std::optional<std::string>& name) {
  TIDL_ASSERT(name.has_value(), 0);
  return *name;
}

GXString* C_ScalarTypeDecl::JavaType() { return DecorationText(DEC_java_type, &C_Decorations::javaType); }

int C_ScalarTypeDecl::ByteLevel() {
  if (IsArray()) return GetArrayDimension() + 2;
  return C_TypeSpec::IsSet(DEC_inout) ? 0 : GetIndirectionLevel();
}

int C_ScalarTypeDecl::NativeColumn() { return ByteLevel(); }

int C_ScalarTypeDecl::StreamLevel() {
  return C_TypeSpec::IsSet(DEC_inout) ? GetArrayDimension() : GetLogicalIndirectionLevel();
}

char C_ScalarTypeDecl::IsString() {
  if (ScalarIsAlwaysString(m_scalarIndex)) return 1;
  return ScalarIsStringWhenIndirect(m_scalarIndex) && GetIndirectionLevel() != 0 ? 1 : 0;
}

char C_ScalarTypeDecl::IsArrayOfByte() {
  if (m_scalarIndex == Scalar_LPBYTE) return 1;
  return ScalarIsByte(m_scalarIndex) && ByteLevel() != 0 ? 1 : 0;
}

int C_ScalarTypeDecl::GetLogicalIndirectionLevel() {
  return GetIndirectionLevel() + (ScalarIsPointerTypedef(m_scalarIndex) ? 1 : 0);
}

GXString* C_ScalarTypeDecl::GetTypeDeclString() {
  int level = GetIndirectionLevel();
  TIDL_ASSERT(level < 3, 0);
  return &ScalarTypes[m_scalarIndex][level];
}

std::string C_ScalarTypeDecl::GetJavaTypeDeclHelper(int d) {
  if (C_TypeSpec::IsSet(DEC_java_type)) {
    GXString* javaType = JavaType();
    return javaType ? javaType->str() : std::string();
  }
  if (d == -1) d = GetJavaArrayDimension();
  return Checked(ScalarJavaName(m_scalarIndex, d));
}

ScalarUse C_ScalarTypeDecl::Use() { return {GetIndirectionLevel(), GetNonindexedArrayDimensionString().str()}; }

std::string C_ScalarTypeDecl::GetOrbixJavaTypeDeclHelper(int level) {
  return Checked(ScalarOrbixJavaName(m_scalarIndex, level, Use()));
}

std::string C_ScalarTypeDecl::GetJavaOutParamHelper(int level) {
  return Checked(ScalarJavaHolder(m_scalarIndex, level, Use()));
}

std::string C_ScalarTypeDecl::GetCorbaTypeDeclHelper(int level) { return Checked(ScalarCorbaName(m_scalarIndex, level)); }

std::string C_ScalarTypeDecl::GetCorbaCppTypeDeclHelper(int level) {
  std::string name = Checked(ScalarCorbaCppName(m_scalarIndex, level));
  if (level != 0 && (C_TypeSpec::IsSet(DEC_out) || C_TypeSpec::IsSet(DEC_inout))) name += '&';
  return name;
}

std::string C_ScalarTypeDecl::GetNativeCTypeDeclHelper(int column) {
  return Checked(ScalarNativeCName(m_scalarIndex, column, Use()));
}

std::string C_ScalarTypeDecl::GetQCPStreamTypeDeclHelper(int level) {
  if (C_TypeSpec::IsSet(DEC_java_type)) {
    GXString* javaType = JavaType();
    return javaType ? javaType->str() : std::string();
  }
  if (level > 0) return StreamObject.str();
  return Checked(ScalarQCPStreamName(m_scalarIndex));
}

std::string C_ScalarTypeDecl::GetNativeCTypeDecl() { return GetNativeCTypeDeclHelper(NativeColumn()); }
std::string C_ScalarTypeDecl::GetQCPStreamTypeDecl() { return GetQCPStreamTypeDeclHelper(StreamLevel()); }

std::string C_ScalarTypeDecl::GetJavaArrayString(ScalarIndex index, int d) {
  TIDL_ASSERT(index >= 0 && index < TD_scalarRows, 0);
  if (d == -1) d = GetJavaArrayDimension();
  int column = d == 0 ? 0 : d + 2;
  TIDL_ASSERT(column >= 0 && column < 5, 0);
  return ScalarTypes[index][column].str();
}

std::string C_ScalarTypeDecl::GetJavaArrayDimensionString(int d) {
  if (d == -1) d = GetJavaArrayDimension();
  return d == 1 ? "[]" : d == 2 ? "[][]" : "";
}

GXString* C_ScalarTypeDecl::GetJavaName() {
  if (!m_javaName) m_javaName = std::make_unique<GXString>(GetJavaTypeDeclHelper(0));
  return m_javaName.get();
}

GXString* C_ScalarTypeDecl::GetJavaNameBase() {
  if (!m_javaNameBase) m_javaNameBase = std::make_unique<GXString>(GetJavaTypeDeclHelper(0));
  return m_javaNameBase.get();
}

GXString* C_ScalarTypeDecl::GetJavaImpl() {
  if (!m_javaImpl) m_javaImpl = std::make_unique<GXString>(GetJavaTypeDeclHelper(0));
  return m_javaImpl.get();
}

GXString* C_ScalarTypeDecl::GetJavaImplBase() { return GetJavaImpl(); }

GXString* C_ScalarTypeDecl::GetQualifiedName() {
  m_qualifiedText = std::make_unique<GXString>(GetJavaTypeDeclHelper(-1));
  return m_qualifiedText.get();
}

GXString* C_ScalarTypeDecl::GetCorbaName() {
  if (!m_corbaName) m_corbaName = std::make_unique<GXString>(GetCorbaTypeDeclHelper(0));
  return m_corbaName.get();
}

GXString* C_ScalarTypeDecl::GetCorbaCppName() {
  if (!m_corbaCppName) m_corbaCppName = std::make_unique<GXString>(GetCorbaCppTypeDeclHelper(0));
  return m_corbaCppName.get();
}

GXString* C_ScalarTypeDecl::GetJavaOutParam() {
  m_javaOutParamText = std::make_unique<GXString>(GetJavaOutParamHelper(GetIndirectionLevel()));
  return m_javaOutParamText.get();
}

OwnedText C_ScalarTypeDecl::GetQCPMangledName() {
  OwnedText name = GetQCPMangledPrefix();
  if (!name) name = std::make_unique<GXString>();
  if (IsString() || IsChar()) {
    name->concat("wstring");
  } else {
    // A scalar whose Java type is itself an array (LPBYTE is byte[]) is a
    // sequence: the name stays a Java identifier.
    std::string java = GetJavaName()->str();
    std::string sequences;
    while (java.ends_with("[]")) {
      java.resize(java.size() - 2);
      sequences += "seq_";
    }
    name->concat(GXString(sequences + java));
  }
  return name;
}

void C_ScalarTypeDecl::GenName(std::ostream& out) { out << *GetName(); }
void C_ScalarTypeDecl::GenTypeDecl(std::ostream& out) { out << *GetTypeDeclString(); }
void C_ScalarTypeDecl::GenJavaName(std::ostream& out) { out << *GetJavaName(); }
void C_ScalarTypeDecl::GenJavaTypeDecl(std::ostream& out) { out << GetJavaTypeDeclHelper(-1); }
void C_ScalarTypeDecl::GenOrbixJavaTypeDecl(std::ostream& out) {
  out << GetOrbixJavaTypeDeclHelper(GetIndirectionLevel());
}
void C_ScalarTypeDecl::GenJavaOutParam(std::ostream& out) { out << *GetJavaOutParam(); }
void C_ScalarTypeDecl::GenCorbaName(std::ostream& out) { out << *GetCorbaName(); }
void C_ScalarTypeDecl::GenCorbaTypeDecl(std::ostream& out) { out << GetCorbaTypeDeclHelper(GetIndirectionLevel()); }
void C_ScalarTypeDecl::GenCorbaCppName(std::ostream& out) { out << *GetCorbaCppName(); }
void C_ScalarTypeDecl::GenCorbaCppMod(std::ostream& out) {
  if (PassedInOnly() && (IsString() || IsArrayOfByte())) out << CorbaCppConst;
}

void C_ScalarTypeDecl::GenCorbaCppTypeDecl(std::ostream& out) {
  out << GetCorbaCppTypeDeclHelper(GetIndirectionLevel());
}
void C_ScalarTypeDecl::GenNativeCName(std::ostream& out) { out << GetNativeCTypeDeclHelper(0); }
void C_ScalarTypeDecl::GenNativeCTypeDecl(std::ostream& out) { out << GetNativeCTypeDecl(); }
void C_ScalarTypeDecl::GenQCPStreamTypeDecl(std::ostream& out) { out << GetQCPStreamTypeDecl(); }

void C_ScalarTypeDecl::GenCorbaSequence(std::ostream& out) {
  TIDL_ASSERT(GetIndirectionLevel() != 0, 0);
  out << "sequence<" << GetCorbaTypeDeclHelper(0) << '>';
}

void C_ScalarTypeDecl::GenJavaNull(std::ostream& out) {
  out << (GetArrayDimension() != 0 ? "null" : ScalarJavaNull(m_scalarIndex));
}

void C_ScalarTypeDecl::GenCorbaNull(std::ostream& out) {
  out << (GetArrayDimension() != 0 ? "NULL" : ScalarCorbaNull(m_scalarIndex));
}

}  // namespace tidl
