// The front ends' own administration buffers from a sender: the driver ids
// of command 520, the texts of command 550 read one after another, and the
// listings written into an outbuf whose size the input's first byte chooses.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "front_kit/front_admin.h"
#include "gx/admin.h"
#include "gx/admin_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  auto in = GXPtr<IGXValList>::Adopt(GXCreateValList());
  auto inbuf = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
  auto outbuf = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
  inbuf->Alloc(static_cast<unsigned long>(size - 1));
  if (size > 1) std::memcpy(inbuf->GetAddress(), data + 1, size - 1);
  outbuf->Alloc(data[0]);
  GXAdminSetBuffer(in.get(), GXADMIN_INBUF, inbuf.get());
  GXAdminSetBuffer(in.get(), GXADMIN_OUTBUF, outbuf.get());

  size_t loads = 0;
  GXFrontLoadDrivers(in.get(), [&](uint16_t id, bool* loaded) {
    ++loads;
    *loaded = id % 5 != 0;
    return id % 7 ? GX_OK : GXE_NOTAVAILABLE;
  });
  if (loads > (size - 1) / 2) std::abort();  // never more ids than the buffer holds

  gx::be::Reader reader(data + 1, size - 1);
  std::string text;
  std::vector<GXLoadedDriver> loaded;
  while (GXFrontReadText(&reader, &text)) {
    if (text.find('\0') != std::string::npos) std::abort();
    loaded.push_back({loaded.size(), text});
  }
  GXFrontListLoaded(in.get(), loaded);
  return 0;
}
