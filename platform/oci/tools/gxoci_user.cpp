// gxoci-user: adds (or replaces) a user of a libgxoci database file.
//   gxoci-user <database file> <user> [<password> | -]
// Without a password, or with "-", the password is read from the first line
// of standard input, so that it need not stand in the process list.
#include <cstdio>
#include <iostream>
#include <string>

#include "gxoci_test.h"

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) {
    std::fprintf(stderr, "usage: gxoci-user <database file> <user> [<password> | -]\n"
                         "  (without a password, or with -, it is read from standard input)\n");
    return 2;
  }
  std::string password;
  if (argc == 4 && std::string(argv[3]) != "-") {
    password = argv[3];
  } else if (!std::getline(std::cin, password)) {
    std::fprintf(stderr, "gxoci-user: no password on standard input\n");
    return 2;
  }
  if (!password.empty() && password.back() == '\r') password.pop_back();
  if (password.empty()) {
    std::fprintf(stderr, "gxoci-user: the password is empty\n");
    return 2;
  }
  const int rc = gxoci_test::add_user(argv[1], argv[2], password);
  if (rc != 0) {
    std::fprintf(stderr, "gxoci-user: %s: the user could not be added (SQLite code %d)\n", argv[1], rc);
    return 1;
  }
  return 0;
}
