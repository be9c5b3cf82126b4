// The servers this library knows: a text file named by GXCT_CONFIG with
// lines "name = directory" and one "default = name" (else the first server).
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace gxct {

struct ServerConfig {
  std::map<std::string, std::string> servers;  // name -> directory
  std::string default_server;
};

constexpr size_t kConfigMaxBytes = 64 * 1024;
constexpr size_t kConfigMaxServers = 1000;
constexpr size_t kServerNameMax = 30;

// Parses the file's text; on failure `error` says which line and why.
bool ParseServerConfig(std::string_view text, ServerConfig& out, std::string& error);

// Reads GXCT_CONFIG and finds the server (an empty name: the default).
// Answers false with `error` for a missing file or an unknown server;
// `unknown` tells the second case.
bool ResolveServer(const std::string& name, std::string& resolved, std::string& directory,
                   bool& unknown, std::string& error);

}  // namespace gxct
