/*
 * Reads the NLS settings and switches international mode on or off. The mode is off when the first
 * setting is absent or 0, and also when the environment cannot be created; that failure is logged
 * and not returned to the caller.
 */
#include "nls_setup.h"

#include "engine_messages.h"
#include "engine_rows.h"
#include "gx/gds.h"
#include "gx/nls.h"
#include "gx/ptr.h"

namespace gx::engine {

void SetUpNLS() {
  unsigned long international = 0;
  GXGDSCurrentHierGetLong(nullptr, kNLSKey, kNLSSettingRows[0].name, &international, 0, 0, 0x201);
  if (!international) {
    GXSetInternational(false);
    return;
  }
  GXNLSSettings settings;
  GXGDSCurrentHierGetText(nullptr, kNLSKey, kNLSSettingRows[1].name, &settings.locale);
  GXGDSCurrentHierGetText(nullptr, kNLSKey, kNLSSettingRows[2].name, &settings.charset);
  GXGDSCurrentHierGetText(nullptr, kNLSKey, kNLSSettingRows[3].name, &settings.fileCharset);

  GXPtr<IGXNLSEnvironment> environment;
  HRESULT hr = GXCreateNLSEnvironment(settings, environment.put());
  if (hr != GX_OK || !environment) {
    EngineLog(MSG_NLS_FAILED, GX_SEV_ERROR, settings.locale, hr);
    GXSetInternational(false);
    return;
  }
  // The default environment is in place before the mode goes on, so code that sees the mode on
  // finds it set.
  GXSetDefaultNLSEnvironment(environment.get());
  GXSetInternational(true);
  EngineLog(MSG_NLS_ON, GX_SEV_INFO, settings.locale);
}

}  // namespace gx::engine
