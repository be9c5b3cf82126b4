// The transaction listener in a real VM (started with -Xcheck:jni): the Java
// class decides commit or rollback, its failures roll back and are logged
// and cleared, and a thread new to the VM is attached.
#include <thread>

#include "data2_test_support.h"
#include "gxjvm.h"
#include "test_vm.h"
#include "txn_listener.h"

namespace data2test {
namespace {

class ListenerVM : public Data2Test {
 protected:
  // Runs once before the first test. With the fatal assertion here, a VM that does not start is
  // reported for the suite rather than as wrong answers from the listener.
  static void SetUpTestSuite() { ASSERT_EQ(GXStartTestVM(), GX_OK) << "GX_JVM_TEST_CLASSES names the test classes"; }
  // Reads back what the Java class recorded. The expected values follow tid * 10 + committed:
  // transaction 4 committed gives 41, transaction 7 rolled back gives 70.
  static long Last() {
    ExecEnv* ee = EE();
    return execute_java_static_method(ee, FindClass(ee, GX_LOCAL_TXN_LISTENER_CLASS, 1), "last", "()I");
  }
};

TEST_F(ListenerVM, TheJavaClassDecidesAndItsFailuresRollBack) {
  Start(Conf());
  ASSERT_TRUE(txnMgr->Resource()) << "the listener is registered";
  EXPECT_EQ(txnMgr->finishInits, 1);
  struct Case {
    const char* name;
    unsigned long tid;
    char ok;
    bool committed;
    HRESULT before, finish;
    long last;
  };
  const Case cases[] = {
      {"may commit", 4, 1, true, GX_OK, GX_OK, 41},
      {"beforeCompletion false rolls back", 7, 0, false, GX_OK, GX_OK, 70},
      {"afterFinish 5 is a failure", 5, 0, false, GX_OK, GXE_NOTAVAILABLE, 50},
      {"a throwing beforeCompletion rolls back", 13, 0, false, GXE_NOTAVAILABLE, GX_OK, 130},
  };
  // The cases run in order on one thread, so an exception left by one would disturb the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeTxnMgr::Outcome o = txnMgr->Complete(c.tid, true);
    EXPECT_EQ(o.ok, c.ok);
    EXPECT_EQ(o.committed, c.committed);
    EXPECT_EQ(o.before, c.before);
    EXPECT_EQ(o.after, GX_OK);
    EXPECT_EQ(o.finish, c.finish);
    EXPECT_EQ(Last(), c.last);
    EXPECT_EQ(exceptionOccurred(EE()), 0) << "nothing left pending";
  }
  // Of the four cases only the throwing one is logged. The afterFinish answer of 5 reaches the
  // caller as a code, without a record.
  ASSERT_EQ(Logged(GXM_DA2_LISTENER_JAVAFAIL), 1u);
  EXPECT_NE(log->RecordsOf(GXM_DA2_LISTENER_JAVAFAIL)[0].text.find("synchronisation failed for 13"), std::string::npos);
  EXPECT_EQ(Logged(GXM_DA2_LISTENER_NOVM), 0u);

  FakeTxnMgr::Outcome other{};
  std::thread t([&] { other = txnMgr->Complete(8, true); });
  // The join comes before `other` is read, so the outcome is complete and not shared between
  // threads.
  t.join();
  EXPECT_EQ(other.ok, 1) << "a new thread is attached and called through";
  EXPECT_TRUE(other.committed);
  EXPECT_EQ(Last(), 81);

  char* none = nullptr;
  // Checked on the listener itself, because Complete offers no way to pass a null `ok`.
  EXPECT_EQ(txnMgr->Resource()->BeforeCompletion(2, none), GXE_POINTER);
}

}  // namespace
}  // namespace data2test
