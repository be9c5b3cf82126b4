/*
 * Builds the sample module as a library with the cfdll entry glue and code set, and exports a hook
 * that reads a module object's init and start counters.
 */
#include "sample_module.h"

const char* const SampleModule::kName = "cfdll";
GXCodeSet SampleModule::kCodes = GX_CFDLL_CODES;

inline constexpr GUID CLSID_SampleCfdll = GX_GUID(0x5A3E0002, 0x1111, 0x2222, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0x02);
using GXSampleCF = GXCfdllFactory<SampleModule>;
GX_MODULE_ENTRY_CFDLL(CLSID_SampleCfdll, GXSampleCF)

extern "C" GX_EXPORT void SampleModuleState(IGXModule* m, unsigned* initCount, unsigned* starts) {
  auto* s = static_cast<SampleModule*>(m);
  *initCount = s->m_initCount;
  *starts = s->m_starts;
}
