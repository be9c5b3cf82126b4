// The AppLogics of the event manager's engine test (event_applogics.cpp).
#pragma once

#include "gx/types.h"

// EventMark: appends the input's "mark" and a line end to the file "marks"
// in the engine's working directory, after "sleep" milliseconds when given
// (and the input's "begun" before them); fails with the input's "fail" (hex)
// when given.
inline constexpr GUID CLSID_EventMarkAppLogic =
    GX_GUID(0x5A3E0061, 0x1111, 0x2222, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0x71);
inline constexpr char kEventMarkText[] = "{5A3E0061-1111-2222-3344-556677889971}";
// EventTrigger: triggers the event named by the input's "event"
// synchronously through the engine's event manager, then appends
// "triggered <event> <result in hex>" to "marks".
inline constexpr GUID CLSID_EventTriggerAppLogic =
    GX_GUID(0x5A3E0061, 0x1111, 0x2222, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0x72);
inline constexpr char kEventTriggerText[] = "{5A3E0061-1111-2222-3344-556677889972}";
// EventOps: one call of the engine's event manager or first-generation
// service, by its input (op, gen, name, newreq, sync, flags; op=raw sends a
// bare request of kind/subtype to host:port); the page says "result=<hex>".
// A "note" is appended to "marks" before the call.
inline constexpr GUID CLSID_EventOpsAppLogic =
    GX_GUID(0x5A3E0061, 0x1111, 0x2222, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0x73);
inline constexpr char kEventOpsText[] = "{5A3E0061-1111-2222-3344-556677889973}";
