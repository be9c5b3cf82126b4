// The file form of the configuration directory:
//
//   # a comment line
//   [SOFTWARE\Brevanta\Application Server\4.0\CCS0\REQ]
//   ThreadMax = 64
//   Banner = "say \"hi\"\n"
//
// A header names a key by its full path; the value lines below it belong to
// that key until the next header. A value is an unsigned 32-bit decimal
// number (type 4) or a quoted text (type 1) with the escapes \" \\ \n \r \t.
// Blank lines are ignored; '#' starts a comment line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "conf_tree.h"

namespace gx::gds {

struct ConfProblem {
  int line = 0;
  std::string what;
};

struct ConfParse {
  ConfTree tree;                      // every line that could be read
  std::vector<ConfProblem> problems;  // every line that could not, in file order
};

ConfParse ParseConfText(std::string_view text);

// Keys in tree order; a key gets a header when it has values, was declared,
// carries comments or has no children (so it still exists after a re-read).
std::string FormatConfText(const ConfTree& tree);

// The quoted form of a text value, and the reverse (false for a bad escape,
// a missing closing quote or anything after it).
std::string QuoteText(std::string_view text);
bool UnquoteText(std::string_view quoted, std::string* text, std::string* why);

}  // namespace gx::gds
