// ModuleAdminTest<Base, Path>: a driver's test fixture (Base gives its
// module, context and Start(lines)) with the module's administration
// object: general commands with buffers or raw bytes, a set of values, and
// what a set stored below the driver's key `Path` (or another).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "gx/admin.h"
#include "gx/admin_codec.h"
#include "gx/gds.h"
#include "odbc_fixtures.h"

namespace drivertest {

template <class Base, const char* Path>
class ModuleAdminTest : public Base {
 protected:
  // The module started with `lines` below its key, and its administration
  // object kept for the commands.
  void StartAdmin(const std::string& lines = "") {
    this->Start(lines);
    ASSERT_EQ(this->module->QueryInterface(IID_IGXAdmin, admin.put_void()), GX_OK);
  }
  // General command `cmd` with `inbuf` and an outbuf of `outSize` bytes, to
  // the object StartAdmin kept (or, without StartAdmin, the module's now).
  HRESULT Command(unsigned long cmd, IGXBuffer* inbuf, size_t outSize, GXPtr<IGXBuffer>* outbuf = nullptr) {
    return odbctest::AdminCommand(Admin().get(), this->context.get(), cmd, inbuf, outSize, outbuf);
  }
  // A command of raw big-endian bytes; with `flags`, the module-specific
  // command `cmd` without buffers.
  HRESULT Bytes(unsigned long cmd, const std::vector<uint8_t>& bytes, GXPtr<IGXBuffer>* out = nullptr,
                unsigned long flags = 0) {
    if (flags) {
      auto in = GXPtr<IGXValList>::Adopt(GXCreateValList());
      auto o = GXPtr<IGXValList>::Adopt(GXCreateValList());
      GXSetValListInt(in.get(), GXADMIN_SPECCMD, static_cast<int32_t>(cmd));
      return Admin()->Execute(flags, in.get(), o.get(), nullptr, 0, 0, 0, this->context.get(), nullptr);
    }
    return odbctest::AdminBytes(Admin().get(), this->context.get(), cmd, bytes, out);
  }
  // A set command (100) of `values`, with the reload flag `apply`.
  HRESULT Set(std::initializer_list<GXAdminValue> values, uint8_t apply) {
    auto b = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
    std::vector<GXAdminValue> v(values);
    EXPECT_EQ(GXAdminWriteSetRequest(b.get(), apply, v), GX_OK);
    return Command(GXADMIN_CMD_SET, b.get(), 0);
  }
  // The value stored below `path` (the driver's key by default); 9999 when
  // there is none.
  unsigned long Stored(const char* path, const char* name) {
    unsigned long v = 9999;
    GXGDSCurrentGetLong(this->context.get(), path, name, &v, 9999);
    return v;
  }
  unsigned long Stored(const char* name) { return Stored(Path, name); }

  GXPtr<IGXAdmin> admin;

 private:
  GXPtr<IGXAdmin> Admin() {
    if (admin) return admin;
    GXPtr<IGXAdmin> now;
    EXPECT_EQ(this->module->QueryInterface(IID_IGXAdmin, now.put_void()), GX_OK);
    return now;
  }
};

}  // namespace drivertest
