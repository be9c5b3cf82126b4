// What the generators ask of a coclass's entries: the implementation
// classes of pooled and out parameters, the size a parameter is coupled to,
// Orbix include lines, and the walk over method entries.
#include "diag/semantic_report.h"
#include "driver/session.h"
#include "elements/coclass.h"

namespace tidl {

namespace {

GXString NameOf(C_YaccToken* element) {
  GXString* name = element ? element->GetName() : nullptr;
  return name ? *name : GXString();
}

bool Carries(C_Parameter* parameter, int flag) {
  C_Decorations* decorations = parameter->GetTypeDecl()->GetDecorations();
  return decorations && decorations->IsSet(flag);
}

// Where a finding about a resolved entry is shown: the coclass that was
// read from the file (the entries the semantic phase made were not).
C_YaccToken& PlaceOf(C_ParameterSpec& spec) {
  C_MethodSpec* method = spec.m_methodSpec;
  C_Class* coclass = method ? method->m_class : nullptr;
  if (!coclass && method && method->m_interfaceSpec) coclass = method->m_interfaceSpec->m_class;
  return coclass ? static_cast<C_YaccToken&>(*coclass) : spec;
}


// The value of the entry's decorations, else the level rule's report and
// the type name without its first three characters, kept in `fallback`.
GXString* JavaImplOr(C_ParameterSpec& spec, GXString* value, std::unique_ptr<GXString>& fallback) {
  if (value) return value;
  spec.TIDL_ASSERT(spec.m_parameter, 0);
  C_MethodSpec* method = spec.m_methodSpec;
  C_InterfaceSpec* entry = method ? method->m_interfaceSpec : nullptr;
  ReportByLevel(PlaceOf(spec), TIDL_MSG_JAVA_IMPL_WARNING, TIDL_MSG_JAVA_IMPL_ERROR,
                {NameOf(method ? method->m_class : nullptr), NameOf(entry), NameOf(method), NameOf(&spec)});
  GXString* type = spec.m_parameter->GetName();
  std::string name = type ? type->str() : std::string();
  fallback = std::make_unique<GXString>(name.size() > 3 ? name.substr(3) : std::string());
  return fallback.get();
}

}  // namespace

GXString* C_ParameterSpec::GetJavaImpl() {
  return JavaImplOr(*this, m_decorations ? m_decorations->javaImpl.get() : nullptr, m_javaImplFallback);
}

GXString* C_ParameterSpec::GetJavaImplBase() {
  return JavaImplOr(*this, m_decorations ? m_decorations->javaImplBase.get() : nullptr, m_javaImplBaseFallback);
}

GXString* C_ParameterSpec::GetClassImpl() {
  if (!m_parameter || !m_parameter->IsType(TT_Interface)) return m_classImpl.get();
  if (!Carries(m_parameter, DEC_out) && !Carries(m_parameter, DEC_inout)) return m_classImpl.get();
  if (m_classImpl) return m_classImpl.get();
  if (m_decorations && m_decorations->coClassImpl) {
    m_classImpl = std::make_unique<GXString>(*m_decorations->coClassImpl);
  } else {
    C_MethodSpec* method = m_methodSpec;
    C_InterfaceSpec* entry = method ? method->m_interfaceSpec : nullptr;
    ReportByLevel(PlaceOf(*this), TIDL_MSG_CLASS_IMPL_WARNING, TIDL_MSG_CLASS_IMPL_ERROR,
                  {NameOf(method ? method->m_class : nullptr), NameOf(entry), NameOf(method), NameOf(this)});
  }
  return m_classImpl.get();
}

GXString* C_MethodSpec::GetCoupledSize(C_Parameter* array) {
  TIDL_ASSERT(array && m_method, 0);
  C_Decorations* decorations = array->GetTypeDecl()->GetDecorations();
  TIDL_ASSERT(decorations && decorations->IsSet(DEC_size_is) && decorations->sizeIs, 0);
  if (!m_method->m_parameters) return nullptr;
  for (C_Parameter* parameter : m_method->m_parameters->m_parameters) {
    if (!parameter || !Carries(parameter, DEC_default_value)) continue;
    GXString* identifier = parameter->GetIdentifier();
    if (identifier && identifier->equals(*decorations->sizeIs, 1))
      return parameter->GetTypeDecl()->GetDecorations()->defaultValue.get();
  }
  return nullptr;
}

namespace {

void GenClassImplIncludes(C_MethodSpec& method, std::ostream& out, const char* prefix) {
  if (!method.m_parameterSpecs) return;
  for (C_ParameterSpec* spec : *method.m_parameterSpecs) {
    if (!spec) continue;
    if (GXString* impl = spec->GetClassImpl()) out << "#include \"" << prefix << *impl << ".h\"" << std::endl;
  }
}

}  // namespace

void C_MethodSpec::GenClassImplProxyIncludes(std::ostream& out) { GenClassImplIncludes(*this, out, "orbix_proxy_"); }
void C_MethodSpec::GenClassImplGlueIncludes(std::ostream& out) { GenClassImplIncludes(*this, out, "orbix_glue_"); }

void C_InterfaceSpec::GenMethodSpecs(std::ostream& out, void (C_MethodSpec::*gen)(std::ostream&)) {
  // Depth first, each entry's own method entries before its bases'.
  std::vector<C_InterfaceSpec*> pending{this};
  bool bases = theSwitches() && theSwitches()->genTIDL;
  while (!pending.empty()) {
    C_InterfaceSpec* entry = pending.back();
    pending.pop_back();
    if (entry->m_methodSpecs) {
      for (C_MethodSpec* method : *entry->m_methodSpecs) {
        entry->TIDL_ASSERT(method, 0);
        (method->*gen)(out);
      }
    }
    if (!bases) break;
    for (int i = entry->m_supers.Count() - 1; i >= 0; --i) {
      C_InterfaceSpec* base = entry->m_supers.GetNode(i);
      entry->TIDL_ASSERT(base, 0);
      pending.push_back(base);
    }
  }
}

}  // namespace tidl
