// RepositLog: the cache's messages, written to an event log with the
// "gxreposit" texts. A copy is cheap; each entry keeps the one it was made with.
#pragma once

#include <cstddef>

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

 private:
  GXPtr<IGXEventLog> m_log;
  GXPtr<IGXMsgDB> m_messages;
};
