// The catalogue the JDBC-style driver's metadata reads: the views and the
// catalogue procedures after a schema with primary and foreign keys, an
// index and grants; the Transact-SQL around them (isolation, transactions
// with none open, INSERT without INTO, db_name, object_id); a login cut off.
#include "ct_fixture.h"

using namespace ct_test;
using Rows = std::vector<std::vector<std::string>>;

namespace {

// Builds a two-table schema with keys, an index and two grants, then compares what the system
// views and catalogue procedures say about it with literal rows. SetUp first lets the base fixture
// create a fresh server directory and open con_, then runs SQL over that connection, while the
// grants go straight to the server directory. The fixture reads values as text, so expected rows
// hold strings, with "NULL" for a null. Statements that should fail in the results are judged by
// their result types, and the cut-off login by its client messages.
class CatalogTest : public ConnectedTest {
 protected:
  void SetUp() override {
    ConnectedTest::SetUp();
    // dept has to exist before emp, whose deptno refers to it. Its three columns cover three cases
    // the views must tell apart: a key, a column declared not null, and one with neither but with
    // a default.
    Run(con_, "create table dept (deptno int primary key, dname varchar(20) not null, loc varchar(20) default 'ROME')");
    Run(con_, "create table emp (empno numeric(6,0) primary key, ename varchar(20), "
              "deptno int references dept(deptno) on delete cascade)");
    Run(con_, "create index emp_name on emp(ename)");
    // The two grants differ on purpose. SELECT covers the whole table without the right to pass it
    // on, so sp_table_privileges ends its row with NO. UPDATE covers just ename with that right,
    // so sp_column_privileges ends its row with YES. Neither grant appears in the other
    // procedure's rows.
    ASSERT_EQ(gxct_grant(server_dir_.c_str(), "pubs", "emp", "SELECT", "adams", nullptr, CS_FALSE, nullptr), CS_SUCCEED);
    ASSERT_EQ(gxct_grant(server_dir_.c_str(), "pubs", "emp", "UPDATE", "adams", "ename", CS_TRUE, nullptr), CS_SUCCEED);
  }
};

}  // namespace

TEST_F(CatalogTest, ViewsOfObjectsColumnsTypesKeysIndexesAndDatabases) {
  // The join goes from object to column through object_id(o.name) and from column to type name
  // through the type number. Ordering by colid fixes the row order. Of the three columns, loc
  // alone has the 8 bit set and a default, which is returned as its quoted source text.
  EXPECT_EQ(Query(con_, "select o.name, c.name, c.type, t.name, c.length, c.status & 8, c.cdefault, c.colid "
                        "from syscolumns c, sysobjects o, systypes t where o.type = 'U' and o.name like '%dept%' "
                        "and c.id = object_id(o.name) and c.type = t.type order by c.colid"),
            (Rows{{"dept", "deptno", "56", "int", "4", "0", "NULL", "1"},
                  {"dept", "dname", "39", "varchar", "20", "0", "NULL", "2"},
                  {"dept", "loc", "39", "varchar", "20", "8", "'ROME'", "3"}}));
  // the primary key of emp, and its foreign key to dept
  EXPECT_EQ(Query(con_, "select type, key1, key2, depkey1 from syskeys where id = object_id('emp') order by type"),
            (Rows{{"1", "1", "NULL", "NULL"}, {"2", "3", "NULL", "1"}}));
  // The owner-qualified name dbo.emp has to resolve to the same object as plain emp, or no key row
  // would be found.
  EXPECT_EQ(Query(con_, "select depid = object_id('dept') from syskeys where id = object_id('dbo.emp') and type = 2"),
            (Rows{{"1"}}));
  // A key row stores column positions, not names, so the test matches colid against key1 to key3.
  // For emp's primary key, key1 is 1, which leads to empno; a null key matches no column.
  EXPECT_EQ(Query(con_, "select c.name from syskeys k, syscolumns c where k.type = 1 and k.id = object_id('emp') "
                        "and c.name is not null and c.id = k.id and c.colid in (k.key1, k.key2, k.key3)"),
            (Rows{{"empno"}}));
  // The row named emp stands for the table itself and has indid 0, while real indexes have a
  // higher one. Comparing with 0 keeps the test free of the exact numbers, though the order still
  // puts emp_name before emp_pk.
  EXPECT_EQ(Query(con_, "select name, indid > 0, status from sysindexes where name like '%emp%' order by indid"),
            (Rows{{"emp", "0", "0"}, {"emp_name", "1", "0"}, {"emp_pk", "1", "2"}}));
  ASSERT_EQ(gxct_set_database_status(server_dir_.c_str(), "other", 4), CS_SUCCEED);
  EXPECT_EQ(Query(con_, "select name, status from master.dbo.sysdatabases order by dbid"),
            (Rows{{"master", "0"}, {"other", "4"}, {"pubs", "0"}}));
  // db_name() gives the connection's current database, pubs, even though the view is read from
  // master. The 0 therefore differs from the 4 just set on other.
  EXPECT_EQ(Query(con_, "select status from master.dbo.sysdatabases where name = db_name()"), (Rows{{"0"}}));
  EXPECT_EQ(Query(con_, "select distinct type from sysobjects where type in ('U', 'S') order by type"),
            (Rows{{"S"}, {"U"}}));
}

TEST_F(CatalogTest, RegisteredProceduresAreObjectsOfTypeP) {
  ASSERT_EQ(gxct_register_procedure("report_all", [](gxct_call*, void*) -> CS_INT { return 0; }, nullptr),
            CS_SUCCEED);
  EXPECT_EQ(Query(con_, "select name, type from sysobjects where type = 'P' and name like '%report%'"),
            (Rows{{"report_all", "P"}}));
  // Registered procedures have negative object ids, and the comparison comes back as the text 1.
  EXPECT_EQ(Query(con_, "select object_id('report_all') < 0"), (Rows{{"1"}}));
  // The registration names no server directory, so it is not tied to this test's temporary folder
  // and is taken back by name.
  gxct_unregister_procedure("report_all");
}

TEST_F(CatalogTest, CatalogueProcedures) {
  struct Case {
    const char* exec;
    Rows rows;
  } cases[] = {
      {"exec sp_server_info 1", {{"1", "DBMS_NAME", "GXCT"}}},
      {"exec sp_server_info 105", {{"105", "MAX_INDEX_COLS", "31"}}},
      {"exec sp_fkeys 'dept', NULL, NULL, 'emp', NULL, NULL",
       {{"pubs", "dbo", "dept", "deptno", "pubs", "dbo", "emp", "deptno", "1", "1", "0"}}},
      {"exec sp_fkeys 'emp', NULL, NULL, NULL, NULL, NULL", {}},
      {"exec sp_table_privileges '%', NULL, NULL", {{"pubs", "dbo", "emp", "dbo", "adams", "SELECT", "NO"}}},
      {"exec sp_column_privileges 'emp', NULL, NULL, '%'",
       {{"pubs", "dbo", "emp", "ename", "dbo", "adams", "UPDATE", "YES"}}},
      {"exec sp_column_privileges 'dept', NULL, NULL, NULL", {}},
      {"exec sp_special_columns 'emp', NULL, NULL, 'R'", {{"2", "empno", "2", "numeric", "6", "35", "0", "1"}}},
      {"exec sp_special_columns 'emp', NULL, NULL, 'V'", {}},
  };
  // Two of the empty cases follow from the schema: no table refers to emp, so it has no foreign
  // keys pointing at it, and nobody was granted anything on dept.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.exec);
    Rows rows, want = c.rows;
    // Run puts the rows of all result sets in one list, so the status follows the procedure's own
    // rows. A case that expects no rows therefore compares with a list holding just "0".
    want.push_back({"0"});  // the return status
    auto types = Run(con_, c.exec, &rows);
    EXPECT_EQ(rows, want);
    // A procedure that finds nothing must still send a row result first, so that a caller gets an
    // empty result set and not merely a status.
    EXPECT_EQ(types.front(), CS_ROW_RESULT);
  }
  Rows rows;
  Run(con_, "exec sp_server_info", &rows);
  EXPECT_EQ(rows.size(), 4u);  // three attributes and the status
}

TEST_F(CatalogTest, IsolationTransactionsAndInsertWithoutInto) {
  EXPECT_EQ(Query(con_, "select @@isolation"), (Rows{{"1"}}));
  // Each level differs from the one before it, starting from 1, so every read-back proves a
  // change. The last step restores level 1 for the statements that follow.
  for (const char* level : {"3", "0", "1"}) {
    SCOPED_TRACE(level);
    EXPECT_EQ(Run(con_, std::string("SET TRANSACTION ISOLATION LEVEL ") + level), (std::vector<CS_INT>{CS_CMD_SUCCEED, CS_CMD_DONE}));
    EXPECT_EQ(Query(con_, "select @@isolation"), (Rows{{level}}));
  }
  // A refused level shows as a lone CS_CMD_FAIL. The send itself succeeds, which is why Run can be
  // used here.
  EXPECT_EQ(Run(con_, "SET TRANSACTION ISOLATION LEVEL 2"), (std::vector<CS_INT>{CS_CMD_FAIL}));
  // a connection reset before reuse: nothing open, and no failure
  EXPECT_EQ(Run(con_, "rollback tran"), (std::vector<CS_INT>{CS_CMD_SUCCEED, CS_CMD_DONE}));
  EXPECT_EQ(Run(con_, "commit tran"), (std::vector<CS_INT>{CS_CMD_SUCCEED, CS_CMD_DONE}));
  Run(con_, "insert dept values (10, 'SALES', 'OSLO')");
  // loc is left out of the column list, so it must take the default ROME seen in the next query.
  Run(con_, "insert dept (deptno, dname) values (20, 'IT')");
  EXPECT_EQ(Query(con_, "select dname, loc from dept order by deptno"), (Rows{{"SALES", "OSLO"}, {"IT", "ROME"}}));
  EXPECT_EQ(Query(con_, "select db_name(), object_id('nothing')"), (Rows{{"pubs", "NULL"}}));
}

TEST_F(CatalogTest, ADisconnectedLoginFailsWithMessage167) {
  CS_CONNECTION* other = Connect();
  ASSERT_NE(other, nullptr);
  // The script is keyed by server and login, not by connection, so it cuts off both con_ and
  // other, which logged in as sa.
  gxct_script_disconnect("srv1", "sa");
  for (CS_CONNECTION* con : {con_, other}) {
    // The command is built by hand because Run expects ct_send to succeed. Here ct_command still
    // works, as the loss shows up when sending.
    CS_COMMAND* cmd = nullptr;
    ASSERT_EQ(ct_cmd_alloc(con, &cmd), CS_SUCCEED);
    ASSERT_EQ(ct_command(cmd, CS_LANG_CMD, "rollback tran", CS_NULLTERM, CS_UNUSED), CS_SUCCEED);
    EXPECT_EQ(ct_send(cmd), CS_FAIL);
    Messages m = TakeMessages(con);
    ASSERT_EQ(m.client.size(), 1u);
    EXPECT_EQ(CS_NUMBER(m.client[0].msgnumber), 167);
    ct_cmd_drop(cmd);
  }
  // The reset lifts the scripted disconnect, and con_ must work again without a new login.
  gxct_reset();
  EXPECT_EQ(Run(con_, "rollback tran"), (std::vector<CS_INT>{CS_CMD_SUCCEED, CS_CMD_DONE}));
}
