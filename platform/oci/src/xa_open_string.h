// The open string of the library's XA switch: fields separated by '+',
// "Acc=P/<user>/<password>", "SqlNet=<alias>" and "DB=<name>" among them
// (keys in any case; other fields, such as the switch's own name first, are
// ignored).
#pragma once

#include <string>
#include <string_view>

namespace gxoci {

constexpr size_t kMaxOpenString = 4095;

struct XaOpenString {
  std::string user, password, alias, db_name;
};

// False (with `error`) for a text beyond the bound, without "Acc=P/user/password",
// or with a field of an empty key.
bool parse_xa_open_string(std::string_view text, XaOpenString& out, std::string& error);

}  // namespace gxoci
