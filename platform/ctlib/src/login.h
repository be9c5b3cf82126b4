// Logins of a server: a table in its master database with a salted
// password hash and the default database of each login.
#pragma once

#include <string>

namespace gxct {

enum class LoginAnswer { kAccepted, kRefused, kUnavailable };

// kUnavailable: no master database or no logins table (`error` says which).
LoginAnswer CheckLogin(const std::string& directory, const std::string& user, const std::string& password,
                       std::string& default_database, std::string& error);

}  // namespace gxct
