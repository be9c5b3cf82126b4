/*
 * Looks a switch up in two places, the engine's key first: a non-zero value there overrides the
 * instance's, but a 0 there cannot turn off what the instance turns on.
 */
#include "dsync_debug.h"

#include "gx/gds.h"
#include "gx/ptr.h"

uint32_t getDSDebugDWflag(IGXContext* context, const char* valueName) {
  if (!valueName) return 0;
  unsigned long value = 0;
  if (auto engine = GXPtr<IGXGDSKey>::Adopt(GXGDSCurrentEngine(context)))
    if (GXGDSGetKeyValueLong(engine.get(), valueName, &value) == GX_OK && value != 0)
      return static_cast<uint32_t>(value);
  value = 0;
  if (auto instance = GXPtr<IGXGDSKey>::Adopt(GXGDSCurrent(context))) {
    GXPtr<IGXGDSKey> eng;
    if (instance->GetSubKey("ENG", eng.put()) == GX_OK && eng && GXGDSGetKeyValueLong(eng.get(), valueName, &value) == GX_OK)
      return static_cast<uint32_t>(value);
  }
  return 0;
}
