// Session ids: 16 bytes of getrandom(2) as 32 lower-case hex digits, and
// the ids this engine issued to callers, which alone a caller may hand back
// to have a session made under them: each once, within its life.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "gx/clock.h"
#include "gx/types.h"

constexpr size_t GXSESSION_ISSUED_MAX = 65536;  // ids kept; the oldest goes first

// 32 hex digits and a terminator into out (at least 33 bytes): 0, or
// GXE_NOTAVAILABLE when the system has no random bytes to give.
HRESULT GXMakeSessionId(char* out);

// 1 to 99 characters of [0-9A-Za-z._-]: the only ids that reach the tree.
bool GXSessionIdFits(const char* id);

class GXIssuedIds {
 public:
  explicit GXIssuedIds(std::shared_ptr<GXClock> clock = GXSteadyClock()) : m_clock(std::move(clock)) {}
  void SetClock(std::shared_ptr<GXClock> clock);
  void Issue(const std::string& id);
  // True once for an id issued less than lifeSeconds ago; it is forgotten then.
  bool Take(const std::string& id, uint32_t lifeSeconds);
  size_t Size();

 private:
  struct Entry {
    uint64_t issuedMs;
    std::list<std::string>::iterator age;
  };
  std::mutex m_mutex;
  std::shared_ptr<GXClock> m_clock;
  std::unordered_map<std::string, Entry> m_ids;
  std::list<std::string> m_order;  // oldest first
};
