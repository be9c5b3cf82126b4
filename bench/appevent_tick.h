// What the event benchmarks share: the no-op AppLogic's class id and the
// event "tick" whose one action is a request to it.
#pragma once

#include <string>

#include "appevent_mgr.h"
#include "gx/value.h"

inline constexpr char kNoOpId[] = "{7E5A00FF-0000-4000-8000-0000000000FF}";
inline constexpr GUID kNoOp = GX_GUID(0x7E5A00FF, 0, 0x4000, 0x80, 0, 0, 0, 0, 0, 0, 0xFF);

// Registers "tick", enabled, with one NewReq action to the no-op AppLogic.
inline bool RegisterTick(gx::ae2::GXAppEventMgr* manager) {
  GXPtr<IGXAppEventObj> event;
  GXPtr<IGXValList> attributes;
  if (!manager || manager->CreateEvent("tick", event.put()) != GX_OK || !event ||
      event->GetAttributes(attributes.put()) != GX_OK || !attributes)
    return false;
  GXSetValListInt(attributes.get(), "Enable", 1);
  auto action = GXPtr<IGXValList>::Adopt(GXCreateValList());
  GXSetValListString(action.get(), "NewReq", (std::string("GUIDGX-") + kNoOpId).c_str());
  event->AddAction(action.get());
  return manager->RegisterEvent(event.get()) == GX_OK;
}
