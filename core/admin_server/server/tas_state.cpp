/*
 * Defines the shared g_tas and small helpers that copy its log directory, print start-up errors
 * and format addresses.
 */
#include "tas_state.h"

#include <arpa/inet.h>

#include <cstdio>

namespace gx::tas {

TasState g_tas;

std::string LogBaseDir() {
  std::lock_guard<std::mutex> hold(g_tas.settingsLock);
  return g_tas.settings.redirectLogBaseDir;
}

void Console(const char* text) {
  std::fputs("tas> ", stderr);
  std::fputs(text, stderr);
  std::fflush(stderr);
}

std::string DottedAddress(uint32_t address) {
  in_addr a{htonl(address)};
  char text[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &a, text, sizeof text);
  return text;
}

}  // namespace gx::tas
