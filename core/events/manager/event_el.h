// One registered event as the manager keeps it: the checked definition and
// what its triggers and its timer read from it, taken out once.
#pragma once

#include <atomic>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ae_time.h"
#include "app_event_obj.h"
#include "gx/ptr.h"
#include "gx/types.h"

namespace gx::ae2 {

// An action's entries (texts); an entry that is absent is empty and unset.
struct ActionDef {
  struct Text {
    bool set = false;
    std::string text;
  };
  Text newReq, servletReq, mailFile, mailTo, mailHost, sender;

  // A NewReq text taken apart once: what it names (after GUIDGX-, before
  // '?'), as a class id when it is a braced one, and its query pairs.
  std::string target;
  bool byId = false;
  GUID id{};
  bool hasQuery = false;
  std::string query;
  void SplitNewReq();
};

struct EventEl;
using EventRef = std::shared_ptr<EventEl>;
using TimerList = std::multimap<time_t, EventRef>;

struct EventEl {
  std::string name;
  GXPtr<GXAppEventObj> object;  // the definition; its Enable follows `enable`
  std::vector<ActionDef> actions;
  std::atomic<uint32_t> enable{0};
  uint32_t actionMode = 0;
  bool hasTime = false;
  GXAETime time;  // checked when hasTime
  std::atomic<bool> removed{false};  // left the table (replaced or deleted)

  // Guarded by the manager's timer-list mutex.
  bool listed = false;
  time_t next = 0;
  TimerList::iterator position;

  // The element for a checked definition (its Enable, ActionMode, Time and
  // the texts of each action). GXE_OUTOFMEMORY.
  static HRESULT FromObject(GXAppEventObj* object, EventRef* out);
};

// Event names name configuration keys: 1 to GXAE_NAME_STORED bytes, no '\',
// '/' or control character.
bool GXAEValidName(const char* name);
// The name as a log may show it: cut to 200 bytes, control characters as '?'.
std::string GXAEShownName(const char* name);

}  // namespace gx::ae2
