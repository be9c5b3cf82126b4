// Administration requests as the administration server's frame takes them:
// the first byte picks a command of the index, the second whether the
// client is a key-proven peer (every right), the rest is the message (its
// header and payload). Every reply is checked to hold a whole status prefix.
#include <cstdint>
#include <cstring>
#include <vector>

#include "gx/admin_wire.h"
#include "gx/conn.h"
#include "gx/value.h"
#include "request_frame.h"

namespace {

struct ReplyConn final : IGXConn {
  HRESULT QueryInterface(const GUID&, void**) override { return GXE_NOINTERFACE; }
  unsigned long AddRef() override { return 2; }
  unsigned long Release() override { return 1; }
  HRESULT Close() override { return GX_OK; }
  HRESULT Send(unsigned long, unsigned long, unsigned long, const uint8_t* data, unsigned long length,
               unsigned long) override {
    uint8_t status = 0;
    char text[256];
    if (GXCheckOutPrefix(data, length, &status, text, sizeof text) == 0) __builtin_trap();
    ++replies;
    return GX_OK;
  }
  HRESULT SendBuffer(unsigned long, unsigned long, unsigned long, IGXBuffer*, unsigned long) override {
    return GXE_NOTAVAILABLE;
  }
  HRESULT SendBufferRequest(unsigned long, IGXBuffer*, IGXEvent**) override { return GXE_NOTAVAILABLE; }
  HRESULT SendBufferRequestCallback(unsigned long, IGXBuffer*, IGXConnCallback*, unsigned long) override {
    return GXE_NOTAVAILABLE;
  }
  HRESULT GetNextBuffer(IGXEvent*, unsigned long, IGXBuffer**, unsigned long*) override { return GXE_NOTAVAILABLE; }
  HRESULT RecvBuffer(unsigned long*, unsigned long*, unsigned long*, IGXBuffer**) override { return GXE_NOTAVAILABLE; }
  HRESULT CreateStream(unsigned long, unsigned long, IGXStream**) override { return GXE_NOTAVAILABLE; }
  HRESULT SendBufferWithEvent(unsigned long, unsigned long, unsigned long, unsigned long, IGXBuffer*,
                              IGXEvent**) override {
    return GXE_NOTAVAILABLE;
  }
  HRESULT ConnBreakDetection(unsigned long) override { return GX_OK; }
  int replies = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const auto& index = gx::tas::CommandIndex();
  const uint16_t command = index[data[0] % index.size()].number;
  gx::tas::ClientState client;
  client.keyProven = data[1] & 1;
  client.address = 0x7F000001;
  IGXBuffer* made = GXCreateBuffer();
  if (!made) return 0;
  made->Alloc(size - 2);
  if (size > 2) std::memcpy(made->GetAddress(), data + 2, size - 2);
  ReplyConn conn;
  gx::tas::ProcessIncomingRequest(&conn, 0, 0x04000000u | command, 7, made, &client);
  if (conn.replies != 1) __builtin_trap();
  made->Release();
  return 0;
}
