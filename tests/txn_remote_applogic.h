// The AppLogics of the transaction test library that carry a transaction to
// another engine by hand, as the bean-call interceptors will: the caller's
// kit message travels in a serialised transaction service context in the
// input of a remote request, the callee's reply message comes back in its
// output.
//   TxnCaller (fields id, row, amount; host and port of the callee's
//     engine; fail, crash and calleeCrash): in one global transaction records
//     the transfer "id" in its database (moves) and takes "amount" from
//     account "row", then calls TxnCallee on the other engine, hands its
//     reply to the kit and commits. "crash" names a kit crash point armed
//     here, "calleeCrash" one armed in the callee. Writes "committed" or
//     "failed <code>".
//   TxnCallee: imports the caller's transaction, records the transfer and
//     adds "amount" to the account in its database ("fail" = 1: its update
//     fails and it rolls the transaction back), and replies.
#pragma once

#include <string>

#include "gx/context.h"
#include "gx/exec.h"
#include "gx/iids.h"
#include "gx/module_base.h"
#include "gx/ptr.h"
#include "gx/trans.h"
#include "gx/value.h"

// {5A3E0060-1111-2222-3344-556677889982}, {...83}
inline constexpr GUID CLSID_TxnCaller =
    GX_GUID(0x5A3E0060, 0x1111, 0x2222, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0x82);
inline constexpr GUID CLSID_TxnCallee =
    GX_GUID(0x5A3E0060, 0x1111, 0x2222, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0x83);
// The bean caller (txn_bean_applogic.cpp): {...87}.
inline constexpr GUID CLSID_BeanCaller =
    GX_GUID(0x5A3E0060, 0x1111, 0x2222, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0x87);
// One administration command to this engine's manager (txn_admin_applogic.cpp): {...88}.
inline constexpr GUID CLSID_TxnAdminCall =
    GX_GUID(0x5A3E0060, 0x1111, 0x2222, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0x88);
// The hand-made peer (txn_hand_applogic.cpp): {...84}, {...85}, {...86}.
inline constexpr GUID CLSID_HandCaller =
    GX_GUID(0x5A3E0060, 0x1111, 0x2222, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0x84);
inline constexpr GUID CLSID_HandPrepare =
    GX_GUID(0x5A3E0060, 0x1111, 0x2222, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0x85);
inline constexpr GUID CLSID_HandCommit =
    GX_GUID(0x5A3E0060, 0x1111, 0x2222, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0x86);

extern int g_rm[2];
extern GXPtr<IGXTxnMgr> g_service;
extern GXPtr<IGXContext> g_context;
// A statement on the branch of resource manager `rm` that this thread holds.
bool Exec(int rm, const std::string& sql);
// The AppLogic `classId` with `in` and `out` on the engine at host and
// port, waited for.
HRESULT CallRemote(const GUID& classId, unsigned long host, unsigned long port, IGXValList* in, IGXValList* out);
// The text as the request's reply.
void Answer(IGXValList* in, const std::string& text);
// Bean B on the engine's test bean container, when it has one.
void DeployBeanB(IGXContext* context);

class TxnCaller final : public GXObjectBase<IGXExec, IID_IGXExec> {
 public:
  HRESULT Execute(unsigned long, IGXObject* input, IGXObject*, IGXObject*, unsigned long, unsigned long,
                  unsigned long, IGXObject*, IGXObject*) override;
};

#define GX_TXN_TEST_APPLOGIC(name)                                                                             \
  class name final : public GXObjectBase<IGXExec, IID_IGXExec> {                                             \
   public:                                                                                                   \
    HRESULT Execute(unsigned long, IGXObject* input, IGXObject* output, IGXObject*, unsigned long, unsigned long, \
                    unsigned long, IGXObject*, IGXObject*) override;                                        \
  };
GX_TXN_TEST_APPLOGIC(TxnCallee)
GX_TXN_TEST_APPLOGIC(HandCaller)
GX_TXN_TEST_APPLOGIC(HandPrepare)
GX_TXN_TEST_APPLOGIC(HandCommit)
GX_TXN_TEST_APPLOGIC(BeanCaller)
GX_TXN_TEST_APPLOGIC(TxnAdminCall)
#undef GX_TXN_TEST_APPLOGIC
