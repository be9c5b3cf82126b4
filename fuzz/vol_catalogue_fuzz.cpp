// Volume catalogues as the restart files give them back at a start: a
// catalogue parses or is refused with VOL_BAD_CATALOGUE; either way the
// service is left usable (it reads only labels of the disks it names).
#include <cstdint>
#include <cstdlib>

#include "txkit/test.h"
#include "txkit/vol.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  encina_status_t status = vol_Init(nullptr, size ? data : nullptr, static_cast<unsigned>(size), nullptr);
  if (status != 0 && status != VOL_BAD_CATALOGUE) std::abort();
  vol_id_t* ids = nullptr;
  unsigned count = 0;
  if (status == 0) {
    if (vol_GetLogicalVolList(-1, &ids, &count) != 0) std::abort();
    for (unsigned i = 0; i < count; ++i) {
      vol_logicalInfo_t* info = nullptr;
      if (vol_GetLogicalVolInfo(ids[i], &info) != 0) std::abort();
      vol_Free(info);
    }
    vol_Free(ids);
  }
  txkit_test_forget_storage();
  return 0;
}
