// The names of an interface's bean coclass that the bean generators write.
#include "diag/semantic_report.h"
#include "elements/coclass.h"

namespace tidl {

namespace {

// The bean coclass; an interface the object-model module gave none is an
// error of the interface (its file and line).
C_Class& BeanOf(C_Interface& interface) {
  if (!interface.m_ejb)
    ReportSemantic(interface, TIDL_MSG_NO_BEAN, TIDL_SEV_ERROR,
                   {interface.GetName() ? *interface.GetName() : GXString()});
  return *interface.m_ejb;
}

}  // namespace

GXString* C_Interface::GetEJBName() { return BeanOf(*this).GetName(); }

GXString* C_Interface::GetQualifiedEJBName() { return BeanOf(*this).GetQualifiedName(); }

GXString* C_Interface::GetMangledEJBName() {
  if (m_mangledEJBName) return m_mangledEJBName.get();
  GXString* qualified = BeanOf(*this).GetQualifiedName();
  std::string text = qualified ? qualified->str() : std::string();
  for (char& c : text)
    if (c == '.') c = '_';
  m_mangledEJBName = std::make_unique<GXString>(text);
  return m_mangledEJBName.get();
}

}  // namespace tidl
