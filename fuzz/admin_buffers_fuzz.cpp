// Administration buffers from a sender: the inbuf of the set, get and
// statistics commands in their number and text forms, read against an
// outbuf whose size the input's first byte chooses.
#include <cstdint>
#include <cstring>

#include "gx/admin.h"
#include "gx/admin_codec.h"
#include "gx/ptr.h"
#include "gx/value.h"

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
  auto answer = [](uint16_t id, int32_t* value) -> HRESULT { return *value = id, id % 7 ? GX_OK : GXE_NOTAVAILABLE; };
  uint8_t flag = 0;
  GXAdminDecodeSet(in.get(), &flag, [](uint16_t, int32_t) { return GX_OK; });
  GXAdminEncodeGet(in.get(), &flag, answer);
  GXAdminEncodeStats(in.get(), answer);
  GXAdminDecodeSetText(in.get(), &flag, [](uint16_t, const std::string&) { return GX_OK; });
  GXAdminEncodeGetText(in.get(), &flag, [](uint16_t id, std::string* text) -> HRESULT {
    text->assign(id % 40, 'p');
    return GX_OK;
  });
  return 0;
}
