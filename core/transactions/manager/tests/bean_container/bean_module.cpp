// The test bean container as an engine module (libgxtest_beans):
//   BeanContainerModule (before the transaction manager in the engine's
//     list): publishes the interceptor manager, the deployments and method
//     tests, and the container's own face (IGXEBTestContainer) in the
//     engine's context, so that the manager's Init registers its
//     interceptors here and other libraries deploy beans.
//   BeanServe: the AppLogic a call from another engine's container reaches:
//     the marshalled call in its input, the server hooks around the bean,
//     the marshalled reply in its output. A call that does not read gets
//     status 2 and error 0, and no bean runs.
#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "bean_container.h"
#include "gx/context_functions.h"
#include "gx/exec.h"
#include "gx/iids.h"
#include "gx/module.h"
#include "gx/module_glue.h"

namespace beantest {
namespace {

class TestContainer final : public GXObjectBase<IGXEBTestContainer, IID_IGXEBTestContainer> {
 public:
  TestContainer()
      : interceptors(GXPtr<InterceptorMgr>::Adopt(new InterceptorMgr())),
        meta(GXPtr<MetaMgr>::Adopt(new MetaMgr({}))) {}

  HRESULT Deploy(const BeanRow& row, const std::map<std::string, Bean>& code) override {
    std::lock_guard lock(m_mutex);
    meta->Add(row);
    for (const auto& [method, bean] : code) m_code[{row.key, method}] = bean;
    return GX_OK;
  }

  Outcome CallRemote(const char* key, const char* method, const std::string& arg,
                     const InterceptorMgr::Transport& send) override {
    auto target = GXPtr<ObjectId>::Adopt(new ObjectId(std::string(key) + "-" + std::to_string(++m_next), key, 1));
    return interceptors->InvokeRemote(target.get(), method, arg, send);
  }

  // The code of bean `key`'s `method`; empty when none was deployed.
  Bean Code(const std::string& key, const std::string& method) {
    std::lock_guard lock(m_mutex);
    auto found = m_code.find({key, method});
    return found == m_code.end() ? Bean() : found->second;
  }

  GXPtr<InterceptorMgr> interceptors;
  GXPtr<MetaMgr> meta;

 private:
  std::mutex m_mutex;
  std::map<std::pair<std::string, std::string>, Bean> m_code;
  std::atomic<long> m_next{0};
};

GXPtr<TestContainer> g_container;  // the module's, while it is initialised

class BeanContainerModule final : public GXObjectBase<IGXModule, IID_IGXModule> {
 public:
  HRESULT Init(IGXObject* argument) override {
    GXPtr<IGXContext> context = GXPtr<IGXContext>::Adopt(GXGetContext(argument));
    if (!context) return GXE_NOTAVAILABLE;
    g_container = GXPtr<TestContainer>::Adopt(new TestContainer());
    context->SetObject(GX_EB_INTERCEPTOR_MGR_NAME, 0, 0, 0, g_container->interceptors.get(), 0, 0, 0);
    context->SetObject(GX_EB_META_MGR_NAME, 0, 0, 0, static_cast<IGXEBMetaMgr*>(g_container->meta.get()), 0, 0, 0);
    context->SetObject(GX_EB_METHOD_INFO_NAME, 0, 0, 0,
                       static_cast<IGXEBMetaMethodInfo*>(g_container->meta.get()), 0, 0, 0);
    context->SetObject(GX_EB_TEST_CONTAINER_NAME, 0, 0, 0, g_container.get(), 0, 0, 0);
    return GX_OK;
  }
  HRESULT Uninit(IGXObject*) override {
    g_container.reset();
    return GX_OK;
  }
};

class BeanServe final : public GXObjectBase<IGXExec, IID_IGXExec> {
 public:
  HRESULT Execute(unsigned long, IGXObject* input, IGXObject* output, IGXObject*, unsigned long, unsigned long,
                  unsigned long, IGXObject*, IGXObject*) override {
    GXPtr<IGXValList> in, out;
    if (!input || input->QueryInterface(IID_IGXValList, in.put_void()) != GX_OK || !output ||
        output->QueryInterface(IID_IGXValList, out.put_void()) != GX_OK)
      return GXE_POINTER;
    GXPtr<TestContainer> container = g_container;
    GXPtr<ObjectId> target;
    GXPtr<Call> call = container ? ReadCall(in.get(), &target) : GXPtr<Call>();
    if (!call) {
      GXSetValListInt(out.get(), "status", GX_EB_CALL_FAILED);
      GXSetValListInt(out.get(), "error", GX_EB_ERR_INTERCEPTOR);
      return GX_OK;
    }
    const char* method = nullptr;
    call->GetMethodName(&method);
    Outcome outcome;
    container->interceptors->Serve(call.get(), false, container->Code(target->Key(), method), &outcome);
    WriteCall(*call.get(), *target.get(), out.get());
    GXSetValListInt(out.get(), "ran", outcome.ran ? 1 : 0);
    return GX_OK;
  }
};

}  // namespace
}  // namespace beantest

GX_MODULE_ENTRY_INLINE_MULTI(
    gx::glue::Entry<GXInlineFactory<beantest::BeanContainerModule>>(beantest::CLSID_BeanContainerModule),
    gx::glue::Entry<GXInlineFactory<beantest::BeanServe>>(beantest::CLSID_BeanServe))
