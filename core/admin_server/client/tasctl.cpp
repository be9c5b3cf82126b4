// tasctl: a command line for the administration server.
//   tasctl [-s host:port] [-u user] [-c CAFILE] COMMAND ...
// `tasctl help` lists the commands (tasctl_commands.cpp holds them).
#include <string.h>

#include <cstdio>
#include <string>

#include "gx/core_files.h"
#include "tas_client.h"
#include "tasctl_commands.h"

using gx::tas::client::Reply;
using gx::tas::client::TasClient;

namespace {

int Usage() {
  tasctl::PrintHelp(stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  GXKeepSecretsOutOfCoreFiles();  // encipher reads the installation key
  std::string server = "localhost:10817", user = "admin", caFile;
  int i = 1;
  for (; i + 1 < argc && argv[i][0] == '-'; i += 2) {
    if (strcmp(argv[i], "-s") == 0)
      server = argv[i + 1];
    else if (strcmp(argv[i], "-u") == 0)
      user = argv[i + 1];
    else if (strcmp(argv[i], "-c") == 0)
      caFile = argv[i + 1];
    else
      return Usage();
  }
  if (i >= argc) return Usage();
  const tasctl::Subcommand* subcommand = tasctl::FindSubcommand(argv[i]);
  if (!subcommand) return Usage();
  const tasctl::Args args(argv + i + 1, argv + argc);
  if (subcommand->local) return subcommand->local(args);

  uint32_t address = 0;
  uint16_t port = 10817;
  if (!gx::tas::client::ParseServer(server, &address, &port)) {
    std::fprintf(stderr, "tasctl: %s names no server\n", server.c_str());
    return 2;
  }
  tasctl::Call call;
  switch (subcommand->take(subcommand->name, args, &call)) {
    case tasctl::Taken::kOk: break;
    case tasctl::Taken::kUsage: return Usage();
    case tasctl::Taken::kFailed: return 1;
  }

  TasClient client;
  std::string problem;
  const std::string host = server.substr(0, server.rfind(':'));
  const HRESULT connected =
      caFile.empty() ? client.Connect(address, port) : client.ConnectTls(address, port, caFile, host, &problem);
  if (connected != GX_OK) {
    std::fprintf(stderr, "tasctl: cannot connect to %s (0x%lx)%s%s\n", server.c_str(),
                 static_cast<unsigned long>(connected), problem.empty() ? "" : ": ", problem.c_str());
    return 1;
  }
  std::string password = tasctl::Password();
  Reply reply;
  const HRESULT login = client.Login(user, password, &reply);
  explicit_bzero(password.data(), password.size());
  if (!subcommand->print || login != GX_OK) {
    tasctl::PrintReply(reply);
    return login == GX_OK ? 0 : 1;
  }
  const HRESULT hr = call.unkeyed ? client.CallUnkeyed(call.command, call.payload, &reply)
                                  : client.Call(call.command, call.payload, &reply);
  if (hr != GX_OK) {
    std::fprintf(stderr, "tasctl: no reply (0x%lx)\n", static_cast<unsigned long>(hr));
    return 1;
  }
  return subcommand->print(client, call, reply);
}
