// Trace specifications as an administrator or the configuration gives them:
// parsed and applied to a registered module. A text that parses applies;
// one that does not changes no mask word.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "txkit/trace.h"

namespace {
const trace_component_t kComponents[] = {{"init", 0x00010000}, {"verbs", 0x00800000}, {"all", 0x00FF0000}};
unsigned g_mask = 0;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool registered =
      trace_RegisterModuleWithNamesAndVersion("fuzz", "txnmgr", &g_mask, nullptr, kComponents, 3, "1") == 0;
  if (!registered) std::abort();
  const std::string spec(reinterpret_cast<const char*>(data), size);
  const unsigned before = g_mask;
  encina_status_t status = trace_AddTraceSpecification(spec.c_str());
  if (status != 0 && g_mask != before) std::abort();
  return 0;
}
