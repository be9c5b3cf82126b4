// Keywords of the definition language: the table and the case-blind lookup
// that tells a keyword from a name.
#pragma once

#include <string_view>
#include <vector>

#include "scan/tokens.h"

namespace tidl {

struct Keyword {
  const char* text;
  Token token;
  int scalarIndex;  // the scalar-table row this keyword alone names, or -1
};

const std::vector<Keyword>& KeyWordTable();

// The keyword spelled `text` in any case, or null for a name.
const Keyword* FindKeyword(std::string_view text);

}  // namespace tidl
