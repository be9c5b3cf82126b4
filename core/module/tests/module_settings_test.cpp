// Every module's settings through command 100, on the built libraries as the
// engine loads them: a value outside its row's bounds (a number below or
// above its range, a text longer than its reader holds) is refused with
// GXE_NOTAVAILABLE and reaches neither the value in use nor the configuration;
// the bound itself is taken.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gx/admin.h"
#include "gx/admin_codec.h"
#include "gx/connmgr.h"
#include "gx/context_functions.h"
#include "gx/dataaccess.h"
#include "gx/engine_identity.h"
#include "gx/factory.h"
#include "gx/gds.h"
#include "gx/iids.h"
#include "gx/module.h"
#include "gx/reqmgr.h"
#include "gx/request.h"
#include "gx/template_module.h"
#include "gx/value.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using GetClassFn = HRESULT (*)(const GUID&, const GUID&, void**);

// Where one module's settings are found: the library to load, the class to make in it, and the
// object to ask for IGXAdmin.
struct ModuleRow {
  const char* library;
  const GUID* clsid;
  const char* adminName;  // the context name of the object that answers the settings; null: the module
};

const ModuleRow kReq{"libreqmanager.so", &CLSID_GXModuleReq_Basic, GX_REQUESTMGR_NAME};
const ModuleRow kConn{"libgxconn.so", &CLSID_GXModuleConn_Basic, nullptr};
const ModuleRow kTemplate{"libtemplates.so", &CLSID_GXModuleTemplate_Basic, nullptr};
const ModuleRow kData{"libdataaccess.so", &CLSID_GXModuleData_Basic, nullptr};

// Goes the loader's way: open the library, get the class factory, create the module. Failures are
// recorded with ADD_FAILURE and answered with an empty pointer, because the ASSERT macros cannot
// be used in a function that returns a value.
GXPtr<IGXModule> MakeModule(const ModuleRow& row) {
  const std::string path = std::string(GX_MODULE_LIB_DIR) + "/" + row.library;
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);  // left loaded, as the engine does
  if (!library) {
    ADD_FAILURE() << dlerror();
    return {};
  }
  auto get = reinterpret_cast<GetClassFn>(dlsym(library, "GXDllGetClassFactory"));
  GXPtr<IGXObjectFactory> factory;
  // The entry point is tested first, as dlsym gives null for a name the library does not export
  // and the call after it would then crash.
  if (!get || get(*row.clsid, IID_IGXObjectFactory, factory.put_void()) != GX_OK || !factory) {
    ADD_FAILURE() << row.library << ": no factory for its class id";
    return {};
  }
  GXPtr<IGXModule> module;
  EXPECT_EQ(factory->CreateInstance(nullptr, IID_IGXModule, module.put_void()), GX_OK) << row.library;
  return module;
}

GXPtr<IGXBuffer> NewBuffer(const Bytes& bytes) {
  auto buffer = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
  buffer->Alloc(bytes.size());
  // An empty vector may have a null data pointer, which memcpy must not be given even for 0 bytes.
  if (!bytes.empty()) std::memcpy(buffer->GetAddress(), bytes.data(), bytes.size());
  return buffer;
}

// High byte first, as the administration requests have it: 300 is 0x012C and becomes 01 2C.
Bytes U16(uint16_t v) { return {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)}; }

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

class ModuleSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp needs the six X at the very end and writes the real name over them, hence the
    // writable string, which is the directory's path afterwards.
    std::string pattern = (fs::temp_directory_path() / "module_settings_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    m_dir = pattern;
    // An empty configuration of its own keeps the values of one test from reaching another. It is
    // set before a module starts, so that the modules read this file.
    std::ofstream(m_dir + "/gx.conf") << "";
    GXGDSSetConfigFile((m_dir + "/gx.conf").c_str());
    GXSetEngineIdentity("CCS0", 1);
    m_context = GXPtr<IGXContext>::Adopt(GXCreateContext());
  }
  void TearDown() override {
    // The order matters: the modules are stopped while the context still lives, then released,
    // then the context goes, and the configuration file is removed last. One Uninit for each
    // module matches the one Init in Start.
    for (GXPtr<IGXModule>& module : m_modules) module->Uninit(nullptr);
    m_modules.clear();
    m_context = {};
    GXGDSSetConfigFile(nullptr);
    std::error_code ec;
    fs::remove_all(m_dir, ec);
  }

  // The module started in the context, and the administration object of its settings.
  GXPtr<IGXAdmin> Start(const ModuleRow& row) {
    GXPtr<IGXModule> module = MakeModule(row);
    if (!module) return {};
    EXPECT_EQ(module->Init(m_context.get()), GX_OK);
    // Kept before the administration object is looked up, so TearDown also stops a module whose
    // lookup fails.
    m_modules.push_back(module);
    GXPtr<IGXObject> holder = GXPtr<IGXObject>::Share(module.get());
    // The request manager's settings are answered by an object that the module puts into the
    // context, so this lookup works only after Init.
    if (row.adminName) {
      holder = {};
      EXPECT_EQ(m_context->GetObject(row.adminName, 0, 0, 0, holder.put(), 0), GX_OK) << row.adminName;
    }
    GXPtr<IGXAdmin> admin;
    if (holder) holder->QueryInterface(IID_IGXAdmin, admin.put_void());
    EXPECT_TRUE(admin) << row.library;
    return admin;
  }

  HRESULT Run(IGXAdmin* admin, unsigned long command, const Bytes& inbuf, Bytes* outbuf = nullptr) {
    auto in = GXPtr<IGXValList>::Adopt(GXCreateValList());
    auto out = GXPtr<IGXValList>::Adopt(GXCreateValList());
    GXSetValListInt(in.get(), GXADMIN_GENCMD, static_cast<int32_t>(command));
    // The temporary buffer loses its own reference at the end of this statement, so the list has
    // to hold one for Execute to read the bytes.
    GXAdminSetBuffer(in.get(), GXADMIN_INBUF, NewBuffer(inbuf).get());
    GXPtr<IGXBuffer> ob = NewBuffer(Bytes(1024, 0));
    GXAdminSetBuffer(in.get(), GXADMIN_OUTBUF, ob.get());
    const HRESULT hr = admin->Execute(0, in.get(), out.get(), nullptr, 0, 0, 0, m_context.get(), nullptr);
    // Copies as many bytes as the buffer reports, not just the reply; the callers find its end by
    // the counts or the closing zero inside it.
    if (outbuf) outbuf->assign(ob->GetAddress(), ob->GetAddress() + ob->GetSize());
    return hr;
  }

  // Number settings: flag 0 writes the configuration too.
  HRESULT SetNumber(IGXAdmin* admin, uint16_t id, int32_t value) {
    auto inbuf = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
    const GXAdminValue values[] = {{id, value}};
    // The helper writes the request for a single value; Run takes plain bytes, so they are copied
    // out of the buffer again.
    GXAdminWriteSetRequest(inbuf.get(), 0, values);
    return Run(admin, GXADMIN_CMD_SET, Bytes(inbuf->GetAddress(), inbuf->GetAddress() + inbuf->GetSize()));
  }
  // 110 with flag 1 answers the value in use, with flag 0 the configured one.
  int32_t GetNumber(IGXAdmin* admin, uint16_t id, uint8_t flag) {
    Bytes out;
    // The request is a count, the flag and the id: setting 10 with flag 1 is the bytes 00 01 01 00
    // 0A.
    EXPECT_EQ(Run(admin, GXADMIN_CMD_GET, Cat({U16(1), {flag}, U16(id)}), &out), GX_OK);
    std::vector<int32_t> values;
    GXPtr<IGXBuffer> reply = NewBuffer(out);
    EXPECT_EQ(GXAdminReadGetReply(reply.get(), &values), GX_OK);
    // INT32_MIN stands for a reply that does not hold exactly one value.
    return values.size() == 1 ? values[0] : INT32_MIN;
  }

  // Text settings always go to the configuration, and 110 reads it back.
  HRESULT SetText(IGXAdmin* admin, uint16_t id, const std::string& text) {
    // Count, flag, id, type byte, text and a closing zero: "/kept" for setting 10 is 00 01 00 00
    // 0A, the type, five characters and 00. A zero inside the text would end it early.
    return Run(admin, GXADMIN_CMD_SET,
               Cat({U16(1), {0}, U16(id), {GXADMIN_TEXT_TYPE}, Bytes(text.begin(), text.end()), {0}}));
  }
  std::string GetText(IGXAdmin* admin, uint16_t id) {
    Bytes out;
    EXPECT_EQ(Run(admin, GXADMIN_CMD_GET, Cat({U16(1), {0}, U16(id)}), &out), GX_OK);
    // The type is at byte 2 and the text runs from byte 3 to its closing zero, so at least 4 bytes
    // are needed even for an empty text. The longest text taken below has 511 characters and fits
    // the 1024-byte buffer.
    if (out.size() < 4 || out[2] != GXADMIN_TEXT_TYPE) return "(no text)";
    return std::string(reinterpret_cast<const char*>(out.data() + 3));
  }

  std::string m_dir;
  GXPtr<IGXContext> m_context;
  std::vector<GXPtr<IGXModule>> m_modules;
};

TEST_F(ModuleSettings, NumbersOutsideTheirBoundsAreRefusedAndNeverStored) {
  struct Case {
    const ModuleRow* module;
    const char* name;
    uint16_t id;
    int32_t value;
    bool taken;
  };
  // The name serves the trace output only; module and id pick the setting. The id alone would not
  // do, as both modules have a setting 10 and a setting 20.
  const Case cases[] = {
      {&kReq, "ThreadMin", 10, -1, false},
      {&kReq, "ThreadMin", 10, 0, true},
      {&kReq, "ThreadMax", 20, INT32_MIN, false},
      {&kReq, "ThreadMax", 20, INT32_MAX, true},
      {&kReq, "StepMax", 30, -1, false},
      {&kReq, "StepMax", 30, 0, true},
      {&kConn, "MaxMessageBytes", 10, 1023, false},
      {&kConn, "MaxMessageBytes", 10, 1073741825, false},
      {&kConn, "MaxMessageBytes", 10, 1024, true},
      {&kConn, "MaxMessageBytes", 10, 1073741824, true},
      {&kConn, "ConnectTimeoutSeconds", 20, 0, false},
      {&kConn, "ConnectTimeoutSeconds", 20, 301, false},
      {&kConn, "ConnectTimeoutSeconds", 20, 300, true},
  };
  GXPtr<IGXAdmin> req = Start(kReq);
  GXPtr<IGXAdmin> conn = Start(kConn);
  ASSERT_TRUE(req && conn);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " = " + std::to_string(c.value));
    IGXAdmin* admin = c.module == &kReq ? req.get() : conn.get();
    // Both values are read anew for each case, because a taken case changes them for the next. For
    // ConnectTimeoutSeconds, 301 has to leave both as they were, and 300 then has to replace both.
    const int32_t inUse = GetNumber(admin, c.id, 1);
    const int32_t configured = GetNumber(admin, c.id, 0);
    EXPECT_EQ(SetNumber(admin, c.id, c.value), c.taken ? GX_OK : GXE_NOTAVAILABLE);
    EXPECT_EQ(GetNumber(admin, c.id, 1), c.taken ? c.value : inUse);
    EXPECT_EQ(GetNumber(admin, c.id, 0), c.taken ? c.value : configured);
  }
}

TEST_F(ModuleSettings, TextsLongerThanTheirReaderHoldsAreRefusedAndNeverStored) {
  struct Case {
    const ModuleRow* module;
    const char* name;
    uint16_t id;
    size_t length;
    bool taken;
  };
  // The pairs sit on either side of each bound: 499 characters are taken and 500 refused for the
  // first setting, 511 and 512 for the second, 255 and 256 for the third. The 4000 lies far beyond
  // its bound.
  const Case cases[] = {
      {&kTemplate, "TEMPLATE\\PATH", 10, 499, true},
      {&kTemplate, "TEMPLATE\\PATH", 10, 500, false},
      {&kTemplate, "HTTPAPI\\PATH", 20, 511, true},
      {&kTemplate, "HTTPAPI\\PATH", 20, 512, false},
      {&kData, "QUERY\\PATH", 10, 255, true},
      {&kData, "QUERY\\PATH", 10, 256, false},
      {&kData, "QUERY\\PATH", 10, 4000, false},
  };
  GXPtr<IGXAdmin> templates = Start(kTemplate);
  GXPtr<IGXAdmin> data = Start(kData);
  ASSERT_TRUE(templates && data);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(c.length) + " bytes");
    IGXAdmin* admin = c.module == &kTemplate ? templates.get() : data.get();
    // A known short text goes in before each case, so a refused one can be told from a stored one:
    // after 500 characters the setting must still read "/kept", not the 499 characters of the case
    // before.
    ASSERT_EQ(SetText(admin, c.id, "/kept"), GX_OK);
    const std::string text(c.length, 'p');
    EXPECT_EQ(SetText(admin, c.id, text), c.taken ? GX_OK : GXE_NOTAVAILABLE);
    EXPECT_EQ(GetText(admin, c.id), c.taken ? text : "/kept");
  }
}

}  // namespace
