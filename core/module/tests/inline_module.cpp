#include "sample_module.h"

const char* const SampleModule::kName = "inline";
GXCodeSet SampleModule::kCodes = GX_PLAIN_CODES;

inline constexpr GUID CLSID_SampleInline = GX_GUID(0x5A3E0001, 0x1111, 0x2222, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0x01);
using GXCFSampleModule = GXInlineFactory<SampleModule>;
GX_MODULE_ENTRY_INLINE(CLSID_SampleInline, GXCFSampleModule)

// Test hook: the init count and the number of real starts of a module object.
extern "C" GX_EXPORT void SampleModuleState(IGXModule* m, unsigned* initCount, unsigned* starts) {
  auto* s = static_cast<SampleModule*>(m);
  *initCount = s->m_initCount;
  *starts = s->m_starts;
}
