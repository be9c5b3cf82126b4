// tasctl's subcommands, one table: each one's name, arguments and purpose
// (what `tasctl help` prints), how its arguments become the server's
// command and payload, and how the reply is printed.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "tas_client.h"
#include "tasctl_modules.h"

namespace tasctl {

using Args = std::vector<std::string>;

// How a subcommand took its arguments.
enum class Taken {
  kOk,
  kUsage,   // they do not fit: the usage is printed, exit 2
  kFailed,  // a local file could not be read: said on stderr, exit 1
};

struct Subcommand {
  const char* name;
  const char* args;  // as help shows them
  const char* what;  // what it does, and the server's command
  // The command and payload from the arguments.
  Taken (*take)(const std::string& name, const Args& args, Call* call);
  // Prints the server's reply and gives the exit status. Null: the
  // login's own reply is the answer (login).
  int (*print)(gx::tas::client::TasClient& client, const Call& call, const gx::tas::client::Reply& reply);
  // Set for a subcommand that runs here without the server (help,
  // encipher); it gives the exit status.
  int (*local)(const Args& args) = nullptr;
};

// The subcommand of that name; null for none.
const Subcommand* FindSubcommand(const std::string& name);
// The usage line and every subcommand with its arguments and purpose.
void PrintHelp(std::FILE* to);
// A reply's status line, its text and its data in hex.
void PrintReply(const gx::tas::client::Reply& reply);
// The password from TASCTL_PASSWORD, else from a prompt without echo.
std::string Password();

}  // namespace tasctl
