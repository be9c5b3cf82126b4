// Preprocessed definition text of any bytes: fed to the scanner line by line
// (line directives and import markers included) to its end, then again
// through the grammar with its error recovery, and a text that parsed
// without errors through the semantic phase; the console output is thrown
// away.
#include <cstdint>
#include <iostream>
#include <sstream>
#include <string>

#include "driver/session.h"
#include "parse/oml_parser.h"

namespace {

class FedParser : public tidl::OMLParser {
 public:
  void Feed(std::string text) { StartInput(std::move(text)); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::ostringstream sink;
  std::cout.rdbuf(sink.rdbuf());
  sink.str("");
  tidl::SessionScope scope;
  auto* parser = new FedParser;
  scope.session().parser.reset(parser);
  std::string text(reinterpret_cast<const char*>(data), size);
  try {
    parser->Feed(text);
    while (parser->yylex() != 0) {
    }
  } catch (tidl::C_YaccToken*) {
    // the eleventh error abandons the input
  }
  parser->ResetCounts();
  bool parsed = false;
  try {
    parser->Feed(text);
    parsed = parser->SyntaxPhase() && parser->NumErrors() == 0;
  } catch (tidl::C_YaccToken*) {
    // a parse that gave up, or the eleventh error
  }
  if (!parsed) return 0;
  try {
    parser->SemanticPhase();
  } catch (tidl::C_YaccToken*) {
    // a semantic error, its message printed
  } catch (const char*) {
    // the same, raised as text
  }
  return 0;
}
