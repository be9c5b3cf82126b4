// Password file texts as the credentials module reads them, and the
// rewrite gxpasswd makes of them.
#include <cstdint>
#include <string_view>

#include "password_file.h"
#include "password_update.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  gx::auth::ParsedPasswords parsed = gx::auth::ParsePasswordText(text);
  if (parsed.users.size() + parsed.skipped.size() > size) __builtin_trap();
  for (const gx::auth::UserEntry& user : parsed.users)
    if (gx::auth::UserNameProblem(user.name)) __builtin_trap();
  const std::string rewritten = gx::auth::WithUserLine(text, "ada", "ada:$y$x:ADMIN\n");
  if (gx::auth::ParsePasswordText(rewritten).users.size() > parsed.users.size() + 1) __builtin_trap();
  return 0;
}
