// GXTemplateModuleAdmin: the template module's administration object.
//
//   flags  command  action
//   -      100      set the text values of kTemplateValues from "inbuf"
//   -      110      read them into "outbuf"
//   -      140      statistics: 10 files read from disk, 20 cache entries
//   2      510      empty the template cache
//   2      520      list the cache keys into "outbuf"
//   2      10       reload the settings (then the base class)
//
// The byte layouts of 100 and 110 carry texts: records of a 16-bit id, the
// type byte 10 and a zero-terminated text (100); the type byte and the text
// (110, behind a 16-bit total). Everything else goes to GXAdmin.
#pragma once

#include "gx/admin.h"

class GXTemplateModule;

class GXTemplateModuleAdmin final : public GXAdmin {
 public:
  GXTemplateModuleAdmin(GXTemplateModule* module, IGXContext* context);

  HRESULT ExecuteCmd(unsigned long command, unsigned long flags, IGXValList* in, IGXValList* out,
                     IGXContext* context) override;

 private:
  ~GXTemplateModuleAdmin() override = default;
  HRESULT SetValues(IGXValList* in, IGXContext* context);
  HRESULT GetValues(IGXValList* in, IGXContext* context);
  HRESULT GetStatistics(IGXValList* in);
  HRESULT ListCacheKeys(IGXValList* in);

  GXTemplateModule* m_module;  // valid while Owner() is set
};
