// RepositLog: the cache's messages, written to an event log with the
// "gxreposit" texts. A copy is cheap; each entry keeps the one it was made with.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gx/eventlog.h"
#include "gx/msgdb.h"
#include "gx/ptr.h"

class RepositLog {
 public:
  RepositLog() = default;
  RepositLog(GXPtr<IGXEventLog> log, GXPtr<IGXMsgDB> messages)
      : m_log(std::move(log)), m_messages(std::move(messages)) {}

  void Expired(unsigned long count) const;
  void Hit() const;
  void Exists() const;
  void BadCriteria(size_t length) const;
  void FlushFailed(uint32_t host, uint32_t port, unsigned long code) const;
  void FlushDropped(size_t waiting) const;
  // Makes `held` refer to this log's objects, changing no count when it
  // already does: a thread that logs the hits of the same entries keeps its
  // copy, so that the objects' counts do not move between cores on every hit.
  void HoldIn(RepositLog& held) const {
    if (held.m_log.get() != m_log.get()) held.m_log = m_log;
    if (held.m_messages.get() != m_messages.get()) held.m_messages = m_messages;
  }

 private:
  GXPtr<IGXEventLog> m_log;
  GXPtr<IGXMsgDB> m_messages;
};
