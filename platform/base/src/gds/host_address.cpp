// Host text to an IPv4 address in host order.
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <string>

#include "gx/engine_identity.h"

uint32_t GXHostStringToINET(const char* text) {
  if (!text || !*text) return 0;
  in_addr dotted{};
  if (inet_pton(AF_INET, text, &dotted) == 1) return ntohl(dotted.s_addr);
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(text, nullptr, &hints, &found) != 0 || !found) return 0;
  uint32_t address = ntohl(reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr);
  freeaddrinfo(found);
  return address;
}

std::string GXHostStringToABCD(const char* text) {
  const uint32_t address = GXHostStringToINET(text);
  if (address == 0) return "";
  return std::to_string(address >> 24) + "." + std::to_string((address >> 16) & 0xFF) + "." +
         std::to_string((address >> 8) & 0xFF) + "." + std::to_string(address & 0xFF);
}
