// Percent-decoding of URL parts and of form fields
// (application/x-www-form-urlencoded, in a query string or a body).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace gx::engine {

// "%XX" (either case) becomes its byte; a '%' not followed by two
// hexadecimal digits stays as it is. With plusIsSpace, '+' becomes a space
// (form fields), otherwise it stays (paths).
std::string PercentDecode(std::string_view text, bool plusIsSpace);

struct FormField {
  std::string name;
  std::string value;
};

// The non-empty '&'-separated pieces of a query string or form body,
// counted up to one past `most` (a scan that stops there).
size_t CountFormPieces(std::string_view encoded, size_t most = static_cast<size_t>(-1) - 1);

// The decoded fields of "a=1&b=2&c", in order ("c" has the empty value).
// Empty pieces between '&'s are skipped; names are not checked here.
// expected: how many fields to make room for (a count made beforehand).
std::vector<FormField> ParseFormFields(std::string_view text, size_t expected = 0);

// True when a Content-Type value names the urlencoded form type (parameters
// and case ignored).
bool IsUrlEncodedForm(std::string_view contentType);

}  // namespace gx::engine
