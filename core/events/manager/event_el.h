// One registered event as the manager keeps it: the checked definition and
// what its triggers and its timer read from it, taken out once.
#pragma once

#include <atomic>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ae_actions.h"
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

  // The NewReq text taken apart once.
  gx::ae::RequestText request;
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

using gx::ae::GXAEShownName;
using gx::ae::GXAEValidName;

}  // namespace gx::ae2
