/*
 * Answers the unit binder's administration commands by turning big-endian buffers into calls on
 * the binder, and its state back into bytes. MakeBinderAdmin builds one command object from the
 * described rows of kBinderCommands and the handlers in kCommands, whose command numbers match.
 * The handlers keep no state: each acts on the binder it is given, taking its buffers from the
 * input list, and 530 and 540 share one record reader.
 */
#include "binderu_admin.h"

#include <new>

#include "gx/admin_codec.h"
#include "gx/admin_commands.h"
#include "gx/bigendian.h"
#include "unit_binder.h"

namespace gx::bindu {

namespace {

// Three u32 fields: type at 0, host at 4, port at 8.
constexpr size_t kRecordBytes = 12;

HRESULT Statistics(GXBinderU& binder, IGXValList* in, IGXValList*, IGXContext*) {
  return GXAdminEncodeStats(in, [&binder](uint16_t id, int32_t* value) -> HRESULT {
    switch (id) {
      case 10: *value = static_cast<int32_t>(binder.EngineCount()); return GX_OK;
      case 20: *value = static_cast<int32_t>(binder.BindCount()); return GX_OK;
      case 30: *value = static_cast<int32_t>(binder.ExecutorCount()); return GX_OK;
      default: return GXE_NOTAVAILABLE;
    }
  });
}

HRESULT Reload(GXBinderU& binder, IGXValList*, IGXValList*, IGXContext*) { return binder.FindPeers(); }

HRESULT List(GXBinderU& binder, IGXValList* in, IGXValList*, IGXContext*) {
  GXPtr<IGXBuffer> out;
  if (HRESULT hr = GXAdminGetBuffer(in, GXADMIN_OUTBUF, out.put()); hr != GX_OK) return hr;
  uint8_t* at = out->GetAddress();
  const size_t size = out->GetSize();
  // Six bytes hold the u16 length and the u32 count, so a smaller buffer could not take even an
  // empty list.
  if (!at || size < 6) return GXE_NOTAVAILABLE;
  uint32_t n = 0;
  binder.ForEachEngine([&](long type, uint32_t host, uint16_t port) {
    size_t offset = 6 + kRecordBytes * size_t{n};
    // n stays put once a record does not fit, so the engines after it are skipped too and the
    // count matches what was written.
    if (offset + kRecordBytes > size) return;
    be::put32(at + offset, static_cast<uint32_t>(type));
    be::put32(at + offset + 4, host);
    be::put32(at + offset + 8, port);
    ++n;
  });
  be::put16(at, static_cast<uint16_t>(4 + kRecordBytes * n));
  be::put32(at + 2, n);
  return GX_OK;
}

// The records of 530 and 540, each handed to `apply` in order.
template <class Apply>
HRESULT EachRecord(IGXValList* in, Apply apply) {
  GXPtr<IGXBuffer> buffer;
  if (HRESULT hr = GXAdminGetBuffer(in, GXADMIN_INBUF, buffer.put()); hr != GX_OK) return hr;
  const uint8_t* at = buffer->GetAddress();
  const size_t size = buffer->GetSize();
  if (!at || size < 4) return GXE_NOTAVAILABLE;
  const uint32_t n = be::get32(at);
  // Dividing keeps a huge count from overflowing: 8 bytes claiming 2 records give (8 - 4) / 12 =
  // 0, which is refused before any record is applied.
  if ((size - 4) / kRecordBytes < n) return GXE_NOTAVAILABLE;  // shorter than its count says
  for (uint32_t i = 0; i < n; ++i) {
    const uint8_t* r = at + 4 + kRecordBytes * i;
    // Handed over as type, port, host, unlike the order in the record; the port keeps its low 16
    // bits.
    apply(static_cast<long>(be::get32(r)), static_cast<uint16_t>(be::get32(r + 8)), be::get32(r + 4));
  }
  return GX_OK;
}

HRESULT Enable(GXBinderU& binder, IGXValList* in, IGXValList*, IGXContext*) {
  return EachRecord(in, [&](long type, uint16_t port, uint32_t host) { binder.EnablePeer(type, port, host); });
}

HRESULT Drop(GXBinderU& binder, IGXValList* in, IGXValList*, IGXContext*) {
  return EachRecord(in, [&](long type, uint16_t port, uint32_t host) { binder.DropPeer(true, type, port, host); });
}

constexpr GXCommandAdmin<GXBinderU>::Command kCommands[] = {
    // command          specific  pass on  handler
    {GXADMIN_CMD_STATS, false, false, &Statistics},
    {510, true, false, &Reload},
    {520, true, false, &List},
    {530, true, false, &Enable},
    {540, true, false, &Drop},
};

}  // namespace

GXAdmin* MakeBinderAdmin(GXBinderU* binder) {
  auto* admin = new (std::nothrow)
      GXCommandAdmin<GXBinderU>("Binder Unit Basic", "provides unit binder service", static_cast<IGXBinder*>(binder),
                                binder, {kBinderCommands, kCommands});
  if (admin) {
    admin->AddRel(IID_IGXBinderClient, IID_IGXBinder, 0, "for binder chaining (required)");
    admin->AddRel(IID_IGXModuleReqRemoteClient, IID_IGXModuleReqRemote, 0, "for accessing remote request managers");
  }
  return admin;
}

}  // namespace gx::bindu
