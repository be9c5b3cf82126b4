// A debugging view of the scanner: every token of the parser's current input
// with its value and place, for tests and for looking at what the scanner
// makes of a file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tidl {

class TParser;

struct ScannedToken {
  int code;
  std::string text;
  int64_t number;
  int scalarIndex;
  unsigned line;
  std::string file;
  std::string importFile;  // empty outside imported text
};

// Scans the parser's current input to its end.
std::vector<ScannedToken> tokens(TParser& parser);

}  // namespace tidl
