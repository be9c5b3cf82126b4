// A parser whose input is given as text, as if it came out of the
// preprocessor for a file t.idl.
#pragma once

#include <string>

#include "parse/oml_parser.h"

namespace tidltest {

class FedParser : public tidl::OMLParser {
 public:
  void Feed(std::string text) { StartInput("# 1 \"t.idl\"\n" + std::move(text)); }
};

}  // namespace tidltest
