/*
 * Checks the engine's own key in two steps, first its ID, then a JAVA subkey, whose mere presence
 * is enough. Without an engine key the answer is false.
 */
#include "java_engine.h"

#include "gx/binderu.h"
#include "gx/gds.h"
#include "gx/ptr.h"
#include "java_classes.h"

namespace gx::engine {

bool EngineRunsJava() {
  auto engine = GXPtr<IGXGDSKey>::Adopt(GXGDSCurrentEngine(nullptr));
  if (!engine) return false;
  unsigned long id = 0;
  if (GXGDSGetKeyValueLong(engine.get(), "ID", &id) == GX_OK && id == static_cast<unsigned long>(GXBINDU_TYPE_JAVA))
    return true;
  IGXGDSKey* own = nullptr;
  if (engine->GetSubKey(kJavaSettingsKey, &own) != GX_OK || !own) return false;
  own->Release();
  return true;
}

}  // namespace gx::engine
