#include "gx/core_files.h"

#include <sys/prctl.h>
#include <sys/resource.h>

#include <cstdlib>
#include <cstring>

bool GXKeepSecretsOutOfCoreFiles() {
  const char* asked = std::getenv(GX_CORE_FILES_ENV);
  if (asked && std::strcmp(asked, "1") == 0) return false;
  // The soft limit is what a crash's core file is held to; the hard limit
  // stays as it was.
  rlimit core{};
  bool done = getrlimit(RLIMIT_CORE, &core) == 0;
  if (done) {
    core.rlim_cur = 0;
    done = setrlimit(RLIMIT_CORE, &core) == 0;
  }
  return prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0 && done;
}
