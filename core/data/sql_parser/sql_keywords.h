// The keywords of the portable SQL dialect and their token numbers.
#pragma once

#include <string_view>

namespace gx::sqlparse {

// The token number of `word` when it is a keyword in any mix of upper and
// lower case, else 0.
int KeywordToken(std::string_view word);

}  // namespace gx::sqlparse
