// The statements beyond SQLite's own: identity columns, the catalogue
// views, triggers in their CREATE TRIGGER ... FOR form, owner prefixes.
#include "ct_fixture.h"

namespace ct_test {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// Runs server-style SQL on the fixture's connection and checks its effect with later queries or by
// counting failed statements. Identity counters, the IDENTITY_INSERT setting, open transactions
// and the current database carry over from one batch to the next, so the order of statements
// within a test matters. Column formats are checked by going to ct_describe directly, since the
// row helpers give only text.
class ServerSqlTest : public ConnectedTest {
 protected:
  // A failure ends its batch, so the answer is 0 when every statement ran and 1 when one stopped
  // the rest. The messages are discarded, so they do not pile up on con_.
  CS_INT Failures(const std::string& sql) {
    std::vector<CS_INT> types = Run(con_, sql);
    TakeMessages(con_);
    return static_cast<CS_INT>(std::count(types.begin(), types.end(), CS_CMD_FAIL));
  }
};

TEST_F(ServerSqlTest, IdentityColumns) {
  Run(con_, "create table seq (SEQVAL numeric(10,0) identity, name varchar(10) null, INCR int null)");
  EXPECT_EQ(Query(con_, "select @@identity"), (Rows{{"0"}}));
  Run(con_, "insert into seq (name) values ('a')");
  EXPECT_EQ(Query(con_, "select @@identity"), (Rows{{"1"}}));
  Run(con_, "insert into seq values ('b', 5)");  // no column list: the identity is left out
  EXPECT_EQ(Query(con_, "select @@identity"), (Rows{{"2"}}));
  // syb_identity stands for the identity column whatever its declared name, here SEQVAL.
  EXPECT_EQ(Query(con_, "select name from seq where syb_identity = 2"), (Rows{{"b"}}));

  // The refused insert uses up no value, which is why the next row gets 3.
  EXPECT_EQ(Failures("insert into seq (SEQVAL, name) values (10, 'x')"), 1);  // IDENTITY_INSERT is off
  Run(con_, "insert into seq (name) values ('c')");
  EXPECT_EQ(Query(con_, "select @@identity"), (Rows{{"3"}}));
  // An explicit value above the counter moves it: after 10, the next generated value is 11. Had
  // the insert failed, the closing OFF would not have run.
  EXPECT_EQ(Failures("SET IDENTITY_INSERT seq ON; insert into seq (SEQVAL, name) values (10, 'x'); "
                     "SET IDENTITY_INSERT seq OFF"), 0);
  Run(con_, "insert into seq (name) values ('d')");
  EXPECT_EQ(Query(con_, "select @@identity"), (Rows{{"11"}}));
  EXPECT_EQ(Failures("SET IDENTITY_INSERT nosuch ON"), 1);
  EXPECT_EQ(Failures("create table two (a int identity, b int identity)"), 1);

  // The identity column's format: its declared type and status 0x8000.
  CS_COMMAND* cmd = nullptr;
  ASSERT_EQ(ct_cmd_alloc(con_, &cmd), CS_SUCCEED);
  // The condition is never true, so no rows come, but a row result with its column formats still
  // does.
  ct_command(cmd, CS_LANG_CMD, "select * from seq where 0 > 1", CS_NULLTERM, CS_UNUSED);
  ct_send(cmd);
  CS_INT type;
  ASSERT_EQ(ct_results(cmd, &type), CS_SUCCEED);
  ASSERT_EQ(type, CS_ROW_RESULT);
  CS_DATAFMT f;
  ASSERT_EQ(ct_describe(cmd, 1, &f), CS_SUCCEED);
  EXPECT_EQ(f.datatype, CS_NUMERIC_TYPE);
  EXPECT_EQ(f.precision, 10);
  // Masked because the status may carry other bits besides the identity one.
  EXPECT_EQ(f.status & CS_IDENTITY, CS_IDENTITY);
  ct_describe(cmd, 2, &f);
  EXPECT_EQ(f.status & CS_IDENTITY, 0);
  // The results are still pending, and the next ct_command on this command would be refused
  // without the cancel.
  ct_cancel(nullptr, cmd, CS_CANCEL_ALL);
  // MAX of the identity column keeps its type (the sequences read it so).
  ct_command(cmd, CS_LANG_CMD, "SELECT MAX(SEQVAL) FROM seq", CS_NULLTERM, CS_UNUSED);
  ct_send(cmd);
  ct_results(cmd, &type);
  ct_describe(cmd, 1, &f);
  EXPECT_EQ(f.datatype, CS_NUMERIC_TYPE);
  ct_cancel(nullptr, cmd, CS_CANCEL_ALL);
  ct_cmd_drop(cmd);

  // Dropping the table must also forget its identity column. If the mark outlived it, the single
  // value inserted into the new table would be handled as if a column had been left out.
  Run(con_, "drop table seq");
  Run(con_, "create table seq (v int)");
  Run(con_, "insert into seq values (1)");  // no identity any more
  EXPECT_EQ(Query(con_, "select v from seq"), (Rows{{"1"}}));
}

// A sequence table as the driver keeps one: made, drawn from inside a
// transaction with explicit identity values, read back, with the very texts
// the driver sends (upper case, INCR declared without null).
TEST_F(ServerSqlTest, SequenceTablesInTheDriversOwnStatements) {
  // Both spellings of the column must behave alike. The table is dropped at the end of each pass
  // so that the next create can succeed.
  for (const char* create : {"CREATE TABLE ORDERS_SEQ (SEQVAL NUMERIC(10,0) IDENTITY, INCR INT)",
                             "CREATE TABLE ORDERS_SEQ (SEQVAL NUMERIC(10,0) IDENTITY NOT NULL, INCR INT)"}) {
    SCOPED_TRACE(create);
    EXPECT_EQ(Failures(create), 0);
    EXPECT_EQ(Query(con_, "SELECT COUNT(*) FROM ORDERS_SEQ"), (Rows{{"0"}}));
    for (int n : {5, 7}) {
      const std::string v = std::to_string(n);
      // Each statement goes as a batch of its own, so the transaction and the IDENTITY_INSERT
      // setting have to last across batches on the connection.
      EXPECT_EQ(Failures("begin tran"), 0);
      EXPECT_EQ(Failures("SET IDENTITY_INSERT ORDERS_SEQ ON"), 0);
      EXPECT_EQ(Failures("INSERT INTO ORDERS_SEQ (SEQVAL, INCR) VALUES (" + v + ", 2)"), 0);
      EXPECT_EQ(Failures("SET IDENTITY_INSERT ORDERS_SEQ OFF"), 0);
      EXPECT_EQ(Failures("commit tran"), 0);
      EXPECT_EQ(Query(con_, "SELECT MAX(SEQVAL) FROM ORDERS_SEQ"), (Rows{{v}}));
    }
    // An increment of 0 inserts without INCR.
    EXPECT_EQ(Failures("SET IDENTITY_INSERT ORDERS_SEQ ON; INSERT INTO ORDERS_SEQ (SEQVAL) VALUES (8); "
                       "SET IDENTITY_INSERT ORDERS_SEQ OFF"),
              0);
    // INCR reads NULL for 8, so a column declared without a null clause accepts a missing value
    // here.
    EXPECT_EQ(Query(con_, "SELECT SEQVAL, INCR FROM ORDERS_SEQ ORDER BY SEQVAL"),
              (Rows{{"5", "2"}, {"7", "2"}, {"8", "NULL"}}));
    // A failed insert is rolled back with what came before it in the transaction.
    EXPECT_EQ(Failures("begin tran"), 0);
    EXPECT_EQ(Failures("INSERT INTO ORDERS_SEQ (SEQVAL, INCR) VALUES (9, 2)"), 1);  // IDENTITY_INSERT is off
    EXPECT_EQ(Failures("rollback tran"), 0);
    // Still the rows 5, 7 and 8.
    EXPECT_EQ(Query(con_, "SELECT COUNT(*) FROM ORDERS_SEQ"), (Rows{{"3"}}));
    EXPECT_EQ(Failures("DROP TABLE ORDERS_SEQ"), 0);
  }
  // The second pass has already dropped the table, so a further drop must be reported as a
  // failure.
  EXPECT_EQ(Failures("DROP TABLE ORDERS_SEQ"), 1);
}

TEST_F(ServerSqlTest, CatalogueViews) {
  Run(con_, "create table orders (id int); create view big as select * from orders where id > 10");
  Run(con_, "create table log (what varchar(10))");
  Run(con_, "CREATE TRIGGER trg1 ON orders FOR INSERT AS  PRINT 1");
  EXPECT_EQ(Query(con_, "select name, type from sysobjects where type <> 'S' order by name"),
            (Rows{{"big", "V"}, {"log", "U"}, {"orders", "U"}, {"trg1", "TR"}}));
  // The catalogue views list themselves, under type 'S', which is why the query above filters that
  // type out.
  EXPECT_EQ(Query(con_, "select name from sysobjects where type = 'S' order by name"),
            (Rows{{"syscolumns"}, {"sysdatabases"}, {"sysindexes"}, {"syskeys"}, {"sysobjects"}, {"systypes"},
                  {"sysusers"}}));
  EXPECT_EQ(Query(con_, "select type from sysobjects where name like 'orders'"), (Rows{{"U"}}));
  // A join with an owner filter. Of all the objects, only orders has a name starting with "o".
  EXPECT_EQ(Query(con_,
                  "select sysobjects.name from sysobjects, sysusers where sysusers.uid=sysobjects.uid and "
                  "( type = 'V' or type = 'U' or type = 'S' ) and sysusers.name like 'dbo' and sysobjects.name like 'o%'"),
            (Rows{{"orders"}}));
  EXPECT_EQ(Query(con_, "select count(*) from dbo.orders where 0 > 1"), (Rows{{"0"}}));
  // The other database has its own objects.
  Run(con_, "use other");
  EXPECT_EQ(Query(con_, "select name from sysobjects where type = 'U'"), (Rows{}));
}

TEST_F(ServerSqlTest, Triggers) {
  Run(con_, "create table orders (id int); create table log (what varchar(10))");
  // The body runs to the end of the batch, so the PRINT after the semicolon belongs to the trigger
  // too.
  EXPECT_EQ(Failures("CREATE TRIGGER trg2 ON orders FOR INSERT, DELETE AS insert into log values ('changed'); "
                     "PRINT 'noted'"),
            0);
  Run(con_, "insert into orders values (1); delete from orders");
  // One row from the insert and one from the delete: a single trigger serves both events.
  EXPECT_EQ(Query(con_, "select what from log"), (Rows{{"changed"}, {"changed"}}));
  EXPECT_EQ(Failures("DROP TRIGGER trg2"), 0);
  Run(con_, "insert into orders values (2)");
  // Still 2, so the insert made after the drop no longer fired the trigger.
  EXPECT_EQ(Query(con_, "select count(*) from log"), (Rows{{"2"}}));
  EXPECT_EQ(Failures("DROP TRIGGER trg2"), 1);
  EXPECT_EQ(Failures("CREATE TRIGGER t3 ON orders FOR SELECT AS print 1"), 1);
  EXPECT_EQ(Failures("CREATE TRIGGER t4 ON nosuch FOR INSERT AS print 1"), 1);
}

TEST_F(ServerSqlTest, StatementsThatReachPastTheDatabaseAreRefused) {
  std::string attach = "attach database '" + (root_ / "x.db").string() + "' as x";
  // Bare begin and end are refused although "begin tran" works elsewhere. The last text fails
  // because its quote is never closed.
  for (const std::string& sql : {attach, std::string("pragma writable_schema = 1"), std::string("begin"),
                                 std::string("end"), std::string("savepoint s"), std::string("vacuum"),
                                 std::string("select @undeclared"), std::string("select 'open")}) {
    SCOPED_TRACE(sql);
    EXPECT_EQ(Failures(sql), 1);
  }
  // A failed result alone would not show this: the attach must be stopped before it creates the
  // file.
  EXPECT_FALSE(fs::exists(root_ / "x.db"));
}

}  // namespace
}  // namespace ct_test
