// Cursors: declared, limited to a row count, opened and fetched with array
// binding; the current row updated and deleted with fetching going on; a
// cursor over a dynamic statement with a parameter; commands out of order;
// ct_param on language commands.
#include "ct_fixture.h"

using namespace ct_test;
using Rows = std::vector<std::vector<std::string>>;

namespace {

// Drives cursors and parameters through cmd_, the fixture's single command, over a table of thirty
// numbered rows. Cursor, ct_dynamic and ct_param queue work on the command; a send passes it on
// and the results must then be walked. SendUntilCursor stops at the cursor's rows so that
// BindArrays and Fetch can read them, whereas SendAll walks to the end and suits updates, deletes
// and closes. Fetched blocks land in the shared arrays ids_ and names_, which the next fetch
// overwrites. Separate queries then check what the cursor changed.
class CursorTest : public ConnectedTest {
 protected:
  void SetUp() override {
    ConnectedTest::SetUp();
    Run(con_, "create table items (id int primary key, name varchar(20))");
    // The recursive query counts from 1 and stops once v reaches 30, giving ids 1 to 30 named
    // "item 1" to "item 30". The row counts in the tests rest on these figures.
    Run(con_, "insert into items with recursive n(v) as (select 1 union all select v + 1 from n where v < 30) "
              "select v, 'item ' || v from n");
  }

  // Sends what the command holds and reads results up to the cursor's;
  // answers the result types seen.
  std::vector<CS_INT> SendUntilCursor() {
    std::vector<CS_INT> types;
    EXPECT_EQ(ct_send(cmd_), CS_SUCCEED);
    CS_INT type;
    while (ct_results(cmd_, &type) == CS_SUCCEED) {
      types.push_back(type);
      // Another ct_results call would move past the cursor result, so the loop ends here and
      // leaves the rows to be fetched.
      if (type == CS_CURSOR_RESULT) break;
    }
    return types;
  }
  // Binds the two columns as arrays of `count`.
  void BindArrays(CS_INT count) {
    // A name takes 21 bytes, 20 characters for the varchar(20) and one for the terminator,
    // matching the row width of names_.
    CS_DATAFMT id = Format(CS_INT_TYPE, 4, count), name = Format(CS_CHAR_TYPE, 21, count, CS_FMT_NULLTERM);
    ASSERT_EQ(ct_bind(cmd_, 1, &id, ids_, nullptr, nullptr), CS_SUCCEED);
    ASSERT_EQ(ct_bind(cmd_, 2, &name, names_, nullptr, nullptr), CS_SUCCEED);
  }
  // On success rows is the number of array elements filled, which can be smaller than the bound
  // count.
  CS_RETCODE Fetch(CS_INT& rows) { return ct_fetch(cmd_, CS_UNUSED, CS_UNUSED, CS_UNUSED, &rows); }
  // Sends a cursor command built on the command and walks its results.
  std::vector<CS_INT> SendAll() {
    std::vector<CS_INT> types;
    EXPECT_EQ(ct_send(cmd_), CS_SUCCEED);
    CS_INT type;
    CS_RETCODE rc;
    while ((rc = ct_results(cmd_, &type)) == CS_SUCCEED) types.push_back(type);
    // Any other ending, such as CS_FAIL, means the results broke off early.
    EXPECT_EQ(rc, CS_END_RESULTS);
    return types;
  }
  CS_RETCODE Cursor(CS_INT type, const char* name, const char* text, CS_INT option) {
    // A missing name or text goes with the length CS_UNUSED, as most steps after the declaration
    // need neither.
    return ct_cursor(cmd_, type, const_cast<char*>(name), name ? CS_NULLTERM : CS_UNUSED, const_cast<char*>(text),
                     text ? CS_NULLTERM : CS_UNUSED, option);
  }

  // The arrays are members because fetches write to them long after BindArrays has returned. Their
  // 25 elements are the upper limit for its count.
  CS_INT ids_[25] = {};
  char names_[25][21] = {};
};

}  // namespace

TEST_F(CursorTest, RowsInBlocksOfTheCursorsCountTheCurrentRowUpdatedAndDeleted) {
  ASSERT_EQ(Cursor(CS_CURSOR_DECLARE, "c1", "select id, name from items order by id for update", CS_FOR_UPDATE),
            CS_SUCCEED);
  // Declare, row count and open are queued together and sent once, and the cursor result is the
  // only one that comes back.
  ASSERT_EQ(Cursor(CS_CURSOR_ROWS, nullptr, nullptr, 10), CS_SUCCEED);
  ASSERT_EQ(Cursor(CS_CURSOR_OPEN, nullptr, nullptr, CS_UNUSED), CS_SUCCEED);
  EXPECT_EQ(SendUntilCursor(), (std::vector<CS_INT>{CS_CURSOR_RESULT}));
  BindArrays(25);  // room for more than the cursor hands out
  CS_INT rows = 0;
  ASSERT_EQ(Fetch(rows), CS_SUCCEED);
  // The smaller limit wins: the arrays hold 25 but the cursor hands out 10 at a time, so element 9
  // holds id 10.
  EXPECT_EQ(rows, 10);
  EXPECT_EQ(ids_[9], 10);
  // the current row is the last delivered: 10
  ASSERT_EQ(Cursor(CS_CURSOR_UPDATE, "items", "update items set name = @n where current of c1", CS_UNUSED),
            CS_SUCCEED);
  // The value for @n goes with the queued update, so it must be added after the CS_CURSOR_UPDATE
  // call and before the send.
  CS_DATAFMT f = Format(CS_CHAR_TYPE, 20);
  std::strcpy(f.name, "@n");
  f.namelen = CS_NULLTERM;
  ASSERT_EQ(ct_param(cmd_, &f, const_cast<char*>("ten"), 3, 0), CS_SUCCEED);
  EXPECT_EQ(SendAll(), (std::vector<CS_INT>{CS_CMD_SUCCEED, CS_CMD_DONE}));
  ASSERT_EQ(Fetch(rows), CS_SUCCEED);  // fetching goes on
  EXPECT_EQ(rows, 10);
  // The second block holds ids 11 to 20. The bindings survived the update, so no new ct_bind is
  // needed, and the current row is now 20.
  EXPECT_EQ(ids_[0], 11);
  ASSERT_EQ(Cursor(CS_CURSOR_DELETE, "items", nullptr, CS_UNUSED), CS_SUCCEED);  // row 20
  EXPECT_EQ(SendAll(), (std::vector<CS_INT>{CS_CMD_SUCCEED, CS_CMD_DONE}));
  EXPECT_EQ(Cursor(CS_CURSOR_DELETE, "items", nullptr, CS_UNUSED), CS_FAIL);  // no current row now
  // The third block runs from 21 to 30: deleting row 20 neither skips nor repeats a row, and
  // fetching gives the cursor a current row again.
  ASSERT_EQ(Fetch(rows), CS_SUCCEED);
  EXPECT_EQ(rows, 10);
  EXPECT_EQ(ids_[9], 30);
  EXPECT_EQ(Fetch(rows), CS_END_DATA);
  EXPECT_EQ(rows, 0);
  // CS_DEALLOC closes the cursor and releases it in one step.
  ASSERT_EQ(Cursor(CS_CURSOR_CLOSE, nullptr, nullptr, CS_DEALLOC), CS_SUCCEED);
  SendAll();
  // A second connection reads the table, so the changes must be visible outside the one that made
  // them. 30 rows less the deleted one leave 29.
  CS_CONNECTION* other = Connect();
  EXPECT_EQ(Query(other, "select count(*), max(case when id = 10 then name end) from items"), (Rows{{"29", "ten"}}));
  EXPECT_EQ(Query(other, "select count(*) from items where id = 20"), (Rows{{"0"}}));
}

TEST_F(CursorTest, ACursorOverADynamicStatementWithAParameter) {
  ASSERT_EQ(ct_dynamic(cmd_, CS_PREPARE, const_cast<char*>("s1"), CS_NULLTERM,
                       const_cast<char*>("select id, name from items where id > ? order by id"), CS_NULLTERM),
            CS_SUCCEED);
  // The results of the prepare have to be used up before the same command can take the cursor.
  SendAll();
  ASSERT_EQ(ct_dynamic(cmd_, CS_CURSOR_DECLARE, const_cast<char*>("s1"), CS_NULLTERM, const_cast<char*>("dc"),
                       CS_NULLTERM),
            CS_SUCCEED);
  // The declaration through ct_dynamic carries no option argument, so the wish to update is stated
  // separately, before the open.
  ASSERT_EQ(Cursor(CS_CURSOR_OPTION, nullptr, nullptr, CS_FOR_UPDATE), CS_SUCCEED);
  ASSERT_EQ(Cursor(CS_CURSOR_ROWS, nullptr, nullptr, 5), CS_SUCCEED);
  ASSERT_EQ(Cursor(CS_CURSOR_OPEN, nullptr, nullptr, CS_UNUSED), CS_SUCCEED);
  CS_DATAFMT f = Format(CS_INT_TYPE, 4);
  CS_INT above = 27;
  // The statement marks its parameter with a question mark, so the value is matched by position
  // and the format needs no name.
  ASSERT_EQ(ct_param(cmd_, &f, &above, 4, 0), CS_SUCCEED);
  EXPECT_EQ(SendUntilCursor(), (std::vector<CS_INT>{CS_CURSOR_RESULT}));
  BindArrays(25);
  CS_INT rows = 0;
  ASSERT_EQ(Fetch(rows), CS_SUCCEED);
  // Ids above 27 are 28, 29 and 30, so the block ends short of the cursor's limit of 5. Row 30
  // comes last and is therefore the current row.
  EXPECT_EQ(rows, 3);
  EXPECT_STREQ(names_[2], "item 30");
  // The text has no where clause, yet the cursor command aims it at the current row, id 30.
  ASSERT_EQ(Cursor(CS_CURSOR_UPDATE, "items", "update items set name = 'last'", CS_UNUSED), CS_SUCCEED);
  EXPECT_EQ(SendAll(), (std::vector<CS_INT>{CS_CMD_SUCCEED, CS_CMD_DONE}));
  EXPECT_EQ(Fetch(rows), CS_END_DATA);
  EXPECT_EQ(Query(con_, "select name from items where id = 30"), (Rows{{"last"}}));
}

TEST_F(CursorTest, CursorCommandsOutOfOrder) {
  struct Case {
    CS_INT type;
    const char* name;
    const char* text;
    CS_INT option;
  } before_declare[] = {
      {CS_CURSOR_OPEN, nullptr, nullptr, CS_UNUSED},   {CS_CURSOR_ROWS, nullptr, nullptr, 5},
      {CS_CURSOR_UPDATE, "items", "update items set name = 'x'", CS_UNUSED},
      {CS_CURSOR_DELETE, "items", nullptr, CS_UNUSED}, {CS_CURSOR_CLOSE, nullptr, nullptr, CS_UNUSED},
      {CS_CURSOR_OPTION, nullptr, nullptr, CS_FOR_UPDATE},
  };
  // With no cursor declared, each of these calls is refused at once, without a send, and leaves
  // one client message that names ct_cursor.
  for (const auto& c : before_declare) {
    SCOPED_TRACE(c.type);
    EXPECT_EQ(Cursor(c.type, c.name, c.text, c.option), CS_FAIL);
    Messages m = TakeMessages(con_);
    ASSERT_EQ(m.client.size(), 1u);
    EXPECT_NE(std::string(m.client[0].msgstring).find("ct_cursor"), std::string::npos);
  }
  ASSERT_EQ(Cursor(CS_CURSOR_DECLARE, "c2", "select id, name from items", CS_UNUSED), CS_SUCCEED);
  EXPECT_EQ(Cursor(CS_CURSOR_DECLARE, "c3", "select id, name from items", CS_UNUSED), CS_FAIL);  // one per command
  // The bad row count is refused without harming the declaration, as the open that follows still
  // succeeds.
  EXPECT_EQ(Cursor(CS_CURSOR_ROWS, nullptr, nullptr, 0), CS_FAIL);
  ASSERT_EQ(Cursor(CS_CURSOR_OPEN, nullptr, nullptr, CS_UNUSED), CS_SUCCEED);
  // The first open is merely queued, not yet sent, but a second one is already refused.
  EXPECT_EQ(Cursor(CS_CURSOR_OPEN, nullptr, nullptr, CS_UNUSED), CS_FAIL);
  EXPECT_EQ(SendUntilCursor(), (std::vector<CS_INT>{CS_CURSOR_RESULT}));
  // open, but nothing fetched: no current row to change
  EXPECT_EQ(Cursor(CS_CURSOR_UPDATE, "items", "update items set name = 'x'", CS_UNUSED), CS_FAIL);
  // Fetching a single row gives the cursor a current row, so the next refusal is due to the table
  // name and not to a missing row.
  BindArrays(1);
  CS_INT rows = 0;
  ASSERT_EQ(Fetch(rows), CS_SUCCEED);
  EXPECT_EQ(Cursor(CS_CURSOR_UPDATE, "other", "update other set name = 'x'", CS_UNUSED), CS_FAIL);
  // The table argument matches the cursor, so the call is accepted. The text names emp instead,
  // which comes out when the command is run.
  ASSERT_EQ(Cursor(CS_CURSOR_UPDATE, "items", "update emp set name = 'x' where current of c2", CS_UNUSED), CS_SUCCEED);
  EXPECT_EQ(SendAll(), (std::vector<CS_INT>{CS_CMD_FAIL}));  // another table's rows are not the cursor's
  EXPECT_EQ(Cursor(CS_CURSOR_DEALLOC, nullptr, nullptr, CS_UNUSED), CS_FAIL);  // still open
  ASSERT_EQ(Cursor(CS_CURSOR_CLOSE, nullptr, nullptr, CS_UNUSED), CS_SUCCEED);
  SendAll();
  // Closing without CS_DEALLOC kept the declaration: a second close fails because the cursor is
  // not open, but it can still be released.
  EXPECT_EQ(Cursor(CS_CURSOR_CLOSE, nullptr, nullptr, CS_UNUSED), CS_FAIL);
  ASSERT_EQ(Cursor(CS_CURSOR_DEALLOC, nullptr, nullptr, CS_UNUSED), CS_SUCCEED);
  SendAll();
  // Messages from the refused calls are discarded so that the count of server messages below
  // starts from zero.
  TakeMessages(con_);
  // a cursor reads one table
  ASSERT_EQ(Cursor(CS_CURSOR_DECLARE, "j", "select a.id from items a, items b where a.id = b.id", CS_FOR_UPDATE),
            CS_SUCCEED);
  // Declaring and opening are accepted on the client side. The join is rejected by the server
  // after the send, hence a server message.
  ASSERT_EQ(Cursor(CS_CURSOR_OPEN, nullptr, nullptr, CS_UNUSED), CS_SUCCEED);
  EXPECT_EQ(SendAll(), (std::vector<CS_INT>{CS_CMD_FAIL}));
  Messages m = TakeMessages(con_);
  ASSERT_EQ(m.server.size(), 1u);
  EXPECT_NE(std::string(m.server[0].text).find("one table"), std::string::npos);
  EXPECT_EQ(Cursor(CS_CURSOR_OPEN, nullptr, nullptr, CS_UNUSED), CS_FAIL);  // it is gone
}

TEST_F(CursorTest, LanguageCommandsTakeNamedParameters) {
  // The text mixes quotes, a semicolon and a comment marker. It must be stored character for
  // character, which shows that the value is passed as data and not pasted into the SQL.
  const char* tricky = "it's \"quoted\"; drop table items --";
  ASSERT_EQ(ct_command(cmd_, CS_LANG_CMD, "insert into items values (@id, @name)", CS_NULLTERM, CS_UNUSED), CS_SUCCEED);
  CS_DATAFMT id = Format(CS_INT_TYPE, 4), name = Format(CS_CHAR_TYPE, 40);
  std::strcpy(id.name, "@id");
  // The name length may be given as a count, 3 for "@id", or as CS_NULLTERM, as for the other
  // parameter.
  id.namelen = 3;
  std::strcpy(name.name, "@NAME");  // names ignore case
  name.namelen = CS_NULLTERM;
  CS_INT v = 99;
  ASSERT_EQ(ct_param(cmd_, &id, &v, 4, 0), CS_SUCCEED);
  ASSERT_EQ(ct_param(cmd_, &name, const_cast<char*>(tricky), static_cast<CS_INT>(std::strlen(tricky)), 0), CS_SUCCEED);
  EXPECT_EQ(SendAll(), (std::vector<CS_INT>{CS_CMD_SUCCEED, CS_CMD_DONE}));
  EXPECT_EQ(Query(con_, "select name from items where id = 99"), (Rows{{tricky}}));
  // 30 rows from SetUp and the new one make 31, so the table is still there and got exactly one
  // row.
  EXPECT_EQ(Query(con_, "select count(*) from items"), (Rows{{"31"}}));
  // a parameter without its name, and a name the text does not give a value
  ASSERT_EQ(ct_command(cmd_, CS_LANG_CMD, "select name from items where id = @id", CS_NULLTERM, CS_UNUSED), CS_SUCCEED);
  CS_DATAFMT unnamed = Format(CS_INT_TYPE, 4);
  EXPECT_EQ(ct_param(cmd_, &unnamed, &v, 4, 0), CS_FAIL);
  CS_DATAFMT other = Format(CS_INT_TYPE, 4);
  std::strcpy(other.name, "@other");
  other.namelen = CS_NULLTERM;
  // A name that is absent from the text is accepted at this point. The command fails when run,
  // because @id never received a value.
  ASSERT_EQ(ct_param(cmd_, &other, &v, 4, 0), CS_SUCCEED);
  EXPECT_EQ(SendAll(), (std::vector<CS_INT>{CS_CMD_FAIL}));
}
