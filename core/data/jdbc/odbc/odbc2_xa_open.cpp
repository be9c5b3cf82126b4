/*
 * Splits an open string at its semicolons into data source name, user and password, and refuses
 * the whole string at the first part it cannot place.
 */
#include "odbc2_xa_open.h"

#include <cctype>

bool GXODBC2PgParseOpen(const std::string& info, std::string* dsn, std::string* user, std::string* password) {
  dsn->clear(), user->clear(), password->clear();
  size_t at = 0;
  while (at < info.size()) {
    size_t end = info.find(';', at);
    if (end == std::string::npos) end = info.size();
    const std::string part = info.substr(at, end - at);
    // Without another ';' end is the size, so at passes it and the loop stops. Doubled or trailing
    // semicolons give empty parts, which are skipped.
    at = end + 1;
    if (part.empty()) continue;
    const size_t eq = part.find('=');
    if (eq == std::string::npos) return false;
    std::string name = part.substr(0, eq);
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::string value = part.substr(eq + 1);
    if (value.size() > 255) return false;
    if (name == "DSN") *dsn = value;
    else if (name == "UID") *user = value;
    else if (name == "PWD") *password = value;
    else return false;
  }
  return !dsn->empty() && dsn->find_first_of("{}=") == std::string::npos;
}
