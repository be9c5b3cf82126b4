// The names of a plain type reference in Java, CORBA, CORBA C++, the
// Visibroker glue, the remote-call protocol and the native bridge.
#include <string>

#include "base/file_helpers.h"
#include "base/names.h"
#include "model/type_spec.h"

namespace tidl {

namespace {

// `cache`, computed by `rule` when still empty.
template <class Rule>
GXString* Cached(OwnedText& cache, Rule rule) {
  // A rule that returns null leaves the cache empty, so it runs again on the next request.
  if (!cache) cache = rule();
  return cache.get();
}

// The text of `name` from its last '.' on, the '.' kept; null without one.
const char* FromLastDot(const GXString* name) {
  // The result points into the text of `name`, so it holds only while that string lives unchanged.
  if (!name) return nullptr;
  int dot = name->lastIndexOf('.');
  return dot < 0 ? nullptr : name->c_str() + dot;
}

}  // namespace

// Null has three causes: no decorations, the flag not set, or the flag set without a text. The
// returned string still belongs to the decorations.
GXString* C_TypeSpec::DecorationText(int flag, OwnedText C_Decorations::*value) {
  if (!m_decorations || !m_decorations->IsSet(flag)) return nullptr;
  return (m_decorations->*value).get();
}

OwnedText C_TypeSpec::JavaNameBaseRule() {
  GXString* name = GetName();
  // A package decoration marks the name as the user's own type, so "date" inside a package is not
  // turned into the Java date class.
  if (IsSet(DEC_package) || !name) return CopyText(name);
  for (const auto& [plain, java] : {std::pair{"string", &JavaString}, std::pair{"date", &JavaDate},
                                    std::pair{"vallist", &JavaValList}})
    if (name->equals(plain, 0)) return CopyText(java);
  return CopyText(name);
}

OwnedText C_TypeSpec::JavaNameRule() {
  GXString* base = GetJavaNameBase();
  // Without a package decoration or a scope, GetPackage asks for the parser's current unit, so the
  // first request for the name has to come while one exists. Package "gx.util" and base "Foo" give
  // "gx.util.Foo".
  GXString* package = GetPackage();
  if (!package) return CopyText(base);
  auto name = std::make_unique<GXString>(*package);
  name->concat('.');
  if (base) name->concat(*base);
  return name;
}

OwnedText C_TypeSpec::JavaImplRule() {
  // A stored implementation text is used as written, without the change of '.' to '/' that the
  // derived path gets.
  if (m_decorations && m_decorations->javaImpl) return CopyText(m_decorations->javaImpl);
  OwnedText impl = CopyText(GetJavaName());
  // The replacement works on a copy, so the cached Java name keeps its dots: "gx.util.Foo" gives
  // the path "gx/util/Foo".
  if (impl) Replace('.', '/', *impl);
  return impl;
}

OwnedText C_TypeSpec::JavaImplBaseRule() {
  if (m_decorations && m_decorations->javaImplBase) return CopyText(m_decorations->javaImplBase);
  return CopyText(GetJavaNameBase());
}

// The stored name, not GetName: a subclass's own name does not count here.
// A reference without a name has the prefix alone.
OwnedText C_TypeSpec::CorbaNameRule() {
  auto name = std::make_unique<GXString>(CorbaPrefix);
  if (m_name) name->concat(*m_name);
  return name;
}

GXString* C_TypeSpec::GetJavaNameBase() { return Cached(m_javaNameBase, [this] { return JavaNameBaseRule(); }); }
GXString* C_TypeSpec::GetJavaName() { return Cached(m_javaName, [this] { return JavaNameRule(); }); }
GXString* C_TypeSpec::GetJavaImpl() { return Cached(m_javaImpl, [this] { return JavaImplRule(); }); }
GXString* C_TypeSpec::GetJavaImplBase() { return Cached(m_javaImplBase, [this] { return JavaImplBaseRule(); }); }
GXString* C_TypeSpec::GetCorbaName() { return Cached(m_corbaName, [this] { return CorbaNameRule(); }); }
// Starts from the same rule as the CORBA name but has a cache of its own, because C_TypeDecl fills
// this one from its real type.
GXString* C_TypeSpec::GetCorbaCppName() { return Cached(m_corbaCppName, [this] { return CorbaNameRule(); }); }

GXString* C_TypeSpec::GetQualifiedName() {
  return Cached(m_qualifiedName, [this]() -> OwnedText {
    GXString* java = GetJavaName();
    // A Java name with a '.' counts as qualified already, which keeps the package from being put
    // in front twice. A bare name, such as a java_type of "Foo", gets the package: "gx.util.Foo".
    if (java && java->indexOf('.') >= 0) return CopyText(java);
    GXString* package = GetPackage();
    if (!package) return CopyText(java);
    auto name = std::make_unique<GXString>(*package);
    name->concat('.');
    if (java) name->concat(*java);
    return name;
  });
}

OwnedText C_TypeSpec::GetQCPMangledName() {
  if (!m_qcpMangledName) {
    // The prefix is virtual: a type declaration adds its sequence and string marks here, a plain
    // reference adds nothing.
    OwnedText name = GetQCPMangledPrefix();
    if (!name) name = std::make_unique<GXString>();
    // Only the package decoration counts, not the package of the scope or unit that GetPackage
    // would fall back on. With the prefix "seq_", package "gx.util" and base "Foo" the result is
    // "seq_gx_util_Foo".
    if (m_decorations && m_decorations->package) {
      // Works on a copy, as the decoration must keep its dots for the lookups and the other names.
      GXString package(*m_decorations->package);
      Replace('.', '_', package);
      name->concat(package).concat('_');
    }
    if (GXString* base = GetJavaNameBase()) name->concat(*base);
    m_qcpMangledName = std::move(name);
  }
  // The caller gets its own string and may change it without touching the cache.
  return CopyText(m_qcpMangledName);
}

void C_TypeSpec::GenJavaName(std::ostream& out) {
  if (GXString* name = GetJavaName()) out << *name;
}

void C_TypeSpec::GenCorbaCppName(std::ostream& out) {
  if (GXString* name = GetCorbaCppName()) out << *name;
}

void C_TypeSpec::GenCorbaName(std::ostream& out) {
  GXString* corba = GetCorbaName();
  TIDL_ASSERT(corba, 0);
  // "corba_gx.Foo" is written as ".Foo", while "corba_Foo" has no '.' and is written whole.
  const char* tail = FromLastDot(corba);
  GenCorbaName(out, tail ? tail : corba->c_str());
}

void C_TypeSpec::GenCorbaName(std::ostream& out, const char* name) {
  if (GXString(name).equals(CorbaString, 0)) {
    out << CorbaString;
  } else if (name) {
    out << name;
  }
}

// The glue and proxy class names: the prefix, then the name from its last
// '.' on, or the CORBA C++ name when the name has no '.'.
void C_TypeSpec::GenVisibrokerName(std::ostream& out, const char* prefix) {
  out << prefix;
  if (const char* tail = FromLastDot(GetName())) {
    out << tail;
  } else {
    GenCorbaCppName(out);
  }
}

void C_TypeSpec::GenCorbaCppGlueName(std::ostream& out) { GenVisibrokerName(out, "gx.orb.visibroker.glue_"); }
void C_TypeSpec::GenCorbaCppProxyName(std::ostream& out) { GenVisibrokerName(out, "gx.orb.visibroker.proxy_"); }

void C_TypeSpec::GenNativeCName(std::ostream& out) {
  if (GXString* name = GetName()) out << *name;
}
// The qualified call bypasses virtual dispatch, so a subclass that overrides only GenNativeCName
// does not change the COM name.
void C_TypeSpec::GenCOMNativeCName(std::ostream& out) { C_TypeSpec::GenNativeCName(out); }

bool C_TypeSpec::PassedInOnly() {
  // A parameter that names no direction goes in, as in the CORBA IDL.
  return !m_decorations || (!m_decorations->IsSet(DEC_out) && !m_decorations->IsSet(DEC_inout));
}

void C_TypeSpec::GenCorbaCppMod(std::ostream& out) {
  // The direction is tested first, so an out or inout parameter does not start a type lookup. For
  // the others IsType may resolve the type and report an error if the name is unknown.
  if (PassedInOnly() && IsType(TT_Struct)) out << CorbaCppConst;
}

GXString* C_TypeSpec::GetJavaOutParam() {
  TIDL_ASSERT(false, 0);
  return nullptr;
}
void C_TypeSpec::GenJavaOutParam(std::ostream&) { TIDL_ASSERT(false, 0); }
void C_TypeSpec::GenOrbixJavaTypeDecl(std::ostream&) { TIDL_ASSERT(false, 0); }
void C_TypeSpec::GenOrbixJavaProxyTypeDecl(std::ostream&) { TIDL_ASSERT(false, 0); }
void C_TypeSpec::GenNativeCForward(std::ostream&) { TIDL_ASSERT(false, 0); }
void C_TypeSpec::GenCppForward(std::ostream&) { TIDL_ASSERT(false, 0); }
void C_TypeSpec::GenForward(std::ostream&) { TIDL_ASSERT(false, 0); }
void C_TypeSpec::GenJavaForward(std::ostream&) { TIDL_ASSERT(false, 0); }
void C_TypeSpec::GenInclude(std::ostream&) { TIDL_ASSERT(false, 0); }
void C_TypeSpec::GenCorbaInclude(std::ostream&) { TIDL_ASSERT(false, 0); }

}  // namespace tidl
