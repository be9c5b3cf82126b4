/*
 * Turns an IPv4 address and port into text, and builds a ConnEnvironment for a process without an
 * engine, reading the key before it makes the context.
 */
#include "conn_environment.h"

#include "gx/context_functions.h"
#include "gx/eventmgr.h"
#include "install_key.h"

namespace gx::conn {

std::string PeerName(uint32_t address, uint16_t port) {
  return std::to_string(address >> 24) + "." + std::to_string((address >> 16) & 0xFF) + "." +
         std::to_string((address >> 8) & 0xFF) + "." + std::to_string(address & 0xFF) + ":" +
         std::to_string(port);
}

std::shared_ptr<ConnEnvironment> MakeStandaloneEnvironment(const std::string& keyFile, std::string* problem) {
  auto env = std::make_shared<ConnEnvironment>();
  // An empty keyFile is no failure: the key stays empty and *problem is left alone.
  if (!keyFile.empty() && LoadInstallKey(keyFile, &env->key, problem) != GX_OK) return nullptr;
  auto context = GXPtr<IGXContext>::Adopt(GXCreateContext());
  GXPtr<IGXEventMgr> events;
  GXCreateEventMgr(events.put());
  if (context) context->SetObject("IID_IGXEventMgr", 0, 0, 0, events.get(), 0, 0, 0);
  env->SetContext(context);
  return env;
}

}  // namespace gx::conn
