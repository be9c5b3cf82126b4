// The cookies of a Cookie header: "name=value; name2=value2".
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace gx::engine {

struct Cookie {
  std::string name;
  std::string value;  // without the double quotes of a quoted value
};

// Every well-formed pair in order; a piece without '=' or with an empty
// name is skipped. Values are not decoded.
std::vector<Cookie> ParseCookieHeader(std::string_view header);

}  // namespace gx::engine
