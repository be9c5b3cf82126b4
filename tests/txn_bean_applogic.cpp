// The transaction test library's bean B and its caller, on the test bean
// container (core/transactions/manager/tests/bean_container) with the
// transaction manager's interceptors registered on it.
//   Bean B (stateless, deployed by DeployBeanB at the library's module
//     Init when the engine has the container): each method records the
//     call's argument in its database (moves): "required" (attribute 2),
//     "failing" (2; then fails the call with error 31), "requiresNew" (4),
//     "mandatory" (5).
//   BeanCaller (fields id, method, host and port of the engine serving B;
//     txn = 1 runs in a transaction of its own that records "id" in its
//     database first; end = rollback rolls it back, else it commits): calls
//     B's method on the other engine with "id" and writes
//     "<status> <error> <end>", end being committed, rolledback, failed or
//     none (no transaction).
#include <cstdlib>
#include <string>

#include "bean_container/bean_container.h"
#include "gx/context_functions.h"
#include "gx/value.h"
#include "txn_remote_applogic.h"

namespace {

// A decimal number's digits, 0 for anything else (the argument goes into SQL).
std::string Number(const std::string& text) {
  return std::to_string(std::strtol(text.c_str(), nullptr, 10));
}

std::string Field(IGXValList* list, const char* name) {
  const char* text = nullptr;
  return GXGetValListString(list, name, &text) == GX_OK && text ? std::string(text) : std::string();
}

GXPtr<beantest::IGXEBTestContainer> Container(IGXContext* context) {
  GXPtr<beantest::IGXEBTestContainer> container;
  if (context)
    GXContextGetObject(context, beantest::GX_EB_TEST_CONTAINER_NAME, beantest::IID_IGXEBTestContainer,
                       container.put_void());
  return container;
}

}  // namespace

void DeployBeanB(IGXContext* context) {
  GXPtr<beantest::IGXEBTestContainer> container = Container(context);
  if (!container) return;
  auto record = [](beantest::Call* call) {
    if (!Exec(g_rm[0], "INSERT INTO moves VALUES (" + Number(call->arg) + ")")) {
      call->SetCallStatus(GX_EB_CALL_FAILED);
      call->SetErrorCode(GX_EB_ERR_DOOMED);
    }
  };
  beantest::BeanRow row{"B",
                        GX_EB_STATELESS_SESSION,
                        GX_EB_TX_SUPPORTS,
                        {{"required", GX_EB_TX_REQUIRED},
                         {"failing", GX_EB_TX_REQUIRED},
                         {"requiresNew", GX_EB_TX_REQUIRES_NEW},
                         {"mandatory", GX_EB_TX_MANDATORY}}};
  container->Deploy(row, {{"required", record},
                          {"failing",
                           [=](beantest::Call* call) {
                             record(call);
                             call->SetCallStatus(GX_EB_CALL_FAILED);
                             call->SetErrorCode(GX_EB_ERR_DOOMED);
                           }},
                          {"requiresNew", record},
                          {"mandatory", record}});
}

HRESULT BeanCaller::Execute(unsigned long, IGXObject* input, IGXObject*, IGXObject*, unsigned long, unsigned long,
                            unsigned long, IGXObject*, IGXObject*) {
  GXPtr<IGXValList> in;
  if (!input || input->QueryInterface(IID_IGXValList, in.put_void()) != GX_OK || !g_service) return GXE_POINTER;
  GXPtr<beantest::IGXEBTestContainer> container = Container(g_context.get());
  if (!container) return GXE_NOTAVAILABLE;
  const std::string id = Number(Field(in.get(), "id"));
  const bool inTxn = Field(in.get(), "txn") == "1";
  std::string end = "none";
  if (inTxn && (g_service->Begin() != GX_OK || !Exec(g_rm[0], "INSERT INTO moves VALUES (" + id + ")")))
    end = "failed";
  const unsigned long host = std::strtoul(Field(in.get(), "host").c_str(), nullptr, 10);
  const unsigned long port = std::strtoul(Field(in.get(), "port").c_str(), nullptr, 10);
  const beantest::Outcome out = container->CallRemote(
      "B", Field(in.get(), "method").c_str(), id,
      [&](IGXValList* call, IGXValList* reply) { return CallRemote(beantest::CLSID_BeanServe, host, port, call, reply); });
  if (inTxn && end == "none") {
    if (Field(in.get(), "end") == "rollback")
      end = g_service->Rollback() == GX_OK ? "rolledback" : "failed";
    else
      end = g_service->Commit() == GX_OK ? "committed" : "failed";
  } else if (inTxn) {
    g_service->Rollback();
  }
  Answer(in.get(), std::to_string(out.status) + " " + std::to_string(out.error) + " " + end);
  return GX_OK;
}
