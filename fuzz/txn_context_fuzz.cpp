// The transaction service context read from a marshalled call: any bytes
// are read or refused (GXE_NOTAVAILABLE) without reading past the stream or
// allocating more than it holds; a context read is written back and read
// again to the same bytes. The same bytes go to the kit's reader of the
// messages between kits: read or refused, and a message read is written
// back to the same bytes. The kit is linked in; the manager's table of kit
// calls points at it.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "gx/ptr.h"
#include "comm_message.h"
#include "kit_calls.h"
#include "txkit/test.h"
#include "txn_service_ctx.h"

unsigned txnmgr_traceMask = 0xFFFFFFFFu;  // every trace line formatted
void GXTxnTraceLine(const char*, ...) {}
void GXTxnWarn(const char*, ...) {}

const GXKitCalls& GXKit() {
  static const GXKitCalls table = [] {
    GXKitCalls t;
#define GX_KIT_BIND(name) t.name = &::name;
    GX_KIT_CALLS(GX_KIT_BIND)
#undef GX_KIT_BIND
    return t;
  }();
  return table;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);  // exactly the input: reading past it is caught
  txkit::CommMessage m;
  if (txkit::ParseCommMessage(bytes.data(), bytes.size(), &m) &&
      txkit::FormatCommMessage(m.kind, m.value, m.gtrid) != std::string(bytes.begin(), bytes.end()))
    std::abort();
  auto ctx = GXPtr<GXTxnServiceCtx>::Adopt(new GXTxnServiceCtx());
  auto in = GXPtr<GXBufferInputStream>::Adopt(new GXBufferInputStream(bytes.data(), bytes.size()));
  const HRESULT hr = ctx->Unserialize(in.get());
  if (hr != GX_OK && hr != GXE_NOTAVAILABLE) std::abort();
  if (hr == GX_OK) {
    auto out = GXPtr<GXBufferOutputStream>::Adopt(new GXBufferOutputStream());
    if (ctx->Serialize(out.get()) != GX_OK) std::abort();
    auto again = GXPtr<GXTxnServiceCtx>::Adopt(new GXTxnServiceCtx());
    auto in2 = GXPtr<GXBufferInputStream>::Adopt(new GXBufferInputStream(out->bytes.data(), out->bytes.size()));
    if (again->Unserialize(in2.get()) != GX_OK) std::abort();
    auto out2 = GXPtr<GXBufferOutputStream>::Adopt(new GXBufferOutputStream());
    if (again->Serialize(out2.get()) != GX_OK || out2->bytes != out->bytes) std::abort();
  }
  return 0;
}
