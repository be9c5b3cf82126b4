#include "gen/registration.h"

#include <string>

#include "base/names.h"
#include "elements/coclass.h"
#include "elements/name_space.h"
#include "gen/extension_base_source.h"
#include "gen/frame.h"

namespace tidl {
namespace {

bool Carries(C_Decorations* decorations, int flag) { return decorations && decorations->IsSet(flag); }

std::string TextOf(const OwnedText& text) { return text ? text->str() : std::string(); }

}  // namespace

void GenGxr(C_Class& type, std::ostream& out) {
  if (!type.IsA(const_cast<GXString*>(&IGXModule_Name))) return;
  C_Decorations* own = type.GetDecorations();
  type.TIDL_ASSERT(own, 0);
  C_NameSpace* scope = type.GetNameSpace();
  C_TranslationUnit* unit = UnitOf(*scope);
  type.TIDL_ASSERT(unit, 0);
  const std::string M = scope->GetScope() == NS_Module && scope->GetName() ? scope->GetName()->str() : "YourModule";
  C_Decorations* extension = unit->GetDecorations();
  const std::string X = Carries(extension, DEC_extension_name) && extension->nameAttr ? extension->nameAttr->str()
                                                                                       : "TETExtensions";
  const int32_t L = Carries(extension, DEC_extension_language) ? extension->language : LANG_unknown;
  const bool cpp = L == LANG_cpp_code, java = L == LANG_java_code;

  // The first entry that is no service entry: its name as written, and its
  // interface's qualified Java name.
  std::string N, J;
  bool chosen = false, entries = false;
  type.EachSpec([&](C_InterfaceSpec& spec) {
    entries = true;
    if (chosen || !spec.GetName() || IsServiceSpecName(spec.GetName())) return;
    chosen = true;
    N = spec.GetName()->str();
    if (C_Interface* interface = spec.GetInterface()) J = interface->GetJavaName()->str();
  });
  const bool noWrapper = own->IsSet(DEC_no_java_wrapper_gen);
  const bool binder = type.m_superName && type.m_superName->equals(GXBinderBase_Name, 1);

  if (own->IsSet(DEC_wrapper_uuid)) {
    out << "Extension " << X << "-_" << M << ":loadpriority=1\n";
    out << "{" << TextOf(own->wrapperUuid) << "}";
    if (cpp) {
      out << ":_IID_" << N;
      if (!noWrapper) out << ";" << (entries && binder ? J : "");
    } else if (java) {
      out << ":_" << J;
    }
    out << '\n';
    if (cpp) out << (noWrapper ? std::string("com/tavoware/bind/BinderBase") : type.GetJavaImpl()->str()) << ".class";
    if (java) out << *type.GetJavaImplWrap() << ".class";
    out << '\n' << (cpp ? M + "wrap" : "") << '\n';
  }
  if (own->IsSet(DEC_uuid)) {
    out << "Extension " << X << "-" << M << ":loadpriority=1\n";
    out << "{" << TextOf(own->uuid) << "}";
    if (cpp) out << ":IID_" << N;
    if (java) out << ":" << J;
    out << '\n';
    if (cpp) out << "com/tavoware/bind/BinderBase.class";
    if (java) out << *type.GetJavaImpl() << ".class";
    out << '\n' << (cpp ? M : "") << '\n';
  }
}

}  // namespace tidl
