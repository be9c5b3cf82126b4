// Connects of the Sybase driver on libgxct through the kit's cascade: the
// server and database of "server:database", USE, refused and busy logins,
// one cache item per server, names that cannot stand in USE, and the
// password never shown.
#include "syb_test_support.h"

namespace sybtest {
namespace {

class SybConnect : public SybTest {
 protected:
  HRESULT Connect(const GXPtr<IGXValList>& props, GXPtr<IGXDataConn>* out, unsigned long flags = 0) {
    return module->CreateConn(flags, 32, props.get(), out->put());
  }
  static size_t SentWith(const std::string& part) {
    size_t n = 0;
    for (const std::string& text : Sent()) n += text.find(part) != std::string::npos;
    return n;
  }
};

TEST_F(SybConnect, TheServerAndDatabaseOfTheDbProperty) {
  Start();
  const struct {
    const char* db;
    const char* use;
  } cases[] = {{"srv1:pubs", "USE pubs"}, {"pubs", "USE pubs"}, {"srv2:other", "USE other"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.db);
    gxct_reset();
    GXPtr<IGXDataConn> conn;
    ASSERT_EQ(Connect(Props(c.db), &conn, 0x1), GX_OK) << AllRecords();
    EXPECT_EQ(SentWith(c.use), 1u);
    unsigned long driver = 0;
    EXPECT_EQ(conn->GetDriver(&driver), GX_OK);
    EXPECT_EQ(driver, 32u);
  }
  // "srv1:" has no database: refused after the connect, nothing sent.
  gxct_reset();
  GXPtr<IGXDataConn> none;
  EXPECT_EQ(Connect(Props("srv1:"), &none), 0x8024000Du);
  EXPECT_FALSE(none);
  EXPECT_EQ(SentWith("USE"), 0u);
  EXPECT_EQ(Records(0x8031001B, "[new connection]"), 1u) << AllRecords();
  // A database name that is no identifier is never sent.
  EXPECT_EQ(Connect(Props("srv1:pubs; drop table x"), &none), 0x8024000Du);
  EXPECT_EQ(SentWith("drop"), 0u);
  // An unknown server.
  EXPECT_NE(Connect(Props("nowhere:pubs"), &none), GX_OK);
  EXPECT_FALSE(none);
}

TEST_F(SybConnect, ARefusedLoginFailsAtOnceAndABusyOneStealsAfterTwoTries) {
  Start();
  gxct_script_login("srv1", "sa", GXCT_LOGIN_REFUSED, 10);
  GXPtr<IGXDataConn> conn;
  EXPECT_EQ(Connect(Props(), &conn), 0x80240011u);
  EXPECT_EQ(Records(0x8031001B, "[new connection]"), 1u) << AllRecords();
  EXPECT_EQ(Records(0x8031001C), 0u) << "no wait";
  EXPECT_EQ(Records(0x80310002, "CreateConnInternal ct_connect(): Sybase Server Error: Error Number 4002"), 1u)
      << AllRecords();
  unsigned long code = 0;
  GXPtr<IGXError> error;
  ASSERT_EQ(module->QueryInterface(IID_IGXError, error.put_void()), GX_OK);
  EXPECT_EQ(error->GetErrorCodeNum(&code), GX_OK);
  EXPECT_EQ(code, 27u) << "the cascade's record is the last word";
  gxct_reset();

  // Busy twice: the first new connection fails on both tries, the cascade
  // goes on and its second new connection is made.
  gxct_script_login("srv1", "sa", GXCT_LOGIN_BUSY, 2);
  ASSERT_EQ(Connect(Props(), &conn), GX_OK) << AllRecords();
  EXPECT_EQ(Records(0x8031001B), 1u) << "only the refused login's record";
}

TEST_F(SybConnect, OneDataSourceOnTwoServersIsTwoItems) {
  Start();
  GXPtr<IGXDataConn> first;
  ASSERT_EQ(Connect(Props("srv1:pubs"), &first), GX_OK);
  first.reset();  // back to its item
  const uint32_t made = module->Stats().connectionsMade;
  GXPtr<IGXDataConn> second;
  ASSERT_EQ(Connect(Props("srv2:pubs"), &second), GX_OK);
  EXPECT_EQ(module->Stats().connectionsMade, made + 1) << "srv1's free connection was not handed out for srv2";
  GXPtr<IGXDataConn> again;
  ASSERT_EQ(Connect(Props("srv1:pubs"), &again), GX_OK);
  EXPECT_EQ(module->Stats().connectionsMade, made + 1) << "srv1's own was";
}

TEST_F(SybConnect, PasswordsShowAsAtMost32Xs) {
  Start();
  for (const std::string& password : {std::string("abcdef"), std::string(40, 'p')}) {
    GXPtr<IGXDataConn> conn;
    EXPECT_NE(Connect(Props("srv1:pubs", "sa", password.c_str()), &conn, 0x1), GX_OK);
    const std::string masked(std::min<size_t>(password.size(), 32), 'x');
    EXPECT_EQ(Records(0x8031001B, "PASS=" + masked), 1u) << AllRecords();
    EXPECT_EQ(Records(0x8031001B, password), 0u);
  }
  EXPECT_NE(ErrorMessage(static_cast<IGXModuleData*>(module.get())).find("xxxxxx"), std::string::npos);
}

}  // namespace
}  // namespace sybtest
