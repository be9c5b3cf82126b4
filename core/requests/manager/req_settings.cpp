// The "REQ" settings table and what each kind of manager does with it.
#include "req_settings.h"

#include <cstdio>
#include <cstring>
#include <limits>

#include "gx/engine_identity.h"
#include "gx/reqmgr.h"

namespace {

// Ties one manager's values to the shared settings rows: the manager's name decides whether an
// extra key path is given or a hook overwrites the three limits after loading.
std::string XAKeyPath() {
  char path[64];
  std::snprintf(path, sizeof path, "ENG\\%u\\REQ\\%s", GXGetThisEngineNumber() & 0xFFFFu, GX_XAREQMGR);
  return path;
}

bool Named(const char* name, const char* kind) { return name && std::strcmp(name, kind) == 0; }

}  // namespace

GXAdminSettings GXMakeReqSettings(const char* name, GXReqSettings& values) {
  GXAdminSettings::Options options;
  if (Named(name, GX_XAREQMGR)) options.specialPath = XAKeyPath();
  if (Named(name, GX_UNBOUNDEDREQMGR)) {
    // The hook keeps a reference, so values must outlive the returned table.
    options.afterLoad = [&values] {
      values.threadMin.store(0);
      values.stepMax.store(200);
      values.threadMax.store(GXREQ_UNBOUNDED_THREADMAX);
    };
  }
  // Pointers pair with rows by position, ThreadMax first.
  return GXAdminSettings(kReqSettings,
                         {&values.threadMax, &values.threadMin, &values.stepMax, &values.keepDuplicateFormValues},
                         std::move(options));
}
