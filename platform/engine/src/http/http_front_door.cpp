/*
 * Opens the listening socket, builds the event loops around it and takes them down again. The
 * loops share one group, through which the accepting loop hands clients to the others. Starting
 * either succeeds as a whole or undoes what it did, and stopping acts only after a successful
 * start, so a second stop does nothing.
 */
#include "http/http_front_door.h"

#include <unistd.h>

#include <string>

#include "engine_messages.h"
#include "http/http_listener.h"

namespace gx::engine {

HttpFrontDoor::HttpFrontDoor(HttpSettings settings, GXPtr<IGXContext> context)
    : m_settings(std::move(settings)), m_context(std::move(context)) {}

HttpFrontDoor::~HttpFrontDoor() { Stop(); }

bool HttpFrontDoor::Start() {
  std::string error;
  m_listener = OpenListener(m_settings.address, static_cast<uint16_t>(m_settings.port), &m_port, &error);
  if (m_listener >= 0) {
    const uint32_t count = m_settings.eventLoops == 0 ? DefaultHttpEventLoops() : m_settings.eventLoops;
    for (uint32_t i = 0; i < count; ++i)
      m_loops.push_back(std::make_unique<HttpLoop>(m_settings, m_context, m_group, i == 0 ? m_listener : -1));
    // The list is filled before any thread runs, since the accepting loop reads it without a lock.
    for (const auto& loop : m_loops) m_group.loops.push_back(loop.get());
    // The others first: the accepting loop hands clients to them at once.
    for (size_t i = m_loops.size(); i-- > 0 && error.empty();) m_loops[i]->Start(&error);
  }
  if (!error.empty()) {
    EngineLog(MSG_HTTP_LISTEN_FAILED, GX_SEV_ERROR, m_settings.address, m_settings.port, error);
    // A loop whose thread never began returns from Stop at once, so all can be asked.
    for (const auto& loop : m_loops) loop->Stop();
    m_group.loops.clear();
    m_loops.clear();
    if (m_listener >= 0) close(m_listener);
    m_listener = -1;
    return false;
  }
  m_running = true;
  EngineLog(MSG_HTTP_LISTENING, GX_SEV_INFO, m_settings.address, m_port);
  return true;
}

void HttpFrontDoor::Stop() {
  if (!m_running) return;
  m_running = false;
  // The accepting loop first: once it is gone no client is handed on.
  for (const auto& loop : m_loops) loop->Stop();
  m_group.loops.clear();
  m_loops.clear();
  close(m_listener);
  m_listener = -1;
  EngineLog(MSG_HTTP_STOPPED, GX_SEV_INFO, m_settings.address, m_port);
}

}  // namespace gx::engine
