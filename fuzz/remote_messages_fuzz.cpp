// Remote-request messages from a peer: a request message and a final reply
// read from the same bytes; an accepted request is answered as the
// receiving side answers it.
#include <cstdint>
#include <cstring>

#include "gx/iids.h"
#include "gx/ptr.h"
#include "gx/value.h"
#include "remote_messages.h"

using namespace gx::reqp;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto buffer = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
  if (!buffer || buffer->Alloc(size) != GX_OK) return 0;
  if (size) std::memcpy(buffer->GetAddress(), data, size);
  auto input = GXPtr<IGXValList>::Adopt(GXCreateValList());
  uint8_t header[kHeaderBytes];
  GUID classId;
  if (ReadRequest(buffer.get(), header, &classId, input.get()) == GX_OK) {
    GXPtr<IGXBuffer> reply;
    WriteReply(header, kStatusDone, input.get(), reply.put());
  }
  auto output = GXPtr<IGXValList>::Adopt(GXCreateValList());
  uint32_t status = 0;
  ReadReply(buffer.get(), &status, output.get());
  return 0;
}
