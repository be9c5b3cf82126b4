// gxpasswd: sets a user's password and rights in the administration server's
// password file.
//   gxpasswd [-f FILE] USER RIGHTS
// RIGHTS is ADMIN, DEPLOY, ADMIN,DEPLOY or "" (none). The password is read
// from the first line of standard input, without echo on a terminal. The
// file is the AUTH key's "PasswordFile" (tas.passwd beside gx.conf) unless
// -f names one.
#include <string.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "password_file.h"
#include "password_hash.h"
#include "password_update.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: gxpasswd [-f FILE] USER RIGHTS\n"
               "  RIGHTS: ADMIN, DEPLOY, ADMIN,DEPLOY or \"\" for none\n"
               "  the password is read from standard input\n");
  return 2;
}

// The first line of standard input, read a byte at a time so that nothing
// past it is buffered; false when it is longer than any password may be.
bool ReadPassword(std::string* password) {
  const bool terminal = ::isatty(STDIN_FILENO) == 1;
  termios saved{};
  if (terminal && ::tcgetattr(STDIN_FILENO, &saved) == 0) {
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    std::fputs("Password: ", stderr);
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
  }
  bool fits = true;
  char c;
  for (;;) {
    const ssize_t n = ::read(STDIN_FILENO, &c, 1);
    if (n <= 0 || c == '\n') break;
    if (password->size() > gx::auth::kMaxPasswordBytes) {
      fits = false;
      continue;
    }
    password->push_back(c);
  }
  c = 0;
  if (terminal) {
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    std::fputs("\n", stderr);
  }
  if (!password->empty() && password->back() == '\r') password->pop_back();
  return fits;
}

}  // namespace

int main(int argc, char** argv) {
  std::string path;
  int first = 1;
  if (argc > 1 && strcmp(argv[1], "-f") == 0) {
    if (argc < 3) return Usage();
    path = argv[2];
    first = 3;
  }
  if (argc - first != 2) return Usage();
  const std::string user = argv[first];
  gx::auth::Rights rights = 0;
  if (!gx::auth::ParseRights(argv[first + 1], &rights)) {
    std::fprintf(stderr, "gxpasswd: unknown right in \"%s\" (ADMIN, DEPLOY)\n", argv[first + 1]);
    return 2;
  }
  if (const char* problem = gx::auth::UserNameProblem(user)) {
    std::fprintf(stderr, "gxpasswd: %s\n", problem);
    return 2;
  }
  if (path.empty()) path = gx::auth::ConfiguredPasswordFilePath();
  std::string password;
  password.reserve(gx::auth::kMaxPasswordBytes + 2);  // no reallocation leaves a copy behind
  const bool fits = ReadPassword(&password);
  std::string problem;
  bool done = false;
  if (!fits)
    problem = "the password is longer than 1024 bytes";
  else
    done = gx::auth::SetUserPassword(path, user, password, rights, &problem);
  explicit_bzero(password.data(), password.size());
  if (!done) {
    std::fprintf(stderr, "gxpasswd: %s\n", problem.c_str());
    return 1;
  }
  std::printf("gxpasswd: %s set in %s\n", user.c_str(), path.c_str());
  return 0;
}
