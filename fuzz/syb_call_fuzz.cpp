// Statement texts the Sybase driver rewrites: markers made "?" and "@Pn",
// call escapes split into a procedure and its arguments. A text without
// markers stays as it was; the splitter never files more than 254 markers.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "gx/value.h"
#include "syb_call_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (bool procedure : {false, true}) {
    std::string rewritten = text;
    IGXValList* markers = nullptr;
    if ((procedure ? ResolveSYBProcParams : ResolveSYBParams)(&rewritten, &markers) != 0) std::abort();
    if (!markers && rewritten != text) std::abort();
    if (markers) markers->Release();
  }
  for (bool forExec : {false, true}) {
    std::string call = text, ret;
    IGXValList *markers = nullptr, *literals = nullptr;
    uint16_t positions[GX_SYB_MAX_MARKERS + 1] = {};
    ResolveSYBCallableStatement(&call, &markers, &literals, forExec, positions, &ret);
    if (markers && markers->GetCount() > GX_SYB_MAX_MARKERS) std::abort();
    if (markers) markers->Release();
    if (literals) literals->Release();
  }
  return 0;
}
