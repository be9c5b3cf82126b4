// SHA-256, for the salted password hashes of the logins table.
#pragma once

#include <string>
#include <string_view>

namespace gxct {

std::string Sha256Hex(std::string_view data);

}  // namespace gxct
