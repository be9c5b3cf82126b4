// The EJB home factory: a class that hands the name of the home
// implementation of the same interface to its base.
#include "driver/session.h"
#include "elements/coclass.h"
#include "gen/ejb_frame.h"

namespace tidl {

void GenEJBHomeFacMembers(std::ostream& out, C_Interface& type) {
  const std::string& I = indent().Text();
  out << I << "public " << EjbClassOf(type, EjbKind::HomeFactory).name << "()\n"
      << I << "{\n"
      << I << "\tsuper(\"" << EjbClassOf(type, EjbKind::HomeImpl).Qualified() << "\");\n"
      << I << "}\n"
      << I << "public void finalize()\n"
      << I << "{\n"
      << I << "\tsuper.finalize();\n"
      << I << "}\n";
}

}  // namespace tidl
