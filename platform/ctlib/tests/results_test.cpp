// The results loop of each kind of command, array fetching, messages read
// inline, and calls made out of order.
#include "ct_fixture.h"

namespace ct_test {
namespace {

// Each test sends SQL, a dynamic statement or an RPC through the fixture's connection and compares
// the result types, rows, counts and messages that come back with fixed lists. Control runs from
// building a command to ct_send, then ct_results until the results end, with rows fetched in
// between. The tests share table t, seeded with two rows, and a message queue on con_ that
// TakeMessages empties, so a count covers what arrived since the last call. Results pending on
// cmd_ must be drained or cancelled before it takes another command. Procedures are registered by
// name, not per connection, and their tests unregister them.
class ResultsTest : public ConnectedTest {
 protected:
  // The base SetUp comes first because the statements need con_. The final TakeMessages drops
  // whatever the setup left queued, so the message counts in the tests start at zero.
  void SetUp() override {
    ConnectedTest::SetUp();
    Run(con_, "create table t (id int not null, name varchar(20) null, amount money null)");
    Run(con_, "insert into t values (1, 'one', 1.5); insert into t values (2, 'two', NULL)");
    TakeMessages(con_);
  }

  // Stops after ct_send, so the results stay pending on cmd_ and the caller must read or cancel
  // them. A failed ASSERT here leaves only this helper, and the test goes on.
  void Send(const char* sql) {
    ASSERT_EQ(ct_command(cmd_, CS_LANG_CMD, sql, CS_NULLTERM, CS_UNUSED), CS_SUCCEED);
    ASSERT_EQ(ct_send(cmd_), CS_SUCCEED);
  }
};

// 1,048,576 bytes. LanguageTextInPieces expects a text one byte longer to be refused by ct_command
// itself.
constexpr size_t kMaxText = 1024 * 1024;
// In the lists below, a statement that works yields ROW or OK and then DONE, while a failing one
// yields FAIL with no DONE after it.
constexpr CS_INT ROW = CS_ROW_RESULT, DONE = CS_CMD_DONE, OK = CS_CMD_SUCCEED, FAIL = CS_CMD_FAIL;

// The cases share t and run in order: the third sets both names to 'x', which the last query of
// this test relies on.
TEST_F(ResultsTest, LanguageCommands) {
  struct Case {
    const char* sql;
    std::vector<CS_INT> types;
    CS_INT count;  // row count at the last CMD_SUCCEED or CMD_DONE
    size_t server_messages;
  };
  const Case cases[] = {
      {"select id, name from t order by id", {ROW, DONE}, 2, 0},
      {"select id from t where id > 5", {ROW, DONE}, 0, 0},
      {"update t set name = 'x'", {OK, DONE}, 2, 0},
      {"delete from t where id = 99", {OK, DONE}, 0, 0},
      {"select * from missing", {FAIL}, CS_NO_COUNT, 1},
      {"select id from t; update t set id = id", {ROW, DONE, OK, DONE}, 2, 0},
      {"select nonsense from t; select 1", {FAIL}, CS_NO_COUNT, 1},  // a failure ends the batch
      {"print 'hello'", {OK, DONE}, CS_NO_COUNT, 1},
      {"select 'it''s'", {ROW, DONE}, 1, 0},
      {"exec nosuchproc 1", {FAIL}, CS_NO_COUNT, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    // Reset for each case, so a statement that reports no count is seen as CS_NO_COUNT and not as
    // the count of the case before.
    CS_INT count = CS_NO_COUNT;
    EXPECT_EQ(Run(con_, c.sql, nullptr, &count), c.types);
    EXPECT_EQ(count, c.count);
    EXPECT_EQ(TakeMessages(con_).server.size(), c.server_messages);
  }
  EXPECT_EQ(Query(con_, "select 'it''s'"), (std::vector<std::vector<std::string>>{{"it's"}}));
  // Money comes back with four decimals, so 1.5 reads "1.5000", and a null column reads as the
  // text "NULL".
  EXPECT_EQ(Query(con_, "select id, name, amount from t order by id"),
            (std::vector<std::vector<std::string>>{{"1", "x", "1.5000"}, {"2", "x", "NULL"}}));
}

TEST_F(ResultsTest, FailureCarriesTheServerMessage) {
  Run(con_, "select * from missing");
  Messages m = TakeMessages(con_);
  // Must stop the test when it fails, since the lines below index the first message.
  ASSERT_EQ(m.server.size(), 1u);
  EXPECT_EQ(m.server[0].msgnumber, 208);
  EXPECT_EQ(m.server[0].severity, 16);
  EXPECT_NE(std::string(m.server[0].text).find("missing"), std::string::npos);
  EXPECT_STREQ(m.server[0].svrname, "srv1");
}

// A statement is prepared, executed and deallocated under its id. A bad step still passes
// ct_dynamic and ct_send; the failure only shows as a CS_CMD_FAIL result.
TEST_F(ResultsTest, DynamicStatements) {
  auto dynamic = [&](CS_INT op, const char* id, const char* text) {
    EXPECT_EQ(ct_dynamic(cmd_, op, const_cast<char*>(id), CS_NULLTERM, const_cast<char*>(text), CS_NULLTERM), CS_SUCCEED);
  };
  // Has to follow each ct_send: draining the results is what frees cmd_ for the next ct_dynamic.
  auto results = [&]() {
    std::vector<CS_INT> types;
    std::vector<std::vector<std::string>> rows;
    Drain(cmd_, types, &rows, nullptr);
    return std::make_pair(types, rows);
  };
  dynamic(CS_PREPARE, "q1", "select name from t where id = ? or name = ?");
  ASSERT_EQ(ct_send(cmd_), CS_SUCCEED);
  EXPECT_EQ(results().first, (std::vector<CS_INT>{OK, DONE}));

  dynamic(CS_EXECUTE, "q1", nullptr);
  CS_DATAFMT f = Format(CS_INT_TYPE, 4);
  f.status = CS_INPUTVALUE;
  // Only id 2 can match, because no row has the odd name passed second. Were that text spliced
  // into the SQL, its '1'='1' would hold for both rows and "one" would come back too.
  CS_INT id = 2;
  ASSERT_EQ(ct_param(cmd_, &f, &id, CS_UNUSED, 0), CS_SUCCEED);
  CS_DATAFMT s = Format(CS_CHAR_TYPE, 10);
  s.status = CS_INPUTVALUE;
  // A quote in a parameter is data, never SQL.
  ASSERT_EQ(ct_param(cmd_, &s, const_cast<char*>("x' or '1'='1"), CS_NULLTERM, 0), CS_SUCCEED);
  ASSERT_EQ(ct_send(cmd_), CS_SUCCEED);
  auto [types, rows] = results();
  EXPECT_EQ(types, (std::vector<CS_INT>{ROW, DONE}));
  EXPECT_EQ(rows, (std::vector<std::vector<std::string>>{{"two"}}));

  dynamic(CS_EXECUTE, "q1", nullptr);  // one parameter of two
  ASSERT_EQ(ct_param(cmd_, &f, &id, CS_UNUSED, 0), CS_SUCCEED);
  ASSERT_EQ(ct_send(cmd_), CS_SUCCEED);
  EXPECT_EQ(results().first, (std::vector<CS_INT>{FAIL}));

  dynamic(CS_DEALLOC, "q1", nullptr);
  ASSERT_EQ(ct_send(cmd_), CS_SUCCEED);
  EXPECT_EQ(results().first, (std::vector<CS_INT>{OK, DONE}));
  dynamic(CS_EXECUTE, "q1", nullptr);
  ASSERT_EQ(ct_send(cmd_), CS_SUCCEED);
  EXPECT_EQ(results().first, (std::vector<CS_INT>{FAIL}));
  dynamic(CS_PREPARE, "bad", "select from nowhere where");
  ASSERT_EQ(ct_send(cmd_), CS_SUCCEED);
  EXPECT_EQ(results().first, (std::vector<CS_INT>{FAIL}));
  // One message each for the execute with a missing parameter, the execute after the dealloc, and
  // the prepare of bad SQL.
  EXPECT_EQ(TakeMessages(con_).server.size(), 3u);
}

// A procedure: rows of t with id >= @low, @count set to their number,
// return status 3 when @low is negative.
CS_INT Lookup(gxct_call* call, void*) {
  CS_INT low = 0;
  CS_DATAFMT f = Format(CS_INT_TYPE, 4);
  gxct_param_get(call, 1, &f, &low, nullptr, nullptr);
  // Leaves before any rows, output value or message are produced, so an RPC caller sees @count as
  // NULL, then status 3, and no row result.
  if (low < 0) return 3;
  std::string select = "select id, name from t where id >= " + std::to_string(low) + " order by id";
  gxct_call_rows(call, select.c_str());
  CS_INT count = 0;
  // Counts from the two seeded ids instead of asking the table: low = 2 adds 0 for id 1 and 1 for
  // id 2, giving 1. It agrees with the select only while t holds exactly ids 1 and 2.
  for (CS_INT id = 1; id <= 2; ++id) count += id >= low;
  gxct_param_set(call, 2, &f, &count, sizeof count);
  // Severity 10 informs without failing: the callers get the message, yet no CS_CMD_FAIL among
  // their results.
  gxct_call_message(call, 50001, 10, "looked up");
  return 0;
}

TEST_F(ResultsTest, RpcWithOutputParametersAndStatus) {
  ASSERT_EQ(gxct_register_procedure("lookup", Lookup, nullptr), CS_SUCCEED);
  struct Case {
    CS_INT low;
    std::vector<CS_INT> types;
    std::vector<std::vector<std::string>> rows;  // the rows, then the output, then the status
  };
  // With low = 2 the procedure returns row 2, sets @count to 1 and ends with status 0. With -1 it
  // returns early, so no ROW and DONE pair comes first, the output is NULL and the status is 3.
  const Case cases[] = {
      {2, {ROW, DONE, CS_PARAM_RESULT, CS_STATUS_RESULT, DONE}, {{"2", "two"}, {"1"}, {"0"}}},
      {-1, {CS_PARAM_RESULT, CS_STATUS_RESULT, DONE}, {{"NULL"}, {"3"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.low);
    ASSERT_EQ(ct_command(cmd_, CS_RPC_CMD, "lookup", CS_NULLTERM, CS_NO_RECOMPILE), CS_SUCCEED);
    CS_DATAFMT in = Format(CS_INT_TYPE, 4);
    std::strcpy(in.name, "@low");
    in.namelen = CS_NULLTERM;
    in.status = CS_INPUTVALUE;
    ASSERT_EQ(ct_param(cmd_, &in, const_cast<CS_INT*>(&c.low), CS_UNUSED, 0), CS_SUCCEED);
    CS_DATAFMT out = Format(CS_INT_TYPE, 4);
    std::strcpy(out.name, "@count");
    out.namelen = CS_NULLTERM;
    out.status = CS_RETURN;
    // An output parameter is sent with no data and an indicator of -1, which marks it as null on
    // the way in.
    ASSERT_EQ(ct_param(cmd_, &out, nullptr, 0, -1), CS_SUCCEED);
    ASSERT_EQ(ct_send(cmd_), CS_SUCCEED);
    std::vector<CS_INT> types;
    std::vector<std::vector<std::string>> rows;
    Drain(cmd_, types, &rows, nullptr);
    EXPECT_EQ(types, c.types);
    EXPECT_EQ(rows, c.rows);
  }
  Messages m = TakeMessages(con_);
  // Two calls but one message, because the call with -1 returns before it sends any.
  ASSERT_EQ(m.server.size(), 1u);
  EXPECT_EQ(m.server[0].msgnumber, 50001);
  char sent[64];
  // Guards the index below, which is the count less one.
  ASSERT_GT(gxct_sent_count(), 0);
  gxct_sent_text(gxct_sent_count() - 1, sent, sizeof sent);
  EXPECT_STREQ(sent, "rpc lookup");

  // The describe of an output parameter names it.
  ASSERT_EQ(ct_command(cmd_, CS_RPC_CMD, "lookup", CS_NULLTERM, CS_UNUSED), CS_SUCCEED);
  CS_DATAFMT in = Format(CS_INT_TYPE, 4);
  in.status = CS_INPUTVALUE;
  // No id in t reaches 5. The input is also left unnamed here, so it is matched by position.
  CS_INT low = 5;
  ct_param(cmd_, &in, &low, CS_UNUSED, 0);
  CS_DATAFMT out = Format(CS_INT_TYPE, 4);
  std::strcpy(out.name, "@count");
  // The length of "@count" given outright, where the calls above let CS_NULLTERM find it.
  out.namelen = 6;
  out.status = CS_RETURN;
  ct_param(cmd_, &out, nullptr, 0, -1);
  ASSERT_EQ(ct_send(cmd_), CS_SUCCEED);
  CS_INT type;
  // Passes over the results that come before the output parameters. If none arrived the loop would
  // still end, and the ct_describe after it would fail the test.
  while (ct_results(cmd_, &type) == CS_SUCCEED && type != CS_PARAM_RESULT) {
  }
  CS_DATAFMT described;
  ASSERT_EQ(ct_describe(cmd_, 1, &described), CS_SUCCEED);
  EXPECT_STREQ(described.name, "@count");
  EXPECT_EQ(described.datatype, CS_INT_TYPE);
  // The parameter and status results are still unread, so they are thrown away to leave cmd_ idle.
  ct_cancel(nullptr, cmd_, CS_CANCEL_ALL);
  gxct_unregister_procedure("lookup");
}

// A procedure that changes rows: its count reaches the caller.
CS_INT Rename(gxct_call* call, void*) {
  gxct_call_exec(call, "update t set name = 'renamed' where id = 1");
  // The failing update does not end the procedure; its CS_FAIL is turned into status 7. The caller
  // sees no CS_CMD_FAIL, only the server message and that status.
  return gxct_call_exec(call, "update nosuch set x = 1") == CS_FAIL ? 7 : 0;
}

TEST_F(ResultsTest, ExecInALanguageCommand) {
  ASSERT_EQ(gxct_register_procedure("lookup", Lookup, nullptr), CS_SUCCEED);
  ASSERT_EQ(gxct_register_procedure("rename", Rename, nullptr), CS_SUCCEED);
  std::vector<std::vector<std::string>> rows;
  CS_INT count = -5;
  // No CS_PARAM_RESULT appears here, unlike in the RPC test, although Lookup still sets its second
  // parameter.
  EXPECT_EQ(Run(con_, "exec lookup 1", &rows, &count),
            (std::vector<CS_INT>{ROW, DONE, CS_STATUS_RESULT, DONE}));
  EXPECT_EQ(rows, (std::vector<std::vector<std::string>>{{"1", "one"}, {"2", "two"}, {"0"}}));
  rows.clear();
  EXPECT_EQ(Run(con_, "execute rename", &rows, &count), (std::vector<CS_INT>{OK, DONE, CS_STATUS_RESULT, DONE}));
  EXPECT_EQ(rows, (std::vector<std::vector<std::string>>{{"7"}}));  // the failed update made status 7
  Messages m = TakeMessages(con_);
  EXPECT_EQ(m.server.size(), 2u);  // "looked up", and the failed update's message
  EXPECT_EQ(Query(con_, "select name from t where id = 1"), (std::vector<std::vector<std::string>>{{"renamed"}}));
  gxct_unregister_procedure("lookup");
  gxct_unregister_procedure("rename");
}

// The callbacks are plain functions given no pointer to the test, so they leave what they saw in
// globals.
std::vector<CS_INT> g_client_numbers, g_server_numbers;
CS_RETCODE OnClient(CS_CONTEXT*, CS_CONNECTION*, CS_CLIENTMSG* m) {
  // A client message number packs layer, origin, severity and number together, and CS_NUMBER takes
  // out the last. Server numbers arrive plain.
  g_client_numbers.push_back(CS_NUMBER(m->msgnumber));
  return CS_SUCCEED;
}
CS_RETCODE OnServer(CS_CONTEXT*, CS_CONNECTION*, CS_SERVERMSG* m) {
  g_server_numbers.push_back(m->msgnumber);
  return CS_SUCCEED;
}

TEST_F(ResultsTest, CallbacksWithoutInlineMessages) {
  // Set on the context with a null connection, and before the new connection is allocated, which
  // then reports through them.
  ASSERT_EQ(ct_callback(ctx_, nullptr, CS_SET, CS_CLIENTMSG_CB, reinterpret_cast<CS_VOID*>(OnClient)), CS_SUCCEED);
  ASSERT_EQ(ct_callback(ctx_, nullptr, CS_SET, CS_SERVERMSG_CB, reinterpret_cast<CS_VOID*>(OnServer)), CS_SUCCEED);
  CS_CLIENTMSG_FUNC installed = nullptr;
  ASSERT_EQ(ct_callback(ctx_, nullptr, CS_GET, CS_CLIENTMSG_CB, &installed), CS_SUCCEED);
  EXPECT_EQ(installed, OnClient);
  CS_CONNECTION* con = nullptr;
  ASSERT_EQ(ct_con_alloc(ctx_, &con), CS_SUCCEED);
  ct_con_props(con, CS_SET, CS_USERNAME, const_cast<char*>("sa"), CS_NULLTERM, nullptr);
  ct_con_props(con, CS_SET, CS_PASSWORD, const_cast<char*>("wrong"), CS_NULLTERM, nullptr);
  // The two failures take different paths. A wrong password is refused by the server, giving
  // server message 4002 and no client message; an unknown server name gives client message 4 and
  // nothing from a server.
  EXPECT_EQ(ct_connect(con, const_cast<char*>("srv1"), CS_NULLTERM), CS_FAIL);
  EXPECT_EQ(ct_connect(con, const_cast<char*>("nowhere"), CS_NULLTERM), CS_FAIL);
  EXPECT_EQ(g_server_numbers, (std::vector<CS_INT>{4002}));
  EXPECT_EQ(g_client_numbers, (std::vector<CS_INT>{4}));
  CS_INT n = 0;
  EXPECT_EQ(ct_diag(con, CS_STATUS, CS_ALLMSG_TYPE, CS_UNUSED, &n), CS_FAIL);  // not collecting inline
}

TEST_F(ResultsTest, LanguageTextInPieces) {
  ASSERT_EQ(ct_command(cmd_, CS_LANG_CMD, "select name ", CS_NULLTERM, CS_MORE), CS_SUCCEED);
  // The length of 19 covers "from t where id = 2" and cuts off the x's, so a length that is given
  // must win over the terminator. The blank ending the first piece keeps the two apart.
  ASSERT_EQ(ct_command(cmd_, CS_LANG_CMD, "from t where id = 2xxxx", 19, CS_END), CS_SUCCEED);
  ASSERT_EQ(ct_send(cmd_), CS_SUCCEED);
  std::vector<CS_INT> types;
  std::vector<std::vector<std::string>> rows;
  Drain(cmd_, types, &rows, nullptr);
  EXPECT_EQ(rows, (std::vector<std::vector<std::string>>{{"two"}}));
  char sent[64];
  gxct_sent_text(gxct_sent_count() - 1, sent, sizeof sent);
  EXPECT_STREQ(sent, "select name from t where id = 2");
  // One byte over the limit. The temporary string lives until the whole call is done, so its
  // pointer stays valid.
  EXPECT_EQ(ct_command(cmd_, CS_LANG_CMD, std::string(kMaxText + 1, ' ').c_str(), CS_NULLTERM, CS_UNUSED), CS_FAIL);
}

// Sixty rows through arrays of 25 arrive as 25, 25 and 10. The short last batch is still
// CS_SUCCEED, and CS_END_DATA with zero rows only comes on the fetch after it.
TEST_F(ResultsTest, ArrayFetchOfSixtyRowsByTwentyFive) {
  Run(con_, "create table n (v int, s char(4))");
  std::string insert;
  for (int i = 1; i <= 60; ++i) insert += "insert into n values (" + std::to_string(i) + ", 'r" + std::to_string(i) + "');";
  Run(con_, insert);
  Send("select v, s from n order by v");
  CS_INT type;
  ASSERT_EQ(ct_results(cmd_, &type), CS_SUCCEED);
  ASSERT_EQ(type, CS_ROW_RESULT);
  CS_INT v[25];
  char s[25][5];
  CS_INT vlen[25], slen[25];
  CS_SMALLINT vind[25], sind[25];
  CS_DATAFMT fv = Format(CS_INT_TYPE, 4, 25);
  // Four characters plus the terminator that CS_FMT_NULLTERM asks for, hence 5 bytes for each
  // element of s.
  CS_DATAFMT fs = Format(CS_CHAR_TYPE, 5, 25, CS_FMT_NULLTERM);
  ASSERT_EQ(ct_bind(cmd_, 1, &fv, v, vlen, vind), CS_SUCCEED);
  ASSERT_EQ(ct_bind(cmd_, 2, &fs, s, slen, sind), CS_SUCCEED);
  std::vector<CS_INT> batches;
  CS_INT rows = 0, next = 1;
  CS_RETCODE rc;
  while ((rc = ct_fetch(cmd_, CS_UNUSED, CS_UNUSED, CS_UNUSED, &rows)) == CS_SUCCEED) {
    batches.push_back(rows);
    // i restarts with each batch while next runs on, so the second batch must begin with 26 at
    // v[0].
    for (CS_INT i = 0; i < rows; ++i, ++next) {
      EXPECT_EQ(v[i], next);
      EXPECT_EQ(std::string(s[i]), "r" + std::to_string(next));
      // The reported length includes the terminator: "r10" gives 4.
      EXPECT_EQ(slen[i], static_cast<CS_INT>(std::string(s[i]).size()) + 1);
    }
  }
  EXPECT_EQ(rc, CS_END_DATA);
  EXPECT_EQ(rows, 0);
  EXPECT_EQ(batches, (std::vector<CS_INT>{25, 25, 10}));
  CS_INT count = 0;
  ASSERT_EQ(ct_results(cmd_, &type), CS_SUCCEED);
  EXPECT_EQ(type, CS_CMD_DONE);
  // The count covers the whole result, not the last batch of 10.
  ct_res_info(cmd_, CS_ROW_COUNT, &count, CS_UNUSED, nullptr);
  EXPECT_EQ(count, 60);
  EXPECT_EQ(ct_results(cmd_, &type), CS_END_RESULTS);
}

TEST_F(ResultsTest, ShortBufferShowsTruncation) {
  Run(con_, "insert into t values (3, 'a long name here', 0)");
  Send("select name from t where id = 3");
  CS_INT type;
  ASSERT_EQ(ct_results(cmd_, &type), CS_SUCCEED);
  char guard[16];
  // The filler makes a write past the bound 4 bytes visible at guard[4].
  std::memset(guard, '#', sizeof guard);
  CS_INT copied = 0;
  CS_SMALLINT indicator = 0;
  CS_DATAFMT f = Format(CS_CHAR_TYPE, 4);
  ASSERT_EQ(ct_bind(cmd_, 1, &f, guard, &copied, &indicator), CS_SUCCEED);
  CS_INT rows = 0;
  // The row counts as fetched although its value was cut: rows is 1, copied holds the 4 bytes
  // stored and the indicator the full 16 of "a long name here".
  EXPECT_EQ(ct_fetch(cmd_, CS_UNUSED, CS_UNUSED, CS_UNUSED, &rows), CS_ROW_FAIL);
  EXPECT_EQ(rows, 1);
  EXPECT_EQ(copied, 4);
  EXPECT_EQ(indicator, 16);  // the whole length
  EXPECT_EQ(std::string(guard, 4), "a lo");
  EXPECT_EQ(guard[4], '#');  // nothing past the buffer
  EXPECT_EQ(TakeMessages(con_).client.size(), 1u);
  ct_cancel(nullptr, cmd_, CS_CANCEL_ALL);
}

TEST_F(ResultsTest, CallsOutOfOrder) {
  CS_INT type, n, rows;
  CS_DATAFMT f = Format(CS_INT_TYPE, 4);
  CS_INT value;
  EXPECT_EQ(ct_send(cmd_), CS_FAIL);                       // nothing built
  EXPECT_EQ(ct_results(cmd_, &type), CS_FAIL);             // nothing sent
  EXPECT_EQ(ct_fetch(cmd_, CS_UNUSED, CS_UNUSED, CS_UNUSED, &rows), CS_FAIL);
  EXPECT_EQ(ct_param(cmd_, &f, &value, CS_UNUSED, 0), CS_FAIL);  // not an RPC
  Send("update t set id = id");
  EXPECT_EQ(ct_command(cmd_, CS_LANG_CMD, "select 1", CS_NULLTERM, CS_UNUSED), CS_FAIL);  // results pending
  ASSERT_EQ(ct_results(cmd_, &type), CS_SUCCEED);
  EXPECT_EQ(type, CS_CMD_SUCCEED);
  EXPECT_EQ(ct_fetch(cmd_, CS_UNUSED, CS_UNUSED, CS_UNUSED, &rows), CS_FAIL);  // no row result
  EXPECT_EQ(ct_bind(cmd_, 1, &f, &value, nullptr, nullptr), CS_FAIL);
  EXPECT_EQ(ct_res_info(cmd_, CS_NUMDATA, &n, CS_UNUSED, nullptr), CS_FAIL);
  // One client message for each of the eight refused calls above, so adding or removing one
  // changes this number.
  EXPECT_EQ(TakeMessages(con_).client.size(), 8u);
  ct_cancel(nullptr, cmd_, CS_CANCEL_ALL);
  // The cancel is reported once as CS_CANCELED; after that the command is idle and ct_results
  // fails as it does with nothing sent.
  EXPECT_EQ(ct_results(cmd_, &type), CS_CANCELED);
  EXPECT_EQ(ct_results(cmd_, &type), CS_FAIL);

  Send("select id from t");
  ASSERT_EQ(ct_results(cmd_, &type), CS_SUCCEED);
  EXPECT_EQ(ct_bind(cmd_, 2, &f, &value, nullptr, nullptr), CS_FAIL);  // one column only
  EXPECT_EQ(ct_get_data(cmd_, 1, &value, 4, nullptr), CS_FAIL);       // no row fetched yet
  CS_DATAFMT bad = Format(77, 4);
  EXPECT_EQ(ct_bind(cmd_, 1, &bad, &value, nullptr, nullptr), CS_FAIL);
  // Drops only the current rows. The fetch answers CS_CANCELED, but the statement's CS_CMD_DONE
  // still follows, unlike after CS_CANCEL_ALL.
  ASSERT_EQ(ct_cancel(nullptr, cmd_, CS_CANCEL_CURRENT), CS_SUCCEED);
  EXPECT_EQ(ct_fetch(cmd_, CS_UNUSED, CS_UNUSED, CS_UNUSED, &rows), CS_CANCELED);
  ASSERT_EQ(ct_results(cmd_, &type), CS_SUCCEED);
  EXPECT_EQ(type, CS_CMD_DONE);
  EXPECT_EQ(ct_results(cmd_, &type), CS_END_RESULTS);
}

TEST_F(ResultsTest, InlineMessagesAndScriptedFailures) {
  // Both scripted messages are delivered with the next command, in this order, ahead of no error
  // result of their own.
  gxct_script_server_message(5701, 10, "Changed database context to 'pubs'.");
  gxct_script_server_message(2812, 16, "Stored procedure 'p' not found.");
  Run(con_, "select 1");
  CS_INT n = 0;
  ASSERT_EQ(ct_diag(con_, CS_STATUS, CS_ALLMSG_TYPE, CS_UNUSED, &n), CS_SUCCEED);
  EXPECT_EQ(n, 2);
  CS_SERVERMSG m;
  ASSERT_EQ(ct_diag(con_, CS_GET, CS_SERVERMSG_TYPE, 2, &m), CS_SUCCEED);
  EXPECT_EQ(m.msgnumber, 2812);
  // Messages are numbered from 1, so with two queued, 3 is the first index past the end.
  EXPECT_EQ(ct_diag(con_, CS_GET, CS_SERVERMSG_TYPE, 3, &m), CS_NOMSG);
  CS_CLIENTMSG c;
  EXPECT_EQ(ct_diag(con_, CS_GET, CS_CLIENTMSG_TYPE, 1, &c), CS_NOMSG);
  ASSERT_EQ(ct_diag(con_, CS_CLEAR, CS_SERVERMSG_TYPE, CS_UNUSED, nullptr), CS_SUCCEED);
  ct_diag(con_, CS_STATUS, CS_ALLMSG_TYPE, CS_UNUSED, &n);
  EXPECT_EQ(n, 0);

  // USE reports the change of database itself.
  EXPECT_EQ(Run(con_, "use other"), (std::vector<CS_INT>{OK, DONE}));
  Messages use = TakeMessages(con_);
  ASSERT_EQ(use.server.size(), 1u);
  EXPECT_EQ(use.server[0].msgnumber, 5701);
  EXPECT_EQ(Run(con_, "use nosuchdb"), (std::vector<CS_INT>{FAIL}));
  EXPECT_EQ(Run(con_, "use ../master"), (std::vector<CS_INT>{FAIL}));
  EXPECT_EQ(TakeMessages(con_).server.size(), 2u);

  for (const char* call : {"ct_send", "ct_results", "ct_fetch", "ct_cmd_alloc"}) {
    SCOPED_TRACE(call);
    // Armed before the allocation because ct_cmd_alloc is itself one of the calls made to fail.
    gxct_fail_next(call);
    CS_COMMAND* cmd = nullptr;
    CS_RETCODE rc = ct_cmd_alloc(con_, &cmd);
    if (std::string(call) == "ct_cmd_alloc") {
      EXPECT_EQ(rc, CS_FAIL);
    } else {
      ASSERT_EQ(rc, CS_SUCCEED);
      ct_command(cmd, CS_LANG_CMD, "select 1", CS_NULLTERM, CS_UNUSED);
      CS_RETCODE sent = ct_send(cmd);
      CS_INT type = 0, rows = 0;
      // Once a call fails, the later ones are skipped and take CS_FAIL. Calling them anyway would
      // queue further client messages and break the count of one below.
      CS_RETCODE results = sent == CS_SUCCEED ? ct_results(cmd, &type) : CS_FAIL;
      CS_RETCODE fetched = results == CS_SUCCEED ? ct_fetch(cmd, CS_UNUSED, CS_UNUSED, CS_UNUSED, &rows) : CS_FAIL;
      EXPECT_EQ(fetched, CS_FAIL);
      ct_cmd_drop(cmd);
    }
    Messages m2 = TakeMessages(con_);
    ASSERT_EQ(m2.client.size(), 1u);
    EXPECT_EQ(CS_NUMBER(m2.client[0].msgnumber), 8);
  }
}

}  // namespace
}  // namespace ct_test
