// The transaction listener in a process without a Java VM: nothing to keep
// in step, so every call answers 0 with `ok` as preset, and that is said once.
#include "data2_test_support.h"
#include "txn_listener.h"

namespace data2test {
namespace {

TEST_F(Data2Test, WithoutAVMTheListenerLetsTransactionsEndAsTheyWould) {
  Start(Conf());
  ASSERT_TRUE(txnMgr->Resource());
  for (unsigned long tid : {3ul, 4ul}) {
    FakeTxnMgr::Outcome o = txnMgr->Complete(tid, true);
    EXPECT_EQ(o.ok, 1);
    EXPECT_TRUE(o.committed);
    EXPECT_EQ(o.before, GX_OK);
    EXPECT_EQ(o.after, GX_OK);
    EXPECT_EQ(o.finish, GX_OK);
  }
  EXPECT_EQ(Logged(GXM_DA2_LISTENER_NOVM), 1u);

  void* out = nullptr;
  EXPECT_EQ(txnMgr->Resource()->QueryInterface(IID_IGXTxnResource, &out), GX_OK);
  static_cast<IUnknown*>(out)->Release();
  EXPECT_EQ(txnMgr->Resource()->QueryInterface(IID_IGXDBError, &out), GXE_CF_NOINTERFACE);

  Start(Conf(), false);  // no transaction manager: nothing to register with
  EXPECT_FALSE(module->TxnMgr());
}

}  // namespace
}  // namespace data2test
