#include "java_engine.h"

#include "gx/binderu.h"
#include "gx/gds.h"
#include "gx/ptr.h"
#include "java_classes.h"

namespace gx::engine {

bool EngineRunsJava() {
  if (auto engine = GXPtr<IGXGDSKey>::Adopt(GXGDSCurrentEngine(nullptr))) {
    unsigned long id = 0;
    if (GXGDSGetKeyValueLong(engine.get(), "ID", &id) == GX_OK && id == static_cast<unsigned long>(GXBINDU_TYPE_JAVA))
      return true;
  }
  return static_cast<bool>(GXPtr<IGXGDSKey>::Adopt(GXGDSCurrentHierKey(nullptr, kJavaSettingsKey)));
}

}  // namespace gx::engine
