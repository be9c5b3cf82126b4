// The open string of the XA switch of libgxctxa: options separated by
// blanks, "-U<user>", "-P<password>", "-S<server>" and "-N<name>" (the
// value right after the letter, or as the next word); others are ignored.
#pragma once

#include <string>
#include <string_view>

namespace gxctxa {

constexpr size_t kMaxOpenString = 4095;

struct OpenString {
  std::string user, password, server, name;
};

// False (with `error`) for a text beyond the bound, an option without its
// value, or no -U or no -N.
bool ParseOpenString(std::string_view text, OpenString& out, std::string& error);

}  // namespace gxctxa
