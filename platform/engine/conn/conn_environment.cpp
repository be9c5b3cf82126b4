#include "conn_environment.h"

namespace gx::conn {

void ConnEnvironment::Log(unsigned long id, long severity, const char* text, long number) const {
  GXLogMsgEL(log.get(), messages.get(), id, static_cast<unsigned long>(severity), 0, GX_MSGARG_STRING, text,
             GX_MSGARG_NUMBER, number, GX_MSGARG_END);
}

void ConnEnvironment::Log(unsigned long id, long severity, const char* text, const char* text2) const {
  GXLogMsgEL(log.get(), messages.get(), id, static_cast<unsigned long>(severity), 0, GX_MSGARG_STRING, text,
             GX_MSGARG_STRING, text2, GX_MSGARG_END);
}

void ConnEnvironment::Log(unsigned long id, long severity, long number, const char* text) const {
  GXLogMsgEL(log.get(), messages.get(), id, static_cast<unsigned long>(severity), 0, GX_MSGARG_NUMBER, number,
             GX_MSGARG_STRING, text, GX_MSGARG_END);
}

std::string PeerName(uint32_t address, uint16_t port) {
  return std::to_string(address >> 24) + "." + std::to_string((address >> 16) & 0xFF) + "." +
         std::to_string((address >> 8) & 0xFF) + "." + std::to_string(address & 0xFF) + ":" +
         std::to_string(port);
}

}  // namespace gx::conn
