// Connecting: logins, server lookup, scripted answers, properties, and
// calls on null, dropped or closed handles.
#include "ct_fixture.h"

namespace ct_test {
namespace {

// Checks how connections are made, refused, configured and torn down, from the return codes and
// from the messages each connection collects. The base fixture supplies an initialised context and
// a server directory but no connection, so the tests open their own with Connect. That helper
// answers null on failure, so the messages of a refused login are read through last_con_.
// TakeMessages empties the queue, so each expected count covers what happened since the previous
// call on that connection.
class ConnectTest : public CtTest {};

TEST_F(ConnectTest, LoginsAndServers) {
  struct Case {
    const char* name;
    const char* user;
    const char* password;
    const char* server;
    CS_RETCODE rc;
    CS_INT server_message;  // 0: none
    size_t client_messages;
  };
  // Refused logins are answered by the server with message 4002, whereas an unknown server is
  // noticed on the client side, since there is no server to answer. The null server name relies on
  // the default line of the configuration, which points to srv1.
  const Case cases[] = {
      {"right password", "sa", "secret", "srv1", CS_SUCCEED, 0, 0},
      {"default server", "sa", "secret", nullptr, CS_SUCCEED, 0, 0},
      {"wrong password", "sa", "Secret", "srv1", CS_FAIL, 4002, 0},
      {"empty password", "sa", "", "srv1", CS_FAIL, 4002, 0},
      {"unknown user", "nobody", "secret", "srv1", CS_FAIL, 4002, 0},
      {"unknown server", "sa", "secret", "srv9", CS_FAIL, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Connect(c.user, c.password, c.server);
    EXPECT_EQ(last_connect_, c.rc);
    Messages m = TakeMessages(last_con_);
    EXPECT_EQ(m.client.size(), c.client_messages);
    if (c.server_message) {
      // This must stop the test on a wrong count, because the next lines index the first message.
      ASSERT_EQ(m.server.size(), 1u);
      EXPECT_EQ(m.server[0].msgnumber, c.server_message);
      EXPECT_STREQ(m.server[0].svrname, "srv1");
    } else {
      EXPECT_TRUE(m.server.empty());
    }
    // The results go unchecked because four of the six cases never connected and have nothing to
    // close.
    ct_close(last_con_, CS_FORCE_CLOSE);
    ct_con_drop(last_con_);
  }
}

TEST_F(ConnectTest, PasswordsAreStoredHashed) {
  sqlite3* db = nullptr;
  // This reads the server's own login table directly, where SetUp stored the password "secret".
  // SQLite's LIKE ignores ASCII case, so the password in capitals would be found too.
  ASSERT_EQ(sqlite3_open((server_dir_ / "master.db").c_str(), &db), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT count(*) FROM logins WHERE hash LIKE '%secret%' OR salt LIKE '%secret%'",
                               -1, &st, nullptr),
            SQLITE_OK);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(st, 0), 0);
  // The statement has to be finalized first, as sqlite3_close refuses to close a database with
  // unfinalized statements.
  sqlite3_finalize(st);
  sqlite3_close(db);
  CS_CONNECTION* con = Connect();
  ASSERT_NE(con, nullptr);
  char buf[64];
  // Connect set the password on this handle, yet it cannot be read back: the property can be
  // written but not fetched.
  EXPECT_EQ(ct_con_props(con, CS_GET, CS_PASSWORD, buf, sizeof buf, nullptr), CS_FAIL);
}

TEST_F(ConnectTest, ScriptedLoginAnswers) {
  // The last argument is how many logins the script answers. One refusal here and two busy answers
  // below use up three connects, so the fourth reaches the real login check with the same correct
  // password.
  gxct_script_login("srv1", "sa", GXCT_LOGIN_REFUSED, 1);
  EXPECT_EQ(Connect(), nullptr);
  Messages refused = TakeMessages(last_con_);
  ASSERT_EQ(refused.server.size(), 1u);
  EXPECT_EQ(refused.server[0].msgnumber, 4002);

  gxct_script_login("srv1", "sa", GXCT_LOGIN_BUSY, 2);
  EXPECT_EQ(Connect(), nullptr);
  EXPECT_EQ(Connect(), nullptr);
  // Each Connect allocates a new connection with its own messages, so this sees just the second
  // busy answer.
  Messages busy = TakeMessages(last_con_);
  ASSERT_EQ(busy.client.size(), 1u);
  EXPECT_TRUE(busy.server.empty());
  // msgnumber packs several parts into one value, and CS_NUMBER takes out the message number.
  EXPECT_EQ(CS_NUMBER(busy.client[0].msgnumber), 5);

  EXPECT_NE(Connect(), nullptr);  // the script is used up
}

TEST_F(ConnectTest, ConfigurationProblemsAreClientMessages) {
  // Opening the stream truncates the file, so the srv1 entry is gone, and the temporary is closed
  // at the end of the statement. The context was initialised while the file was still good, so the
  // failure shows that the configuration is read when connecting.
  std::ofstream(config_) << "this line has no equals sign\n";
  EXPECT_EQ(Connect(), nullptr);
  EXPECT_EQ(TakeMessages(last_con_).client.size(), 1u);
  // SetUp sets the variable again for the next test, so nothing has to be restored here.
  unsetenv("GXCT_CONFIG");
  EXPECT_EQ(Connect(), nullptr);
  EXPECT_EQ(TakeMessages(last_con_).client.size(), 1u);
}

TEST_F(ConnectTest, PropertiesAndOptions) {
  CS_CONNECTION* con = Connect();
  ASSERT_NE(con, nullptr);
  CS_CONTEXT* parent = nullptr;
  EXPECT_EQ(ct_con_props(con, CS_GET, CS_PARENT_HANDLE, &parent, CS_UNUSED, nullptr), CS_SUCCEED);
  EXPECT_EQ(parent, ctx_);
  char user[8];
  CS_INT len = 0;
  EXPECT_EQ(ct_con_props(con, CS_GET, CS_USERNAME, user, sizeof user, &len), CS_SUCCEED);
  EXPECT_STREQ(user, "sa");
  EXPECT_EQ(ct_con_props(con, CS_SET, CS_USERNAME, const_cast<char*>("x"), CS_NULLTERM, nullptr), CS_FAIL);
  CS_INT size = 0x7FFFFFFF;
  EXPECT_EQ(ct_options(con, CS_SET, CS_OPT_TEXTSIZE, &size, CS_UNUSED, nullptr), CS_SUCCEED);
  // Clearing the variable makes sure the value compared below came from the library and is not
  // left over from the set.
  size = 0;
  EXPECT_EQ(ct_options(con, CS_GET, CS_OPT_TEXTSIZE, &size, CS_UNUSED, nullptr), CS_SUCCEED);
  EXPECT_EQ(size, 0x7FFFFFFF);
  CS_INT zero = 0;
  EXPECT_EQ(ct_options(con, CS_SET, CS_OPT_TEXTSIZE, &zero, CS_UNUSED, nullptr), CS_FAIL);
  CS_INT max = 1, sync = CS_SYNC_IO, async = CS_ASYNC_IO;
  // The limit is set while one connection is already open, and that one counts towards it.
  EXPECT_EQ(ct_config(ctx_, CS_SET, CS_MAX_CONNECT, &max, CS_UNUSED, nullptr), CS_SUCCEED);
  EXPECT_EQ(ct_config(ctx_, CS_SET, CS_NETIO, &sync, CS_UNUSED, nullptr), CS_SUCCEED);
  EXPECT_EQ(ct_config(ctx_, CS_SET, CS_NETIO, &async, CS_UNUSED, nullptr), CS_FAIL);
  EXPECT_EQ(Connect(), nullptr);  // one connection allowed, one open
  EXPECT_EQ(TakeMessages(last_con_).client.size(), 1u);
  // The refused CS_ASYNC_IO was set on the context and the refused connect reported on its own new
  // connection, so neither adds to this count.
  EXPECT_EQ(TakeMessages(con).client.size(), 2u);  // the user set while open, the zero text size
}

TEST_F(ConnectTest, NullDroppedAndClosedHandles) {
  CS_CONNECTION* con = Connect();
  ASSERT_NE(con, nullptr);
  CS_COMMAND* cmd = nullptr;
  ASSERT_EQ(ct_cmd_alloc(con, &cmd), CS_SUCCEED);
  ASSERT_EQ(ct_cmd_drop(cmd), CS_SUCCEED);
  // A dropped command: CS_FAIL, and a message on the connection it had.
  EXPECT_EQ(ct_command(cmd, CS_LANG_CMD, "select 1", CS_NULLTERM, CS_UNUSED), CS_FAIL);
  EXPECT_EQ(ct_send(cmd), CS_FAIL);
  EXPECT_EQ(TakeMessages(con).client.size(), 2u);
  CS_INT type;
  // A null handle leads to no connection that could hold a message, so the return code is the
  // whole answer.
  EXPECT_EQ(ct_results(nullptr, &type), CS_FAIL);
  EXPECT_EQ(ct_send(nullptr), CS_FAIL);
  EXPECT_EQ(ct_fetch(nullptr, CS_UNUSED, CS_UNUSED, CS_UNUSED, nullptr), CS_FAIL);
  EXPECT_EQ(ct_con_props(nullptr, CS_SET, CS_USERNAME, const_cast<char*>("x"), CS_NULLTERM, nullptr), CS_FAIL);
  EXPECT_EQ(ct_diag(nullptr, CS_INIT, CS_UNUSED, CS_UNUSED, nullptr), CS_FAIL);
  int not_a_handle = 0;
  // A pointer to something that was never a command must be refused in the same way as a null one.
  EXPECT_EQ(ct_send(reinterpret_cast<CS_COMMAND*>(&not_a_handle)), CS_FAIL);

  // A closed connection refuses to send and to close again.
  ASSERT_EQ(ct_cmd_alloc(con, &cmd), CS_SUCCEED);
  ASSERT_EQ(ct_close(con, CS_UNUSED), CS_SUCCEED);
  // ct_command merely stores the text, so it succeeds on a closed connection; ct_send is the call
  // that needs the server.
  EXPECT_EQ(ct_command(cmd, CS_LANG_CMD, "select 1", CS_NULLTERM, CS_UNUSED), CS_SUCCEED);
  EXPECT_EQ(ct_send(cmd), CS_FAIL);
  EXPECT_EQ(ct_close(con, CS_UNUSED), CS_FAIL);
  // The messages are for the failed send and the second close. They must be taken before the drop,
  // which makes the handle invalid.
  EXPECT_EQ(TakeMessages(con).client.size(), 2u);
  ASSERT_EQ(ct_con_drop(con), CS_SUCCEED);
  EXPECT_EQ(ct_send(cmd), CS_FAIL);  // dropped with its connection
  EXPECT_EQ(ct_con_drop(con), CS_FAIL);
}

TEST_F(ConnectTest, ContextLifecycle) {
  // The test uses a context of its own, because TearDown still has to exit and drop ctx_.
  CS_CONTEXT* ctx = nullptr;
  EXPECT_EQ(cs_ctx_alloc(9999, &ctx), CS_FAIL);
  ASSERT_EQ(cs_ctx_alloc(CS_VERSION_100, &ctx), CS_SUCCEED);
  CS_CONNECTION* con = nullptr;
  EXPECT_EQ(ct_con_alloc(ctx, &con), CS_FAIL);  // before ct_init
  ASSERT_EQ(ct_init(ctx, CS_VERSION_100), CS_SUCCEED);
  ASSERT_EQ(ct_con_alloc(ctx, &con), CS_SUCCEED);
  EXPECT_EQ(cs_ctx_drop(ctx), CS_FAIL);  // before ct_exit
  // An unforced exit succeeds because con was allocated but never connected.
  EXPECT_EQ(ct_exit(ctx, CS_UNUSED), CS_SUCCEED);  // nothing open
  EXPECT_EQ(ct_con_drop(con), CS_FAIL);            // ct_exit dropped it
  EXPECT_EQ(cs_ctx_drop(ctx), CS_SUCCEED);
  EXPECT_EQ(cs_ctx_drop(ctx), CS_FAIL);
}

}  // namespace
}  // namespace ct_test
