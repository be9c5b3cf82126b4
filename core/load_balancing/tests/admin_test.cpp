// The balancer's administration commands and the module around it.
#include <dlfcn.h>
#include <sys/stat.h>

#include "gx/admin.h"
#include "gx/admin_codec.h"
#include "gx/context_functions.h"
#include "loadb_module.h"
#include "loadb_test_support.h"

namespace loadbtest {
namespace {

using Bytes = std::vector<uint8_t>;

// An empty vector may have a null data pointer, so the copy is skipped for it; a vector of zeros
// gives a cleared output buffer.
GXPtr<IGXBuffer> NewBuffer(const Bytes& bytes) {
  auto buffer = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
  buffer->Alloc(bytes.size());
  if (!bytes.empty()) std::memcpy(buffer->GetAddress(), bytes.data(), bytes.size());
  return buffer;
}

// High byte first, the order in which the tests also read the replies.
void Put16(Bytes& b, uint16_t v) { b.insert(b.end(), {uint8_t(v >> 8), uint8_t(v)}); }
void Put32(Bytes& b, uint32_t v) { b.insert(b.end(), {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)}); }

// A set request: count, keep flag, then (id, type, value) entries.
Bytes SetRequest(uint8_t keep, std::initializer_list<std::tuple<uint16_t, uint8_t, uint32_t>> entries) {
  // Three bytes of head and seven for each entry: keep 1 with {150, '(', 20} becomes 00 01 01 00
  // 96 28 00 00 00 14.
  Bytes b;
  Put16(b, static_cast<uint16_t>(entries.size()));
  b.push_back(keep);
  for (auto [id, type, value] : entries) {
    Put16(b, id);
    b.push_back(type);
    Put32(b, value);
  }
  return b;
}
// The tests pass flagByte for command 110, which has one more byte between the count and the ids,
// and leave it out for command 140.
Bytes IdsRequest(std::initializer_list<uint16_t> ids, bool flagByte) {
  Bytes b;
  Put16(b, static_cast<uint16_t>(ids.size()));
  if (flagByte) b.push_back(0);
  for (uint16_t id : ids) Put16(b, id);
  return b;
}

// The result together with the whole output buffer, which is copied after a failed command too, so
// that a test can see that nothing was written.
struct Command {
  HRESULT result;
  Bytes out;
};

class LoadBAdminTest : public ::testing::Test {
 protected:
  void SetUp() override {
    b = std::make_unique<Balancer>();
    ASSERT_EQ(b->lb->QueryInterface(IID_IGXAdmin, admin.put_void()), GX_OK);
  }
  // kind names the list entry that carries the command number. The output buffer starts as outSize
  // zero bytes, so a byte the command leaves alone reads 0.
  Command Run(const char* kind, unsigned long command, const Bytes& inbuf, size_t outSize = 0) {
    auto in = GXPtr<IGXValList>::Adopt(GXCreateValList()), out = GXPtr<IGXValList>::Adopt(GXCreateValList());
    GXSetValListInt(in.get(), kind, static_cast<int32_t>(command));
    GXAdminSetBuffer(in.get(), GXADMIN_INBUF, NewBuffer(inbuf).get());
    GXPtr<IGXBuffer> outbuf = NewBuffer(Bytes(outSize));
    GXAdminSetBuffer(in.get(), GXADMIN_OUTBUF, outbuf.get());
    Command c;
    c.result = admin->Execute(0, in.get(), out.get(), nullptr, 0, 0, 0, b->context.get(), nullptr);
    c.out.assign(outbuf->GetAddress(), outbuf->GetAddress() + outbuf->GetSize());
    return c;
  }
  // Asks command 110 for one value. The seven bytes of the reply are a 16-bit 5, which is the
  // number of bytes after it, then the type '(' and the value, high byte first.
  uint32_t Configured(uint16_t id) {
    Command c = Run(GXADMIN_GENCMD, 110, IdsRequest({id}, true), 7);
    EXPECT_EQ(c.result, GX_OK);
    EXPECT_EQ(c.out[0] << 8 | c.out[1], 5);
    EXPECT_EQ(c.out[2], '(');
    return uint32_t(c.out[3]) << 24 | uint32_t(c.out[4]) << 16 | uint32_t(c.out[5]) << 8 | c.out[6];
  }
  // Declared first and so destroyed last: admin lets go of its interface before the balancer goes,
  // and the balancer goes before its configuration.
  LoadBConfig config;
  std::unique_ptr<Balancer> b;
  GXPtr<IGXAdmin> admin;
};

TEST_F(LoadBAdminTest, SetWithKeepOneChangesOnlyThatValueAndKeepZeroReadsEverythingAgain) {
  // CPU-Usage 50 alone breaks the sum of 100: kept live with keep 1 ...
  ASSERT_EQ(Run(GXADMIN_GENCMD, 100, SetRequest(1, {{10, '(', 50}, {180, '(', 4}})).result, GX_OK);
  EXPECT_EQ(b->lb->Settings().weights.cpu, 50u);
  EXPECT_EQ(b->lb->Settings().maxHops, 4u);
  EXPECT_EQ(Configured(10), 50u);
  EXPECT_EQ(Configured(180), 4u);
  // Nothing logged yet: with keep 1 the sum of the weights is not checked.
  EXPECT_EQ(b->Logged(GXMSG_LOADB_SERVERWEIGHTS), 0u);
  // ... and corrected by the Initialize that keep 0 runs.
  ASSERT_EQ(Run(GXADMIN_GENCMD, 100, SetRequest(0, {{200, '(', 1}})).result, GX_OK);
  EXPECT_EQ(b->lb->Settings().weights.cpu, 35u);
  EXPECT_EQ(b->Logged(GXMSG_LOADB_SERVERWEIGHTS), 1u);
  EXPECT_FALSE(b->lb->Settings().enabled) << "Disable 1";
  // Still 4 after everything was read again, so the first command had written it to the
  // configuration and not just to the live settings.
  EXPECT_EQ(b->lb->Settings().maxHops, 4u);
  EXPECT_EQ(Configured(120), 0u) << "a value never written reads 0";
}

TEST_F(LoadBAdminTest, BadEntriesStopTheCommandAndEarlierOnesStay) {
  EXPECT_EQ(Run(GXADMIN_GENCMD, 100, SetRequest(1, {{100, '(', 7}, {110, 'x', 9}, {120, '(', 11}})).result,
            GXE_NOTAVAILABLE);
  // Entries take effect one by one: the 7 is in place, type 'x' ends the command, and the
  // well-formed entry for 120 behind it is not reached, so its 11 shows up nowhere.
  EXPECT_EQ(b->lb->Settings().daemonInterval, 7u);
  EXPECT_EQ(b->lb->Settings().agentBroadcastInterval, 600u);
  EXPECT_EQ(b->lb->Settings().servBroadcastInterval, 120u);
  EXPECT_EQ(Run(GXADMIN_GENCMD, 100, SetRequest(1, {{11, '(', 7}})).result, GXE_NOTAVAILABLE);
  EXPECT_EQ(Run(GXADMIN_GENCMD, 110, IdsRequest({10, 11}, true), 12).result, GXE_NOTAVAILABLE);
  // Eight bytes are room enough for two statistics of four bytes, so it is id 50 that is refused
  // here and not the size.
  EXPECT_EQ(Run(GXADMIN_GENCMD, 140, IdsRequest({10, 50}, false), 8).result, GXE_NOTAVAILABLE);
  // Buffers shorter than their counts say are refused before anything is read or written.
  Bytes shortSet = SetRequest(1, {{100, '(', 8}});
  // One entry takes 3 + 7 = 10 bytes; with nine the value lacks its last byte.
  shortSet.resize(shortSet.size() - 1);
  EXPECT_EQ(Run(GXADMIN_GENCMD, 100, shortSet).result, GXE_NOTAVAILABLE);
  EXPECT_EQ(b->lb->Settings().daemonInterval, 7u);
  // Two values need 14 bytes. The first would fit into the eight given, yet the buffer stays all
  // zero, so the size is checked for the whole request beforehand.
  Command tooSmall = Run(GXADMIN_GENCMD, 110, IdsRequest({10, 20}, true), 8);
  EXPECT_EQ(tooSmall.result, GXE_NOTAVAILABLE);
  EXPECT_EQ(tooSmall.out, Bytes(8));
  EXPECT_EQ(Run(GXADMIN_GENCMD, 140, IdsRequest({10, 20}, false), 7).result, GXE_NOTAVAILABLE);
}

TEST_F(LoadBAdminTest, GetReadsTheConfigurationSoAFailedWriteShowsTheOldValue) {
  // This write succeeds, so that the configuration holds a 20 to tell apart from the 30 that fails
  // below.
  ASSERT_EQ(Run(GXADMIN_GENCMD, 100, SetRequest(1, {{150, '(', 20}})).result, GX_OK);
  // The directory's lock file cannot be made (a directory stands in its place).
  unlink((config.Path() + ".lock").c_str());
  ASSERT_EQ(mkdir((config.Path() + ".lock").c_str(), 0700), 0);
  EXPECT_NE(Run(GXADMIN_GENCMD, 100, SetRequest(1, {{150, '(', 30}})).result, GX_OK);
  EXPECT_EQ(b->lb->Settings().diskInterval, 30u) << "the live value was set before the write";
  // Command 110 answers from the configuration and not from the live settings, so after a failed
  // write the two differ: 20 here, 30 in effect.
  EXPECT_EQ(Configured(150), 20u);
  rmdir((config.Path() + ".lock").c_str());
}

TEST_F(LoadBAdminTest, StatisticsOfAnIdleServerAndTheSpecificCommands) {
  Command stats = Run(GXADMIN_GENCMD, 140, IdsRequest({10, 40}, false), 8);
  ASSERT_EQ(stats.result, GX_OK);
  EXPECT_EQ(stats.out, Bytes(8)) << "100 - 100 % free, no requests";
  // Written straight into the server's record, which command 140 reads without a new sample or
  // load update.
  b->lb->OwnServer()->cpuFree = 30;
  b->lb->OwnServer()->diskOps = 0x01020304;
  stats = Run(GXADMIN_GENCMD, 140, IdsRequest({10, 20}, false), 8);
  // Statistic 10 is the part in use, 100 - 30 = 70, and 20 is the disk figure as it stands. Each
  // takes four bytes, with no length or type as in the replies of 110.
  EXPECT_EQ(stats.out, (Bytes{0, 0, 0, 70, 1, 2, 3, 4}));
  EXPECT_EQ(Run(GXADMIN_GENCMD, 140, IdsRequest({}, false), 0).result, GX_OK);

  // 10 reads the configuration again.
  config.Write(LoadBConfig::Section("LOADB", {"AgentMaxHop = 6"}));
  EXPECT_EQ(Run(GXADMIN_SPECCMD, 10, {}).result, GX_OK);
  EXPECT_EQ(b->lb->Settings().maxHops, 6u);
  // Only that these commands are accepted is checked, in contrast to 777, which is unknown.
  for (unsigned long now : {510ul, 520ul, 530ul}) EXPECT_EQ(Run(GXADMIN_SPECCMD, now, {}).result, GX_OK) << now;
  EXPECT_EQ(Run(GXADMIN_SPECCMD, 777, {}).result, GXE_NOTAVAILABLE);
}

TEST(LoadBModuleTest, StartsTheBalancerAndAnswersItsInterfaces) {
  LoadBConfig config;
  auto context = GXPtr<IGXContext>::Adopt(GXCreateContext());
  auto log = GXPtr<GXEventLogCapture>::Adopt(new GXEventLogCapture());
  // The log capture and the GDS module are in the context before the balancer's module is
  // initialized with it.
  context->SetObject("IID_IGXEventLog", 0, 0, 0, log.get(), 0, 0, 0);
  auto gds = GXPtr<IGXModuleGDS>::Adopt(GXCreateModuleGDS());
  gds->Init(context.get());
  auto module = GXPtr<IGXModuleLoadB>::Adopt(new GXLoadBModule());
  ASSERT_EQ(module->Init(context.get()), GX_OK);

  GXPtr<IGXModuleLoadB> found;
  EXPECT_EQ(GXContextGetObject(context.get(), GX_MODULELOADB_NAME, IID_IGXModuleLoadB, found.put_void()), GX_OK);
  // The same object and not a second one: Init registers the module itself under its name.
  EXPECT_EQ(found.get(), module.get());
  GXPtr<IGXLoadB> lb;
  ASSERT_EQ(GXContextGetObject(context.get(), GX_LOADB_NAME, IID_IGXLoadB, lb.put_void()), GX_OK);
  unsigned long updated = 0;
  EXPECT_EQ(lb->GetLastUpdateTime(&updated), GX_OK);
  EXPECT_GT(updated, 0u) << "initialized";

  // The factory-constructor codes.
  GXPtr<IUnknown> any;
  EXPECT_EQ(module->CreateLoadB(nullptr), GXE_CF_POINTER);
  // Module and balancer are separate objects: neither answers for the other's interface.
  EXPECT_EQ(module->QueryInterface(IID_IGXLoadB, any.put_void()), GXE_CF_NOINTERFACE);
  EXPECT_EQ(lb->QueryInterface(IID_IGXModuleLoadB, any.put_void()), GXE_CF_NOINTERFACE);
  EXPECT_EQ(lb->QueryInterface(IID_IGXLoadB, nullptr), GXE_CF_POINTER);
  for (const GUID* client : {&IID_IGXEventLogClient, &IID_IGXEventMgrClient, &IID_IGXConnMgrClient})
    EXPECT_EQ(lb->QueryInterface(*client, any.put_void()), GX_OK);

  // The module's administration object only passes commands on; the
  // balancer's has its own.
  GXPtr<IGXAdmin> moduleAdmin, lbAdmin;
  ASSERT_EQ(module->QueryInterface(IID_IGXAdmin, moduleAdmin.put_void()), GX_OK);
  ASSERT_EQ(lb->QueryInterface(IID_IGXAdmin, lbAdmin.put_void()), GX_OK);
  EXPECT_NE(moduleAdmin.get(), lbAdmin.get());
  // Name is reached through GXAdmin, and static_cast checks nothing at run time, so both
  // administration objects have to be of that class.
  EXPECT_EQ(static_cast<GXAdmin*>(moduleAdmin.get())->Name(), "Module LoadB Basic");
  EXPECT_EQ(static_cast<GXAdmin*>(lbAdmin.get())->Name(), "LoadB Basic");

  // The way down mirrors the way up: the balancer's module first, then this test's reference and
  // the two context entries, and last the GDS module, which was started first.
  EXPECT_EQ(module->Uninit(context.get()), GX_OK);
  lb.reset();
  context->RemoveObject(GX_LOADB_NAME);
  context->RemoveObject(GX_MODULELOADB_NAME);
  gds->Uninit(context.get());
}

TEST(LoadBModuleTest, TheLibraryAnswersItsClassId) {
  const std::string path = std::string(std::getenv("GX_BUILD_DIR")) + "/lib/libloadbalance.so";
  // RTLD_NOW resolves every function at once, so a symbol the library lacks fails here, with its
  // name in dlerror, and not at some later call.
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  using Get = HRESULT (*)(const GUID&, const GUID&, void**);
  // dlsym looks for exactly this name, so the library has to export the function with C linkage; a
  // mangled name would not be found.
  auto get = reinterpret_cast<Get>(dlsym(library, "GXDllGetClassFactory"));
  ASSERT_NE(get, nullptr);
  GXPtr<IGXObject> factory;
  EXPECT_EQ(get(CLSID_GXModuleLoadB_Basic, IID_IGXObject, factory.put_void()), GX_OK);
  // An interface id in the place of the class id: the library makes only classes it knows.
  EXPECT_EQ(get(IID_IGXObject, IID_IGXObject, factory.put_void()), GXE_CF_FAIL);
  EXPECT_EQ(get(CLSID_GXModuleLoadB_Basic, IID_IGXObject, nullptr), GXE_CF_POINTER);
}

}  // namespace
}  // namespace loadbtest
