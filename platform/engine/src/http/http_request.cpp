/*
 * Looks up request headers and provides the ASCII comparison, trimming and token checks the parser
 * builds on, none of which depends on the process locale.
 */
#include "http/http_request.h"

#include <algorithm>
#include <cstring>

#include "gx/text.h"

namespace gx::engine {
namespace {

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

const std::string* HttpRequest::Header(std::string_view name) const {
  // The pointer refers into headers, so it is good only while that vector is unchanged.
  for (const HttpHeader& header : headers)
    if (EqualsIgnoreCase(header.name, name)) return &header.value;
  return nullptr;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  // The sizes are compared first because std::equal would otherwise read past a shorter b.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return LowerAscii(x) == LowerAscii(y);
         });
}

std::string ToLowerAscii(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = LowerAscii(c);
  return lower;
}

std::string_view TrimWhiteSpace(std::string_view text) { return gx::text::Trim(text, " \t"); }

bool IsTokenChar(char c) {
  if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
  // strchr also finds the terminating NUL, so '\0' is ruled out first.
  return c != '\0' && std::strchr("!#$%&'*+-.^_`|~", c) != nullptr;
}

bool IsToken(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), IsTokenChar);
}

}  // namespace gx::engine
