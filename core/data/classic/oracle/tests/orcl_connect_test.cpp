// Connects through the kit's cascade on libgxoci: the cache item a data
// source and database share, reuse, a busy server, refused logons with their
// texts, the flags, passwords that hold '/' and '@', and a cache hit served
// while another logon runs.
#include <atomic>
#include <chrono>
#include <thread>

#include "orcl_test_support.h"

namespace orcltest {
namespace {

class OrclConnect : public OrclTest {
 protected:
  HRESULT Connect(IGXValList* props, GXPtr<IGXDataConn>* conn, unsigned long flags = 0) {
    return module->CreateConn(flags, 16, props, conn->put());
  }
};

TEST_F(OrclConnect, UsersOfOneDataSourceShareAnItemAndAConnectionIsUsedAgain) {
  ASSERT_EQ(gxoci_test::add_user(Path("main.db"), "adams", "pw"), 0);
  Start("CacheDebugMsgs = 1\n");
  GXPtr<IGXDataConn> a, b;
  ASSERT_EQ(Connect(Props().get(), &a), GX_OK) << AllRecords();
  ASSERT_EQ(Connect(Props("adams", "pw").get(), &b), GX_OK) << AllRecords();
  EXPECT_EQ(module->ConnCache().Count(), 1u);
  EXPECT_EQ(module->Stats().connectionsMade.load(), 2u);
  unsigned long driver = 0;
  EXPECT_EQ(a->GetDriver(&driver), GX_OK);
  EXPECT_EQ(driver, 16u);
  a.reset();
  ASSERT_EQ(Connect(Props().get(), &a), GX_OK);
  EXPECT_EQ(module->Stats().connectionsMade.load(), 2u);  // the released one, again
  EXPECT_EQ(module->Stats().connectionsOpen.load(), 2u);
  EXPECT_GE(Records(0x80290007), 1u) << AllRecords();
  a.reset();
  b.reset();
  EXPECT_EQ(module->Stats().connectionsOpen.load(), 2u);  // both kept free
}

TEST_F(OrclConnect, ABusyServerIsTriedTwiceThenTheCacheMakesRoom) {
  ASSERT_EQ(gxoci_test::add_user(Path("main.db"), "adams", "pw"), 0);
  Start();
  GXPtr<IGXDataConn> other;
  ASSERT_EQ(Connect(Props("adams", "pw").get(), &other), GX_OK);
  other.reset();  // a free connection of another user
  const int before = gxoci_test::calls("olog");
  gxoci_test::script_logons({20, 20});
  GXPtr<IGXDataConn> conn;
  ASSERT_EQ(Connect(Props().get(), &conn), GX_OK) << AllRecords();
  EXPECT_EQ(gxoci_test::calls("olog") - before, 3);  // two busy, then one after the room was won
  EXPECT_EQ(module->Stats().connectionsOpen.load(), 1u);  // adams' closed for it

  // With flag 8 a busy server ends the connect at its first logon step.
  conn.reset();
  gxoci_test::script_logons({568, 568});
  GXPtr<IGXDataConn> none;
  EXPECT_EQ(Connect(Props("adams", "pw").get(), &none, 0x8), 0x80240019u);
  EXPECT_EQ(Records(0x8029001B, "connect failed: [new connection]"), 1u) << AllRecords();
}

TEST_F(OrclConnect, ARefusedLogonGivesItsTextThenTheConnectFailure) {
  Start();
  struct Case {
    GXPtr<IGXValList> props;
    const char* text;
  } cases[] = {
      {Props("scott", "wrong"), "ORA-01017: invalid username/password; logon denied"},
      {Props("scott", "tiger", "elsewhere"), "ORA-12154: TNS:could not resolve service name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    log->Clear();
    GXPtr<IGXDataConn> conn;
    EXPECT_EQ(Connect(c.props.get(), &conn), 0x80240011u);
    EXPECT_FALSE(conn);
    EXPECT_EQ(Records(0x80290002, std::string("CreateConnInternal olog(): ") + c.text), 1u) << AllRecords();
    EXPECT_EQ(Records(0x8029001B, "connect failed: [new connection]: DSN=books"), 1u);
    EXPECT_EQ(ErrorCode(static_cast<IGXModuleData*>(module.get())), "27");
  }
  EXPECT_EQ(ErrorMessage(static_cast<IGXModuleData*>(module.get())),
            "connect failed: [new connection]: DSN=books,DB=elsewhere,USER=scott,PASS=xxxxx");
  EXPECT_EQ(module->ConnCache().Count(), 0u);  // nothing half-made stays
  gxoci_test::script_logons({3113});
  GXPtr<IGXDataConn> conn;
  EXPECT_EQ(Connect(Props().get(), &conn), 0x80240011u);
  EXPECT_EQ(Records(0x80290002, "ORA-3113: please use oerr to look up this error"), 1u) << AllRecords();
}

TEST_F(OrclConnect, FlagOneOpensANewConnectionAndFlagEightStopsAtTheLimit) {
  Start("CacheMaxConn = 1\n");
  GXPtr<IGXDataConn> first;
  ASSERT_EQ(Connect(Props().get(), &first), GX_OK);
  first.reset();
  GXPtr<IGXDataConn> fresh;
  ASSERT_EQ(Connect(Props().get(), &fresh, 0x1), GX_OK);
  EXPECT_EQ(module->Stats().connectionsMade.load(), 2u);  // the free one was not taken
  GXPtr<IGXDataConn> cached;
  ASSERT_EQ(Connect(Props().get(), &cached), GX_OK);
  EXPECT_EQ(module->Stats().connectionsMade.load(), 2u);
  GXPtr<IGXDataConn> none;
  EXPECT_EQ(Connect(Props().get(), &none, 0x8), 0x80240019u);  // the item holds CacheMaxConn
}

TEST_F(OrclConnect, TheThreeTextsOfALogonStayApart) {
  ASSERT_EQ(gxoci_test::add_user(Path("main.db"), "eve", "pw/x@other"), 0);
  std::ofstream(Path("aliases.conf")) << "main = main.db\nother = other.db\n";
  ASSERT_EQ(gxoci_test::add_user(Path("other.db"), "scott", "tiger"), 0);
  Start();
  GXPtr<IGXDataConn> conn;
  EXPECT_EQ(Connect(Props("eve", "pw/x@other").get(), &conn), GX_OK) << AllRecords();
  conn.reset();
  // Neither a password nor a user name can name another database.
  EXPECT_EQ(Connect(Props("scott", "tiger@other", "main").get(), &conn), 0x80240011u);
  EXPECT_EQ(Connect(Props("scott@other", "tiger", "main").get(), &conn), 0x80240011u);
  EXPECT_EQ(Connect(Props("scott/tiger@other", "", "main").get(), &conn), 0x80240011u);
  // Compared whole: a long password is not cut to fit a field.
  const std::string longPassword(40, 'p');
  ASSERT_EQ(gxoci_test::add_user(Path("main.db"), "long", longPassword), 0);
  EXPECT_EQ(Connect(Props("long", longPassword.c_str()).get(), &conn), GX_OK);
  conn.reset();
  EXPECT_EQ(Connect(Props("long", longPassword.substr(0, 15).c_str()).get(), &conn), 0x80240011u);
  // Unreadable properties.
  const std::string huge(600, 'd');
  EXPECT_EQ(Connect(Props("scott", "tiger", huge.c_str()).get(), &conn), 0x80240002u);
  EXPECT_EQ(Records(0x8029001E), 1u);
}

TEST_F(OrclConnect, ACacheHitIsServedWhileAnotherLogonRuns) {
  ASSERT_EQ(gxoci_test::add_user(Path("main.db"), "adams", "pw"), 0);
  Start();
  GXPtr<IGXDataConn> cached;
  ASSERT_EQ(Connect(Props().get(), &cached), GX_OK);
  cached.reset();
  const int before = gxoci_test::calls("olog");
  gxoci_test::delay_next("olog", 3000);
  std::atomic<bool> slowDone{false};
  std::thread slow([&] {
    GXPtr<IGXDataConn> conn;
    EXPECT_EQ(module->CreateConn(0, 16, Props("adams", "pw").get(), conn.put()), GX_OK);
    slowDone = true;
  });
  while (gxoci_test::calls("olog") == before) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  GXPtr<IGXDataConn> hit;
  ASSERT_EQ(Connect(Props().get(), &hit), GX_OK);
  EXPECT_FALSE(slowDone.load());  // served from the cache while the other logon still ran
  slow.join();
  EXPECT_EQ(module->Stats().connectionsMade.load(), 2u);
}

}  // namespace
}  // namespace orcltest
