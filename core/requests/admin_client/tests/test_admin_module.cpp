// A module for the administration tests, registered under one of the names
// of the administration module table ("IID_IGXModuleSession", id 38). Its
// administration object answers what the tests need to see the reply forms:
//
//   90                 one record "RECORD-38"
//   110                u16 3, "abc"
//   150 / 151 own 1    echoes "inbuf" behind a 16 / 32-bit length
//   150 own 2          fills "outbuf" and sets "outerr"
//   150 own 3          a length of 2000 in its 1024-byte "outbuf"
//   150 own 4          u16 4, the reloads so far (32 bits)
//   10 specific        counts a reload
#include <atomic>
#include <cstring>

#include "gx/admin.h"
#include "gx/admin_codec.h"
#include "gx/bigendian.h"
#include "gx/module_base.h"
#include "gx/module_glue.h"

namespace {

constexpr GUID kTestAdminClass = GX_GUID(0x5A3E0060, 0x1111, 0x2222, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0x60);

class TestAdmin final : public GXAdmin {
 public:
  explicit TestAdmin(IGXObject* owner) : GXAdmin("Test Admin", "answers the administration tests", owner, nullptr) {}

  HRESULT ExecuteCmd(unsigned long command, unsigned long flags, IGXValList* in, IGXValList* out,
                     IGXContext* context) override {
    const bool specific = (flags & GXADMIN_FLAG_SPECIFIC) != 0;
    const bool extended = (flags & GXADMIN_FLAG_EXTENDED) != 0;
    if (specific && command == GXADMIN_CMD_RELOAD) {
      ++m_reloads;
      return GX_OK;
    }
    GXPtr<IGXBuffer> inbuf, outbuf;
    GXAdminGetBuffer(in, GXADMIN_INBUF, inbuf.put());
    if (GXAdminGetBuffer(in, GXADMIN_OUTBUF, outbuf.put()) != GX_OK || !outbuf || !outbuf->GetAddress())
      return GXAdmin::ExecuteCmd(command, flags, in, out, context);
    uint8_t* o = outbuf->GetAddress();
    if (!specific && command == GXADMIN_CMD_RECORDS) {
      gx::be::put16(o, 1);
      std::memcpy(o + 2, "RECORD-38", 9);
      return GX_OK;
    }
    if (!specific && command == GXADMIN_CMD_GET) {
      gx::be::put16(o, 3);
      std::memcpy(o + 2, "abc", 3);
      return GX_OK;
    }
    if (!specific) return GXAdmin::ExecuteCmd(command, flags, in, out, context);
    const size_t head = extended ? 4 : 2;
    switch (command) {
      case 1: {
        const size_t n = inbuf && inbuf->GetAddress() ? inbuf->GetSize() : 0;
        if (n + head > outbuf->GetSize()) return GXE_NOTAVAILABLE;
        if (extended) gx::be::put32(o, static_cast<uint32_t>(n));
        else gx::be::put16(o, static_cast<uint16_t>(n));
        if (n) std::memcpy(o + head, inbuf->GetAddress(), n);
        return GX_OK;
      }
      case 2:
        gx::be::put16(o, 2);
        std::memcpy(o + 2, "ok", 2);
        return GXSetValListString(out, GXADMIN_OUTERR, "the test module refuses");
      case 3:
        gx::be::put16(o, 2000);
        return GX_OK;
      case 4:
        gx::be::put16(o, 4);
        gx::be::put32(o + 2, static_cast<uint32_t>(m_reloads.load()));
        return GX_OK;
      default:
        return GXAdmin::ExecuteCmd(command, flags, in, out, context);
    }
  }

 private:
  ~TestAdmin() override = default;
  std::atomic<int> m_reloads{0};
};

inline constexpr GXModuleName kNames[] = {{"IID_IGXModuleSession", &IID_IGXModule}};
inline constexpr GXModuleSurface kSurface{.names = kNames};

class TestAdminModule final : public GXModuleBase<IGXModule> {
 public:
  TestAdminModule() : GXModuleBase(kSurface) { UseAdmin(new (std::nothrow) TestAdmin(Self())); }

 private:
  ~TestAdminModule() override = default;
};

}  // namespace

using TestAdminCF = GXCfdllFactory<TestAdminModule>;
GX_MODULE_ENTRY_CFDLL(kTestAdminClass, TestAdminCF)
