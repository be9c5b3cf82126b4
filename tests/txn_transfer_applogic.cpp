// The transaction engine test's library: a module and an AppLogic.
//   TxnTestResources (a module, after the transaction manager in the
//     engine's list): registers the PostgreSQL databases of the environment's
//     GX_TXN_TEST_DB_A and GX_TXN_TEST_DB_B (libpq connection strings; B may
//     be missing) with the manager as resource managers over the kit's
//     PostgreSQL switch.
//   TxnTransfer: in one global transaction, records the transfer "id" in
//     both databases (moves) and moves "amount" from account "row" of A to
//     the same account of B; a "crash" field names a kit crash point to arm
//     first. Writes "committed" or "failed <code>".
#include <cstdlib>
#include <string>

#include "gx/context_functions.h"
#include "gx/exec.h"
#include "gx/iids.h"
#include "gx/module.h"
#include "gx/module_base.h"
#include "gx/module_glue.h"
#include "gx/ptr.h"
#include "gx/stream.h"
#include "gx/trans.h"
#include "gx/value.h"
#include "pg_xa.h"
#include "txkit/test.h"
#include "txn_remote_applogic.h"

int g_rm[2] = {0, 0};  // the resource managers' ids, set by the module's Init
GXPtr<IGXTxnMgr> g_service;
GXPtr<IGXContext> g_context;

namespace {

// {5A3E0060-1111-2222-3344-556677889980}, {...81}
constexpr GUID CLSID_TxnTestResources =
    GX_GUID(0x5A3E0060, 0x1111, 0x2222, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0x80);
constexpr GUID CLSID_TxnTransfer = GX_GUID(0x5A3E0060, 0x1111, 0x2222, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0x81);

class TxnTestResources final : public IGXModule {
 public:
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXModule, this}});
  }
  GX_REFCOUNTED_IMPL(m_ref)

  HRESULT Init(IGXObject* argument) override {
    GXPtr<IGXContext> context = GXPtr<IGXContext>::Adopt(GXGetContext(argument));
    GXPtr<IGXTxnMgrModule> manager;
    if (!context || GXContextGetObject(context.get(), GX_TXNMGR_MODULE_NAME, IID_IGXTxnMgrModule,
                                       manager.put_void()) != GX_OK ||
        !manager)
      return GXE_NOTAVAILABLE;
    const char* names[2] = {"GX_TXN_TEST_DB_A", "GX_TXN_TEST_DB_B"};
    for (int i = 0; i < 2; ++i) {
      const char* info = std::getenv(names[i]);
      if (!info && i == 1) break;
      unsigned long rmid = 0;
      if (!info || manager->RegisterResource(info, "", &pgxa_switch, 0, &rmid) != GX_OK) return GXE_NOTAVAILABLE;
      g_rm[i] = static_cast<int>(rmid);
    }
    g_context = context;
    DeployBeanB(context.get());
    return manager->GetTxnMgr(g_service.put());
  }
  HRESULT Uninit(IGXObject*) override {
    g_service.reset();
    g_context.reset();
    return GX_OK;
  }

 private:
  ~TxnTestResources() = default;
  GXDllLock m_lock;
  GXBasic m_ref;
};

}  // namespace

bool Exec(int rm, const std::string& sql) {
  PGconn* conn = pgxa_connection(rm);
  if (!conn) return false;
  PGresult* r = PQexec(conn, sql.c_str());
  const ExecStatusType status = PQresultStatus(r);
  PQclear(r);
  return status == PGRES_COMMAND_OK;
}

namespace {

class TxnTransfer final : public GXObjectBase<IGXExec, IID_IGXExec> {
 public:
  HRESULT Execute(unsigned long, IGXObject* input, IGXObject*, IGXObject*, unsigned long, unsigned long, unsigned long,
                  IGXObject*, IGXObject*) override {
    GXPtr<IGXValList> in;
    if (!input || input->QueryInterface(IID_IGXValList, in.put_void()) != GX_OK || !g_service) return GXE_POINTER;
    auto field = [&](const char* name) {
      const char* text = nullptr;
      return GXGetValListString(in.get(), name, &text) == GX_OK && text ? std::string(text) : std::string();
    };
    const long id = std::atol(field("id").c_str()), row = std::atol(field("row").c_str()),
               amount = std::atol(field("amount").c_str());
    if (!field("crash").empty()) txkit_test_crash_at(field("crash").c_str());
    HRESULT hr = g_service->Begin();
    if (hr == GX_OK) {
      const std::string move = "INSERT INTO moves VALUES (" + std::to_string(id) + ")";
      const bool done = Exec(g_rm[0], move) && Exec(g_rm[1], move) &&
                        Exec(g_rm[0], "UPDATE accounts SET balance = balance - " + std::to_string(amount) +
                                          " WHERE id = " + std::to_string(row)) &&
                        Exec(g_rm[1], "UPDATE accounts SET balance = balance + " + std::to_string(amount) +
                                          " WHERE id = " + std::to_string(row));
      hr = done ? g_service->Commit() : (g_service->Rollback(), GXE_NOTAVAILABLE);
    }
    uint16_t type = 0;
    GXVALUE value{};
    GXPtr<IGXStream> stream;
    if (GXGetValList(in.get(), "GX_stream", &type, &value) == GX_OK && value.punkVal)
      value.punkVal->QueryInterface(IID_IGXStream, stream.put_void());
    const std::string text = hr == GX_OK ? "committed" : "failed " + std::to_string(hr);
    if (stream) stream->Send(0, text.data(), text.size());
    return GX_OK;
  }
};

using GXCFTxnTestResources = GXInlineFactory<TxnTestResources>;

}  // namespace

GX_MODULE_ENTRY_INLINE_MULTI(gx::glue::Entry<GXCFTxnTestResources>(CLSID_TxnTestResources),
                             gx::glue::Entry<GXInlineFactory<TxnTransfer>>(CLSID_TxnTransfer),
                             gx::glue::Entry<GXInlineFactory<TxnCaller>>(CLSID_TxnCaller),
                             gx::glue::Entry<GXInlineFactory<TxnCallee>>(CLSID_TxnCallee),
                             gx::glue::Entry<GXInlineFactory<HandCaller>>(CLSID_HandCaller),
                             gx::glue::Entry<GXInlineFactory<HandPrepare>>(CLSID_HandPrepare),
                             gx::glue::Entry<GXInlineFactory<HandCommit>>(CLSID_HandCommit),
                             gx::glue::Entry<GXInlineFactory<BeanCaller>>(CLSID_BeanCaller),
                             gx::glue::Entry<GXInlineFactory<TxnAdminCall>>(CLSID_TxnAdminCall))
