// The client library's alias file (GXOCI_CONFIG) and logon texts.
#include <cstdint>
#include <map>
#include <string>

#include "alias_config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::map<std::string, std::string> aliases;
  std::string error;
  // The outcome is ignored, since arbitrary bytes may well be refused; the run only has to return.
  gxoci::parse_alias_config(text, "/base", aliases, error);
  gxoci::LogonParts parts;
  gxoci::split_logon(text.c_str(), -1, nullptr, -1, nullptr, -1, parts);
  // Explicit lengths keep bytes after an embedded NUL in range; the second text is the first half
  // of the same bytes, 4 of 9 for example.
  gxoci::split_logon(text.data(), static_cast<int32_t>(size), text.data(), static_cast<int32_t>(size / 2), nullptr, 0,
                     parts);
  return 0;
}
