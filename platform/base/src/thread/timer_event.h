// Making the handles of CreateTimer and CreateAlarm.
#pragma once

#include <memory>

#include "gx/eventmgr.h"
#include "timer_scheduler.h"

// Arms a timer on `scheduler` (GXTimerScheduler::Add) and gives its handle
// with one reference. GXE_OUTOFMEMORY; GXE_NOTAVAILABLE when the scheduler
// has stopped.
HRESULT GXCreateTimerEvent(const std::shared_ptr<GXTimerScheduler>& scheduler, uint64_t delayMs,
                           uint64_t periodMs, IGXEventTimerCallback* callback, IGXEventTimer** out,
                           uint64_t notBeforeWallMs = 0);
