// What the Orbix C++ bridges (proxy and glue) ask of one parameter of a
// method entry (its direction, kind, pointer levels, the size_is of a
// string or byte array, and its parameter entry) and of its method, and
// the lines their bodies are written in.
#pragma once

#include <ostream>
#include <string>

namespace tidl {

class C_Method;
class C_MethodSpec;
class C_Parameter;
class C_ParameterSpec;

struct OrbixParameter {
  C_Parameter* p;
  std::string name;
  bool outward;  // out or inout
  bool inward;   // in or inout, and a parameter without a direction
  bool interface;
  bool structure;
  bool scalarTagged;
  bool scalar;
  bool string;
  bool byteArray;
  bool guid;
  int levels;        // logical: a pointer scalar (LPSTR, LPBYTE, ...) counts one
  int indirection;   // as declared
  std::string size;  // the size_is of a string or byte array, empty when none
  C_ParameterSpec* spec;  // the parameter entry at its position, or null
};

// The parameter at `index` of `method`'s method (asserted to have an
// identifier). A parameter that names no direction goes in, as the
// interface header and the CORBA IDL have it; the size_is is the
// parameter's own, else its entry's (by name).
OrbixParameter DescribeParameter(C_MethodSpec& method, C_Parameter& parameter, int index);

// The entry's method, asserted resolved with a result and parameters.
C_Method& ResolvedMethod(C_MethodSpec& method);

// Lines of a generated body: each begins with `tabs`.
struct OrbixLines {
  std::ostream& out;
  std::string tabs;

  template <class... Pieces>
  void operator()(const Pieces&... pieces) {
    out << tabs;
    (out << ... << pieces);
  }
};

}  // namespace tidl
