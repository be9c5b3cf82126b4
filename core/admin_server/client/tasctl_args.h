// The words tasctl reads from its command line: numbers, instances, hex.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tas_client.h"

namespace tasctl {

// A decimal number up to `limit`; false for anything else.
inline bool Number(const std::string& text, unsigned long limit, unsigned long* out) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 10) return false;
  *out = std::strtoul(text.c_str(), nullptr, 10);
  return *out <= limit;
}

inline bool Short(const std::string& text, uint16_t* out) {
  unsigned long value = 0;
  if (!Number(text, 0xFFFF, &value)) return false;
  *out = static_cast<uint16_t>(value);
  return true;
}

// HOST:PORT of an instance's main engine.
inline bool Instance(const std::string& text, gx::tas::client::InstanceId* id) {
  uint32_t address = 0;
  uint16_t port = 0;
  if (!gx::tas::client::ParseServer(text, &address, &port) || text.find(':') == std::string::npos) return false;
  id->address = address;
  id->port = port;
  return true;
}

// Pairs of hex digits.
inline bool Hex(const std::string& text, std::vector<uint8_t>* out) {
  if (text.size() % 2) return false;
  for (size_t i = 0; i < text.size(); i += 2) {
    char pair[3] = {text[i], text[i + 1], 0};
    char* end = nullptr;
    const unsigned long byte = std::strtoul(pair, &end, 16);
    if (*end) return false;
    out->push_back(static_cast<uint8_t>(byte));
  }
  return true;
}

}  // namespace tasctl
