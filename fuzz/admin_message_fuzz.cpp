// Kind-4 administration messages as an engine receives them: the first two
// bytes are the command number, the rest the message. Every message gets
// exactly one reply (an accepted 180 none), and no reply reads past what
// was sent.
#include <cstdint>
#include <cstring>

#include "admin_cli.h"
#include "gx/admin_wire.h"
#include "gx/conn.h"
#include "gx/iids.h"
#include "gx/object.h"
#include "gx/ptr.h"
#include "gx/value.h"

namespace {

// Stands in for the connection a message answers on: Send counts and reads each reply, while calls
// that would have to yield an event, a buffer or a stream fail with GXE_NOTAVAILABLE.
class CountingConn final : public IGXConn {
 public:
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}});
  }
  GX_REFCOUNTED_IMPL(m_ref)
  HRESULT Close() override { return GX_OK; }
  HRESULT Send(unsigned long, unsigned long, unsigned long, const uint8_t* data, unsigned long length,
               unsigned long) override {
    ++sends;
    // Volatile keeps the reads from being optimised away, so a length larger than the reply's data
    // shows up under a memory sanitizer.
    volatile uint8_t sum = 0;
    for (unsigned long i = 0; i < length; ++i) sum += data[i];
    return GX_OK;
  }
  // Succeeds without counting, so a reply sent this way would look like no reply to the final
  // check.
  HRESULT SendBuffer(unsigned long, unsigned long, unsigned long, IGXBuffer*, unsigned long) override { return GX_OK; }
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
  int sends = 0;

 private:
  GXBasic m_ref;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  // High byte first: 0x00 0xB4 gives command 180.
  const uint16_t command = static_cast<uint16_t>((data[0] << 8) | data[1]);
  auto buffer = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
  if (!buffer || buffer->Alloc(size - 2) != GX_OK) return 0;
  if (size > 2) std::memcpy(buffer->GetAddress(), data + 2, size - 2);
  CountingConn conn;
  // The object lives on the stack, so this reference is held to the end and matched AddRef and
  // Release calls in Execute cannot drop the last one.
  conn.AddRef();
  auto message = GXPtr<gx::admincli::GXAdminCli>::Adopt(new gx::admincli::GXAdminCli(nullptr, nullptr));
  // The kind sits in the top byte and the command in the low 16 bits, so command 180 makes
  // 0x040100B4.
  message->Execute(&conn, 0, (4u << 24) | (1u << 16) | command, 7, buffer.get());
  // The length is tested first, so GXCheckAuth only sees input that holds a whole header.
  const bool monitor = command == 180 && size - 2 >= GXADMIN_HEADER_BYTES &&
                       GXCheckAuth(command, data + 2, size - 2) == GX_OK;  // taken, not answered
  if (conn.sends != (monitor ? 0 : 1)) __builtin_trap();
  return 0;
}
