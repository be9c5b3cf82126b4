// com.tavoware.loadb from Java over real balancers: getServerToExecOnnative
// against the engine tests' load balancer (libgxtest_loadb, loaded as the
// engine loads a module) gives the five holder fields as it wrote them, the
// port sign-extended from 16 bits; the load balancer module makes a
// balancer, whose two holders keep what Java gives them.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

#include "counting_object.h"
#include "gx/context_functions.h"
#include "gx/factory.h"
#include "gx/loadb.h"
#include "java_calls.h"
#include "loadb_module.h"

namespace {

// {5A3E0060-1111-2222-3344-556677889970}: the test balancer's module.
constexpr GUID CLSID_TestLoadBalancer =
    GX_GUID(0x5A3E0060, 0x1111, 0x2222, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0x70);
constexpr char kChoose[] =
    "(Lcom/tavoware/types/GUID;Lcom/tavoware/types/COM;II)Lcom/tavoware/types/getServerToExecOnILoadB;";

class BalancerFromJava : public ::testing::Test, protected GXJavaCalls {
 protected:
  void SetUp() override {
    StartJava();
    m_context = GXPtr<IGXContext>::Adopt(GXCreateContext());
  }
  void TearDown() override {
    EndJava();
    if (m_module) m_module->Uninit(m_context.get());
    m_module.reset();
    m_context.reset();
  }
  // The test balancer, started in the context as an engine starts a module.
  GXPtr<IGXLoadB> TestBalancer() {
    void* library = dlopen(GX_TEST_LOADB_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    EXPECT_NE(library, nullptr) << dlerror();
    if (!library) return {};
    using Get = HRESULT (*)(const GUID&, const GUID&, void**);
    auto get = reinterpret_cast<Get>(dlsym(library, "GXDllGetClassFactory"));
    GXPtr<IClassFactory> factory;
    if (!get || get(CLSID_TestLoadBalancer, IID_IClassFactory, factory.put_void()) != GX_OK) return {};
    factory->CreateInstance(nullptr, IID_IGXModule, m_module.put_void());
    if (!m_module || m_module->Init(m_context.get()) != GX_OK) return {};
    GXPtr<IGXLoadB> balancer;
    GXContextGetObject(m_context.get(), GX_LOADB_NAME, IID_IGXLoadB, balancer.put_void());
    return balancer;
  }
  jobject Choose(HObject* balancer, IGXValList* input, jint host, jint port) {
    GUID id = CLSID_TestLoadBalancer;
    HObject* javaInput = input ? Keep(GXJavaConstructorCOM("com/tavoware/util/ValList", input)) : nullptr;
    return reinterpret_cast<jobject>(
        execute_java_dynamic_method(m_ee, balancer, "getServerToExecOnnative", kChoose, GXMakeJavaGUID(&id), javaInput,
                                    host, port));
  }
  std::string Fields(jobject holder) {
    if (!holder) return "null";
    std::string out;
    for (const char* f : {"host", "port", "chosen", "avgExecTime", "maxExecTime"})
      out += (out.empty() ? "" : ",") + std::to_string(IntField(holder, f));
    return out;
  }

  GXPtr<IGXContext> m_context;
  GXPtr<IGXModule> m_module;
};

TEST_F(BalancerFromJava, TheTestBalancersChoiceInTheHolder) {
  GXPtr<IGXLoadB> balancer = TestBalancer();
  ASSERT_TRUE(balancer);
  HObject* javaBalancer = Keep(GXJavaConstructorCOM("com/tavoware/loadb/LoadB", balancer.get()));
  struct {
    const char* what;
    const char* lbport;  // null: no "lbport" in the input
    jint host, port;
    std::string fields;
  } const cases[] = {
      {"handed on to the engine at 9000", "9000", 0, 0, "2130706433,9000,1,0,0"},
      {"a port past 32767, sign-extended", "40000", 0, 0, "2130706433,-25536,1,0,0"},
      {"runs here: the host and port as given", nullptr, 77, 0x12345, "77,9029,0,0,0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto input = GXPtr<IGXValList>::Adopt(GXCreateValList());
    if (c.lbport) GXSetValListString(input.get(), "lbport", c.lbport);
    EXPECT_EQ(Fields(Choose(javaBalancer, input.get(), c.host, c.port)), c.fields);
    EXPECT_EQ(GXGetValListInt(input.get(), "RAVovevHops"), c.lbport ? 1 : 0) << "the hop count the balancer raised";
  }
  EXPECT_EQ(Fields(Choose(javaBalancer, nullptr, 5, 6)), "5,6,0,0,0") << "no input list";
}

TEST_F(BalancerFromJava, TheModuleMakesABalancerWhoseHoldersKeepWhatJavaGives) {
  auto module = GXPtr<GXLoadBModule>::Adopt(new GXLoadBModule());
  HObject* javaModule = Keep(GXJavaConstructorCOM("com/tavoware/loadb/LoadBModule", static_cast<IGXModuleLoadB*>(module.get())));
  HObject* made = Obj(javaModule, "createLoadBnative", "()Lcom/tavoware/types/COM;");
  ASSERT_NE(made, nullptr);
  auto balancer = GXPtr<IGXLoadB>::Adopt(
      static_cast<IGXLoadB*>(GXJavaGetInterface(GXJvmHandle<Hcom_tavoware_types_COM>(made), IID_IGXLoadB)));
  ASSERT_TRUE(balancer);
  ServiceStandIn service;
  for (const char* cls : {"com/tavoware/loadb/LoadBELC", "com/tavoware/loadb/LoadBEMC"})
    CheckHolderNatives(cls, balancer.get(), service.Identity());
  HObject* javaBalancer = Keep(GXJavaConstructorCOM("com/tavoware/loadb/LoadB", balancer.get()));
  EXPECT_EQ(Int(javaBalancer, "getLastUpdateTimenative", "()I"), 0) << "not initialised yet";
}

}  // namespace
