// A type use in the languages beside C++: the names it takes from its real
// type or its own decorations, and the indirection each language writes
// after them.
#include <string>

#include "base/names.h"
#include "model/type_decl.h"

namespace tidl {

namespace {

// Example: "gx.util.Foo" gives "Foo", and a text without a '.' is copied whole.
OwnedText AfterLastDot(const GXString& text) {
  int dot = text.lastIndexOf('.');
  return std::make_unique<GXString>(dot < 0 ? text.str() : text.substring(static_cast<unsigned>(dot) + 1));
}

}  // namespace

// Once a real type is linked it answers for this use, through its own IsType. The use's own tag
// counts only when the lookup found nothing or for a scalar use, which ResolveType leaves alone.
char C_TypeDecl::IsType(TypeTag tag) {
  if (!m_realType) ResolveType();
  if (m_realType) return m_realType->IsType(tag);
  return GetTypeTag() == tag ? 1 : 0;
}

// Built once and kept, so a const flag, name or indirection changed after the first call does not
// show in it. A const use with the keyword "struct", the name "Foo" and the indirection text "*"
// gives "const struct Foo*"; a null keyword or name just drops out.
GXString* C_TypeDecl::GetTypeDeclString() {
  if (!m_typeDeclString) {
    auto text = std::make_unique<GXString>();
    if (IsConst()) text->concat("const ");
    if (const char* keyword = GetDS()) text->concat(keyword).concat(' ');
    if (GXString* name = GetName()) text->concat(*name);
    text->concat(GetIndirectionString());
    m_typeDeclString = std::move(text);
  }
  return m_typeDeclString.get();
}

GXString C_TypeDecl::GetJavaIndirectionString() {
  if (GetIndirection() == IND_None) return GXString();
  // A struct with at least one level of indirection and a size_is text is an array in Java,
  // although its own dimensions do not say so. DecorationText needs both the flag and a stored
  // text, so a flag alone falls through to the plain dimensions.
  if (IsType(TT_Struct) && GetIndirectionLevel() != 0 && DecorationText(DEC_size_is, &C_Decorations::sizeIs))
    return GXString("[]");
  return GetNonindexedArrayDimensionString();
}

GXString C_TypeDecl::GetCorbaIndirectionString() {
  if (GetIndirection() == IND_None) return GXString();
  return GetArrayDimensionString();
}

// Two choices combine here. A struct takes "&", or "*&" when it is out or inout with some
// indirection; any other kind takes "_ptr", or "_ptr&" under the same condition. A use without
// indirection still gets a suffix, unlike in the Java and CORBA forms.
GXString C_TypeDecl::GetCorbaCppIndirectionString() {
  bool outLike = C_TypeSpec::IsSet(DEC_out) || C_TypeSpec::IsSet(DEC_inout);
  bool indirect = outLike && GetIndirectionLevel() != 0;
  if (IsType(TT_Struct)) return GXString(indirect ? "*&" : "&");
  return GXString(indirect ? "_ptr&" : "_ptr");
}

OwnedText C_TypeDecl::GetQCPMangledPrefix() {
  int dimension = GetJavaArrayDimension();
  if (!IsScalar()) {
    // For a non-scalar one of these indirections is not counted as a sequence, so one comes off
    // the Java dimension. With dimension 2 and IND_PointerPointer, 1 is left and the prefix is
    // "seq_".
    switch (GetIndirection()) {
      case IND_Pointer:
      case IND_PointerPointer:
      case IND_PointerReference:
      case IND_PointerArray:
      case IND_ArrayPointer:
      case 1:
      case 2:
        --dimension;
        break;
      default:
        break;
    }
  }
  // The subtraction above can reach -1 when the Java dimension was 0, which this catches along
  // with more than three sequence levels.
  TIDL_ASSERT(dimension >= 0 && dimension <= 3, 0);
  OwnedText prefix;
  if (dimension > 0) {
    prefix = std::make_unique<GXString>();
    for (int i = 0; i < dimension; ++i) prefix->concat("seq_");
  }
  // The string mark follows the sequence marks: a scalar string of dimension 1 gives "seq_indir_".
  // With neither mark the result stays null, which GetQCPMangledName turns into an empty prefix.
  if (IsString()) {
    if (!prefix) prefix = std::make_unique<GXString>();
    prefix->concat("indir_");
  }
  return prefix;
}

// With a real type the returned string belongs to that type and nothing is cached in this use.
GXString* C_TypeDecl::GetQualifiedName() {
  ResolveType();
  return m_realType ? m_realType->GetQualifiedName() : C_TypeSpec::GetQualifiedName();
}

GXString* C_TypeDecl::GetJavaName() {
  if (m_javaName) return m_javaName.get();
  // A java_type text wins over the real type, and no lookup is made for it. Whichever source is
  // used, the text is copied into this use's own cache. A name made by the fallback rule while the
  // type was unknown stays in the cache even if a later lookup succeeds.
  if (GXString* javaType = DecorationText(DEC_java_type, &C_Decorations::javaType)) {
    m_javaName = CopyText(javaType);
  } else {
    ResolveType();
    m_javaName = m_realType ? CopyText(m_realType->GetJavaName()) : JavaNameRule();
  }
  return m_javaName.get();
}

GXString* C_TypeDecl::GetJavaNameBase() {
  if (m_javaNameBase) return m_javaNameBase.get();
  if (GXString* javaType = DecorationText(DEC_java_type, &C_Decorations::javaType)) {
    // The base is cut from the java_type text, so "gx.util.Foo" gives the base "Foo" while
    // GetJavaName keeps the full text.
    m_javaNameBase = AfterLastDot(*javaType);
  } else {
    ResolveType();
    m_javaNameBase = m_realType ? CopyText(m_realType->GetJavaNameBase()) : JavaNameBaseRule();
  }
  return m_javaNameBase.get();
}

// Fills `cache` from the real type's getter, called through a member pointer and so still
// dispatched virtually. If there is no real type, or its getter leaves the cache empty, this use's
// own rule supplies the name; GetJavaName has no such second step.
GXString* C_TypeDecl::RealOrRule(OwnedText& cache, GXString* (C_TypeSpec::*real)(), OwnedText (C_TypeSpec::*rule)()) {
  if (!cache) {
    ResolveType();
    if (m_realType) cache = CopyText((m_realType->*real)());
    if (!cache) cache = (this->*rule)();
  }
  return cache.get();
}

GXString* C_TypeDecl::GetJavaImpl() {
  // The rule is protected in the base class, so its address has to be taken through C_TypeDecl;
  // the pointer still has the base class's type, as the parameter expects.
  return RealOrRule(m_javaImpl, &C_TypeSpec::GetJavaImpl, &C_TypeDecl::JavaImplRule);
}
GXString* C_TypeDecl::GetJavaImplBase() {
  return RealOrRule(m_javaImplBase, &C_TypeSpec::GetJavaImplBase, &C_TypeDecl::JavaImplBaseRule);
}
GXString* C_TypeDecl::GetCorbaCppName() {
  return RealOrRule(m_corbaCppName, &C_TypeSpec::GetCorbaCppName, &C_TypeDecl::CorbaNameRule);
}

char C_TypeDecl::Implements(GXString& interfaceName) {
  ResolveType();
  return m_realType ? m_realType->Implements(interfaceName) : 0;
}

GXString* C_TypeDecl::GetJavaOutParam() {
  ResolveType();
  // Unlike the names, this has no fallback: the base class's version asserts for a plain
  // reference, so the type must resolve before the call.
  TIDL_ASSERT(m_realType, 0);
  return m_realType->GetJavaOutParam();
}

void C_TypeDecl::GenTypeDecl(std::ostream& out) { out << *GetTypeDeclString(); }
void C_TypeDecl::GenIndirection(std::ostream& out) { out << GetIndirectionString(); }
void C_TypeDecl::GenJavaIndirection(std::ostream& out) { out << GetJavaIndirectionString(); }
void C_TypeDecl::GenCorbaIndirection(std::ostream& out) { out << GetCorbaIndirectionString(); }
void C_TypeDecl::GenCorbaCppIndirection(std::ostream& out) { out << GetCorbaCppIndirectionString(); }
void C_TypeDecl::GenArrayDimension(std::ostream& out) { out << GetArrayDimensionString(); }

void C_TypeDecl::GenJavaName(std::ostream& out) {
  if (GXString* name = GetJavaName()) out << *name;
}

void C_TypeDecl::GenJavaNativeName(std::ostream& out) {
  ResolveType();
  if (m_realType) {
    m_realType->GenJavaNativeName(out);
  } else {
    GenJavaName(out);
  }
}

void C_TypeDecl::GenNativeCName(std::ostream& out) {
  ResolveType();
  if (m_realType) {
    m_realType->GenNativeCName(out);
  } else {
    C_TypeSpec::GenNativeCName(out);
  }
}

void C_TypeDecl::GenCOMNativeCName(std::ostream& out) {
  ResolveType();
  if (m_realType) {
    m_realType->GenCOMNativeCName(out);
  } else {
    C_TypeSpec::GenNativeCName(out);
  }
}

// The name comes from the real type when there is one, but the indirection is always this use's
// own, since two uses of one type may differ in it. The other declaration writers below split the
// work the same way.
void C_TypeDecl::GenNativeCTypeDecl(std::ostream& out) {
  GenNativeCName(out);
  GenIndirection(out);
}

void C_TypeDecl::GenCOMNativeCTypeDecl(std::ostream& out) {
  GenCOMNativeCName(out);
  GenIndirection(out);
}

void C_TypeDecl::GenJavaNativeTypeDecl(std::ostream& out) {
  GenJavaNativeName(out);
  GenJavaIndirection(out);
}

void C_TypeDecl::GenJavaTypeDecl(std::ostream& out) {
  GenJavaName(out);
  GenJavaIndirection(out);
}

void C_TypeDecl::GenCorbaTypeDecl(std::ostream& out) {
  GenCorbaName(out);
  GenCorbaIndirection(out);
}

void C_TypeDecl::GenCorbaCppTypeDecl(std::ostream& out) {
  ResolveType();
  if (m_realType) {
    m_realType->GenCorbaCppName(out);
  } else {
    C_TypeSpec::GenCorbaCppName(out);
  }
  GenCorbaCppIndirection(out);
}

// Differs from GenCorbaCppTypeDecl only while the type is unresolved: it then writes the CORBA
// name from its last '.' on instead of the whole CORBA C++ name.
void C_TypeDecl::GenOrbixCppGlueTypeDecl(std::ostream& out) {
  ResolveType();
  if (m_realType) {
    m_realType->GenCorbaCppName(out);
  } else {
    C_TypeSpec::GenCorbaName(out);
  }
  GenCorbaCppIndirection(out);
}

void C_TypeDecl::GenOrbixCppProxyTypeDecl(std::ostream& out) { GenOrbixCppGlueTypeDecl(out); }

// Every use writes the same stream object name, whatever its type or indirection.
void C_TypeDecl::GenQCPStreamTypeDecl(std::ostream& out) { out << StreamObject; }

void C_TypeDecl::GenJavaOutParam(std::ostream& out) {
  ResolveType();
  TIDL_ASSERT(m_realType, 0);
  m_realType->GenJavaOutParam(out);
}

void C_TypeDecl::GenOrbixJavaTypeDecl(std::ostream& out) {
  ResolveType();
  TIDL_ASSERT(m_realType, 0);
  m_realType->GenOrbixJavaTypeDecl(out);
}

void C_TypeDecl::GenOrbixJavaProxyTypeDecl(std::ostream& out) {
  ResolveType();
  TIDL_ASSERT(m_realType, 0);
  m_realType->GenOrbixJavaProxyTypeDecl(out);
}

void C_TypeDecl::GenForward(std::ostream& out) {
  ResolveType();
  TIDL_ASSERT(m_realType, 0);
  m_realType->GenForward(out);
}

void C_TypeDecl::GenCorbaForward(std::ostream& out) {
  ResolveType();
  // An unresolved use writes nothing here, where GenForward asserts.
  if (m_realType) m_realType->GenCorbaForward(out);
}

}  // namespace tidl
