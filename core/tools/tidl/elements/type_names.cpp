// The names and the shared pieces of every constructed type: Java and
// native bridge names, the out-parameter holder, include lines, the native
// forward and the frame of a C++ definition.
#include "base/file_helpers.h"
#include "base/names.h"
#include "driver/session.h"
#include "elements/types.h"

namespace tidl {

// Both caches are copied as they stand, so a name computed before the copy is not derived again
// from the copy's own name or package.
C_Type::C_Type(const C_Type& other, DeepContext& context)
    : C_TypeSpec(other, context),
      m_nativeCName(CopyText(other.m_nativeCName)),
      m_javaOutParam(CopyText(other.m_javaOutParam)) {}

// The first request fixes the answer: a naming typedef set afterwards no longer changes it.
GXString* C_Type::GetJavaNameBase() {
  if (!m_javaNameBase) {
    GXString* typedefName = m_typeDef ? m_typeDef->GetName() : nullptr;
    m_javaNameBase = typedefName ? CopyText(typedefName) : JavaNameBaseRule();
  }
  return m_javaNameBase.get();
}

GXString* C_Type::GetJavaName() {
  if (!m_javaName) m_javaName = JavaNameRule();
  return m_javaName.get();
}

// Package a.b and Java base name Foo give Ha_b_Foo; without a package the plain name is used, not
// the Java base name.
GXString* C_Type::GetNativeCName() {
  if (!m_nativeCName) {
    if (GXString* package = GetPackage()) {
      auto name = std::make_unique<GXString>("H");
      name->concat(*package);
      // Runs before the base name is appended, so only the package part has its dots replaced.
      Replace('.', '_', *name);
      name->concat('_');
      if (GXString* base = GetJavaNameBase()) name->concat(*base);
      m_nativeCName = std::move(name);
    } else {
      m_nativeCName = CopyText(GetName());
    }
  }
  return m_nativeCName.get();
}

// Built on GetName, so a naming typedef does not show here: package a.b and name Foo give
// a.b.corba_Foo.
GXString* C_Type::GetJavaOutParam() {
  if (!m_javaOutParam) {
    auto holder = std::make_unique<GXString>();
    if (GXString* package = GetPackage()) {
      holder->concat(package->indexOf(TAVO_Package) >= 0 ? OrbixPackage_Name : *package).concat(".");
    }
    holder->concat("corba_");
    if (GXString* name = GetName()) holder->concat(*name);
    m_javaOutParam = std::move(holder);
  }
  return m_javaOutParam.get();
}

std::unique_ptr<C_TypeSpec> C_Type::DeepClone(DeepContext&) {
  TIDL_ASSERT(false, 0);
  return nullptr;
}

namespace {

void Write(std::ostream& out, const GXString* text) {
  if (text) out << *text;
}

}  // namespace

void C_Type::GenNativeCName(std::ostream& out) { Write(out, GetNativeCName()); }
void C_Type::GenCOMNativeCName(std::ostream& out) { Write(out, GetNativeCName()); }
void C_Type::GenJavaOutParam(std::ostream& out) { Write(out, GetJavaOutParam()); }

void C_Type::GenOrbixJavaTypeDecl(std::ostream& out) {
  out << Orbix_Package << ".corba_";
  Write(out, GetName());
}

// Unlike the corba_ form this takes the Java base name: a struct S with the naming typedef T gives
// orbix_proxy_T here but corba_S there.
void C_Type::GenOrbixJavaProxyTypeDecl(std::ostream& out) {
  out << Orbix_Package << ".orbix_proxy_";
  Write(out, GetJavaNameBase());
}

void C_Type::GenNativeCForward(std::ostream& out) {
  out << "struct ";
  Write(out, GetNativeCName());
  out << ';' << std::endl;
}

void C_Type::GenInclude(std::ostream& out) {
  out << "#include \"";
  Write(out, GetName());
  out << ".h\"" << std::endl;
}

void C_Type::GenCorbaInclude(std::ostream& out) {
  out << "#include \"" << CorbaPrefix;
  Write(out, GetName());
  out << ".hh\"" << std::endl;
}

// A kind without its own body, such as C_Sequence, must not reach GenDefinition.
void C_Type::GenBaseDefinition(std::ostream&) { TIDL_ASSERT(false, 0); }

// Only the first line is indented here; a body writes the tabs of its further lines itself and
// ends without a line break, so that the semicolon follows its last character.
void C_Type::GenDefinition(std::ostream& out) {
  out << indent().Text();
  GenBaseDefinition(out);
  out << ';' << std::endl;
}

}  // namespace tidl
