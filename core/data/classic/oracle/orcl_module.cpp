/*
 * Runs opinit behind a process-wide once_flag, however many modules start.
 */
#include "orcl_module.h"

#include <mutex>

#include "oci7.h"

namespace {
std::once_flag g_opinit;
}  // namespace

void GXDSORCLModule::StartClient() {
  std::call_once(g_opinit, [] { opinit(1); });
}
