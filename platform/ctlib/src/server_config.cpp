/*
 * Finds the directory of a server through the text file that GXCT_CONFIG names. ResolveServer
 * reads the file afresh at each call, has ParseServerConfig turn it into a map and looks the name
 * up there, so an edited file counts from the next call on.
 */
#include "server_config.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace gxct {
namespace {

// A carriage return counts as a blank, so files with CRLF line ends parse alike.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

bool ValidServerName(std::string_view s) {
  if (s.empty() || s.size() > kServerNameMax) return false;
  for (char c : s) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
              c == '-' || c == '.';
    if (!ok) return false;
  }
  return true;
}

}  // namespace

bool ParseServerConfig(std::string_view text, ServerConfig& out, std::string& error) {
  out = ServerConfig{};
  if (text.size() > kConfigMaxBytes) {
    error = "configuration is larger than 64 KiB";
    return false;
  }
  std::string first;
  size_t line_no = 0;
  while (!text.empty()) {
    size_t eol = text.find('\n');
    std::string_view line = Trim(text.substr(0, eol));
    text = eol == std::string_view::npos ? std::string_view{} : text.substr(eol + 1);
    ++line_no;
    if (line.empty() || line.front() == '#') continue;
    // Only the first "=" divides the line, so a directory may contain one itself.
    size_t eq = line.find('=');
    if (eq == std::string_view::npos) {
      error = "line " + std::to_string(line_no) + ": expected name = directory";
      return false;
    }
    std::string_view key = Trim(line.substr(0, eq));
    std::string_view value = Trim(line.substr(eq + 1));
    if (!ValidServerName(key) || value.empty()) {
      error = "line " + std::to_string(line_no) + ": bad server name or empty value";
      return false;
    }
    // This makes "default" unusable as a server name. Whether the chosen server is listed shows
    // only at the lookup in ResolveServer.
    if (key == "default") {
      if (!ValidServerName(value)) {
        error = "line " + std::to_string(line_no) + ": bad default server name";
        return false;
      }
      out.default_server = value;
      continue;
    }
    if (out.servers.size() == kConfigMaxServers) {
      error = "more than 1000 servers";
      return false;
    }
    // Kept apart because the map sorts by name and loses the order of the file.
    if (first.empty()) first = key;
    out.servers[std::string(key)] = std::string(value);
  }
  if (out.default_server.empty()) out.default_server = first;
  return true;
}

bool ResolveServer(const std::string& name, std::string& resolved, std::string& directory,
                   bool& unknown, std::string& error) {
  unknown = false;
  const char* path = std::getenv("GXCT_CONFIG");
  if (!path || !*path) {
    error = "GXCT_CONFIG names no server configuration file";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = std::string("cannot read the server configuration ") + path;
    return false;
  }
  // One byte above the limit, so that a larger file still fails the size check in
  // ParseServerConfig instead of being cut to a length that passes.
  std::string text(kConfigMaxBytes + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<size_t>(in.gcount()));
  ServerConfig config;
  if (!ParseServerConfig(text, config, error)) {
    error = std::string(path) + ": " + error;
    return false;
  }
  resolved = name.empty() ? config.default_server : name;
  auto it = config.servers.find(resolved);
  // An empty configuration ends here too: `resolved` is then empty, and ValidServerName lets no
  // empty key into the map.
  if (it == config.servers.end()) {
    unknown = true;
    error = "Server name not found in configuration: " + (resolved.empty() ? "(no default)" : resolved);
    return false;
  }
  directory = it->second;
  return true;
}

}  // namespace gxct
