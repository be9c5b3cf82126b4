// What gxpasswd does to the password file: one user's line put in place of
// its old one (or added), the file written whole to a private temporary file
// and renamed over the old one, so a reader sees the old or the new file.
#pragma once

#include <string>
#include <string_view>

#include "user_rights.h"

namespace gx::auth {

// `text` with every line of `user` left out and `line` added at the end.
std::string WithUserLine(std::string_view text, std::string_view user, std::string_view line);

// Sets `user`'s password and rights in the file at `path` (made when it is
// missing). False with the reason in *problem when the name or the
// password is refused, the present file is refused (the reader's rules) or
// the file cannot be written.
bool SetUserPassword(const std::string& path, std::string_view user, std::string_view password, Rights rights,
                     std::string* problem);

}  // namespace gx::auth
