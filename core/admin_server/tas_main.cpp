// tas: the administration server of one host.
//   tas [-cset <instance>]...
#include <unistd.h>

#include <cstdio>

#include "gx/core_files.h"
#include "tas_startup.h"

int main(int argc, char** argv) {
  GXKeepSecretsOutOfCoreFiles();
  gx::tas::ServiceStart(argc, argv);
  std::fflush(nullptr);
  // Connection threads may still be blocked on the request lock that the
  // shutdown keeps: the process ends without running static destructors.
  _exit(0);
}
