// A coclass's names in Java and native C, its forwards, its class-id texts
// and the lists of the interfaces it implements.
#include <string>

#include "base/file_helpers.h"
#include "base/names.h"
#include "elements/coclass.h"
#include "elements/name_space.h"

namespace tidl {

namespace {

// The package of the coclass's scope; null without scope or package.
GXString* ScopePackage(C_TypeSpec& type) {
  C_NameSpace* scope = type.GetNameSpace();
  return scope ? scope->GetPackage() : nullptr;
}

// The name without a leading "GX" when the scope's package is one of the
// system's.
std::string SystemBase(C_Class& type) {
  GXString* name = type.GetName();
  type.TIDL_ASSERT(name, 0);
  GXString* package = ScopePackage(type);
  if (package && package->indexOf(TAVO_Package) >= 0 && name->startsWith("GX")) return name->substring(2);
  return name->str();
}

// `path` with "_" in front of its last part, the parts split by `separator`;
// a path of one part is left alone when `single` is false.
std::string UnderscoreLast(const std::string& path, char separator, bool single) {
  size_t at = path.rfind(separator);
  if (at == std::string::npos) return single ? "_" + path : path;
  return path.substr(0, at + 1) + "_" + path.substr(at + 1);
}

void Write(std::ostream& out, const GXString* text) {
  if (text) out << *text;
}

}  // namespace

GXString* C_Class::GetJavaNameBase() {
  if (!m_javaNameBase) m_javaNameBase = std::make_unique<GXString>(SystemBase(*this));
  return m_javaNameBase.get();
}

void C_Class::ForgetNames() {
  C_TypeSpec::ForgetNames();
  for (std::unique_ptr<GXString>* cache :
       {&m_javaNameBase, &m_classJavaName, &m_javaNameWrap, &m_javaImplWrap, &m_javaNameWrapBase, &m_nativeCPath})
    cache->reset();
}

GXString* C_Class::GetJavaName() {
  if (!m_classJavaName) {
    auto name = std::make_unique<GXString>();
    if (GXString* package = ScopePackage(*this)) name->concat(*package).concat('.');
    name->concat(*GetJavaNameBase());
    m_classJavaName = std::move(name);
  }
  return m_classJavaName.get();
}

GXString* C_Class::GetJavaNameWrapBase() {
  if (!m_javaNameWrapBase) m_javaNameWrapBase = std::make_unique<GXString>("_" + SystemBase(*this));
  return m_javaNameWrapBase.get();
}

GXString* C_Class::GetJavaNameWrap() {
  if (!m_javaNameWrap) {
    GXString* package = ScopePackage(*this);
    std::string name;
    if (package && !package->empty()) name = UnderscoreLast(package->str(), '.', true) + ".";
    m_javaNameWrap = std::make_unique<GXString>(name + GetJavaNameWrapBase()->str());
  }
  return m_javaNameWrap.get();
}

GXString* C_Class::GetJavaImplWrap() {
  if (!m_javaImplWrap) {
    GXString* impl = GetJavaImpl();
    std::string path = impl ? impl->str() : std::string();
    size_t at = path.rfind('/');
    std::string wrap = at == std::string::npos
                           ? "_" + path
                           : UnderscoreLast(path.substr(0, at), '/', false) + "/_" + path.substr(at + 1);
    m_javaImplWrap = std::make_unique<GXString>(wrap);
  }
  return m_javaImplWrap.get();
}

GXString* C_Class::GetNativeCName() {
  if (!m_nativeCName) {
    GXString* package = ScopePackage(*this);
    TIDL_ASSERT(package && !package->empty(), 0);
    // The class of a coclass of com.tavoware lies in com.tavoware.types.
    auto name = std::make_unique<GXString>(package->equals(TAVO_Package, 1) ? TAVO_TypesPackage : *package);
    Replace('.', '_', *name);
    name->concat('_').concat(*GetJavaNameBase());
    m_nativeCName = std::move(name);
  }
  return m_nativeCName.get();
}

GXString* C_Class::GetNativeCPath() {
  if (!m_nativeCPath) {
    GXString* package = ScopePackage(*this);
    if (package && !package->empty()) {
      auto path = std::make_unique<GXString>(*package);
      Replace('.', '/', *path);
      path->concat('/').concat(*GetJavaNameBase());
      m_nativeCPath = std::move(path);
    } else {
      m_nativeCPath = CopyText(GetName());
    }
  }
  return m_nativeCPath.get();
}

void C_Class::GenJavaName(std::ostream& out) { Write(out, GetJavaName()); }
void C_Class::GenNativeCName(std::ostream& out) { Write(out, GetNativeCName()); }

void C_Class::GenJavaForward(std::ostream& out) {
  out << "class ";
  GenJavaName(out);
  out << ';' << std::endl;
}

void C_Class::GenCppForward(std::ostream& out) { out << "class " << *GetName() << ';' << std::endl; }
void C_Class::GenForward(std::ostream& out) { GenCppForward(out); }
void C_Class::GenCorbaForward(std::ostream&) { TIDL_ASSERT(false, 0); }
void C_Class::GenBaseDefinition(std::ostream&) { TIDL_ASSERT(false, 0); }

void C_Class::GenCLSIDDefinition(std::ostream& out) {
  if (!IsSet(DEC_uuid)) return;
  // Defined as the IIDs are: with C linkage, so that the extern declaration
  // of the module header finds it (a const object alone has internal
  // linkage in C++).
  out << std::endl << "#ifdef __cplusplus\nextern \"C\"\n#endif\nconst CLSID CLSID_" << *GetName() << " = { ";
  GetDecorations()->GenGUID(out);
  out << " };" << std::endl << std::endl;
}

void C_Class::GenCorbaIncludes(std::ostream& out) {
  if (m_super) out << "#include \"" << *m_super->GetCorbaName() << ".idl\"\n";
  EachSpec([&](C_InterfaceSpec& spec) {
    spec.TIDL_ASSERT(spec.GetInterface(), 0);
    out << "#include \"" << *spec.GetInterface()->GetCorbaName() << ".idl\"\n";
  });
}

void C_Class::GenCLSIDExtern(std::ostream& out) {
  if (!IsSet(DEC_uuid)) return;
  out << std::endl << "EXTERN_C const IID CLSID_" << *GetName() << ';' << std::endl << std::endl;
}

namespace {

// The Java names of the selected entries' interfaces, ", " between them and
// before the first unless `first`.
template <class Select>
void InterfaceList(C_Class& type, std::ostream& out, bool first, Select select) {
  if (!type.m_interfaceSpecs) return;
  for (C_InterfaceSpec* spec : *type.m_interfaceSpecs) {
    type.TIDL_ASSERT(spec, 0);
    if (!select(*spec)) continue;
    type.TIDL_ASSERT(spec->m_interface, 0);
    if (!first) out << ", ";
    first = false;
    spec->m_interface->GenJavaName(out);
  }
}

}  // namespace

void C_Class::GenJavaInterfaceList(std::ostream& out, char first) {
  InterfaceList(*this, out, first != 0, [](C_InterfaceSpec& spec) {
    C_Decorations* d = spec.GetDecorations();
    return !(d && d->IsSet(DEC_no_java_wrapper_gen));
  });
}

void C_Class::GenJavaDLMInterfaceList(std::ostream& out, char first) {
  InterfaceList(*this, out, first != 0, [](C_InterfaceSpec&) { return true; });
}

void C_Class::GenNoIUnknownInterfaceList(std::ostream& out) {
  InterfaceList(*this, out, true, [](C_InterfaceSpec& spec) {
    return !(spec.GetName() && spec.GetName()->equals(IUnknown_Name, 1));
  });
}

}  // namespace tidl
