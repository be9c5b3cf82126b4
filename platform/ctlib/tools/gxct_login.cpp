// gxct-login: adds (or replaces) a login of a libgxct server directory.
//   gxct-login <server directory> <user> <password | -> <database>
// With "-" the password is read from the first line of standard input, so
// that it need not stand in the process list. The database is the login's
// default database.
#include <cstdio>
#include <iostream>
#include <string>

#include "gxct_test.h"

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: gxct-login <server directory> <user> <password | -> <database>\n"
                         "  (with -, the password is read from standard input)\n");
    return 2;
  }
  std::string password = argv[3];
  if (password == "-" && !std::getline(std::cin, password)) {
    std::fprintf(stderr, "gxct-login: no password on standard input\n");
    return 2;
  }
  if (!password.empty() && password.back() == '\r') password.pop_back();
  if (password.empty() || std::string(argv[2]).empty() || std::string(argv[4]).empty()) {
    std::fprintf(stderr, "gxct-login: the user, the password and the database must not be empty\n");
    return 2;
  }
  if (gxct_add_login(argv[1], argv[2], password.c_str(), argv[4]) != CS_SUCCEED) {
    std::fprintf(stderr, "gxct-login: %s: the login could not be added\n", argv[1]);
    return 1;
  }
  return 0;
}
