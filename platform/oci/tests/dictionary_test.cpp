// The dictionary views the JDBC-style driver's metadata reads, after a
// schema with primary, foreign and unique keys, a plain index, a view and
// grants, and the queries it runs over them.
#include "oci_test_support.h"

using namespace oci_test;
using gxoci_test::Mode;

namespace {

// Compares what the dictionary views answer with whole expected results, over one small schema
// that SetUp builds anew for each test. Queries go through s.rows, which flattens a result into
// one text: ',' between fields, ' ' between rows, '-' for a null. A reordered result would not
// match, so the queries that give several rows state their order. Users, grants, the banner and
// registered procedures are set up by gxoci_test helpers, not by SQL.
class Dictionary : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(s.result(), 0);
    // The views make up names for keys that have none here: the UNIQUE on dname becomes UK_DEPT_2.
    // A changed or added key alters the texts expected below.
    for (const char* sql :
         {"CREATE TABLE dept (deptno NUMBER PRIMARY KEY, dname VARCHAR2(20) UNIQUE, loc VARCHAR2(20) DEFAULT 'ROME')",
          "CREATE TABLE emp (empno NUMBER(6) PRIMARY KEY, ename VARCHAR2(20) NOT NULL, "
          "deptno NUMBER REFERENCES dept(deptno) ON DELETE CASCADE, boss NUMBER REFERENCES emp)",
          "CREATE INDEX emp_name ON emp(ename)", "CREATE TABLE item (id INTEGER PRIMARY KEY, note VARCHAR2(10))",
          "CREATE VIEW cheap AS SELECT * FROM item", "CREATE SEQUENCE emp_seq"})
      ASSERT_EQ(s.run(sql), 0) << sql;
    // A grant on the whole table and one on a single column, the latter with the right to pass it
    // on. They surface in different views, all_tab_privs and all_col_privs. No user adams exists
    // yet, and the grants succeed all the same.
    ASSERT_EQ(gxoci_test::grant(db.path(), "emp", "select", "adams"), 0);
    ASSERT_EQ(gxoci_test::grant(db.path(), "emp", "update", "adams", "ename", true), 0);
  }
  // db comes before s because members are built in this order: the alias file must exist when s
  // logs on. Destruction runs the other way, so s logs off before the folder is removed.
  TestDatabase db;
  Session s;
};

}  // namespace

TEST_F(Dictionary, VersionAndUsers) {
  EXPECT_EQ(s.rows("select banner from v$version where banner like 'Oracle%'"),
            "Oracle7 Server Release 7.3.4.0.0 - Production");
  // The session is already logged on, so the view has to read the banner at each query.
  ASSERT_EQ(gxoci_test::set_banner(db.path(), "Oracle7 Server Release 7.1.6.0.0 - Test"), 0);
  EXPECT_EQ(s.rows("select banner from v$version"), "Oracle7 Server Release 7.1.6.0.0 - Test");
  ASSERT_EQ(gxoci_test::add_user(db.path(), "adams", "x"), 0);
  // user_users lists just the user logged on, while all_users also has the new one.
  EXPECT_EQ(s.rows("select username from user_users"), "SCOTT");
  EXPECT_EQ(s.rows("select username from all_users order by username"), "ADAMS SCOTT");
}

TEST_F(Dictionary, CatalogObjectsAndColumns) {
  // The sequence is listed beside tables and views, but the index EMP_NAME is not.
  EXPECT_EQ(s.rows("select owner, table_name, table_type from all_catalog order by table_name"),
            "SCOTT,CHEAP,VIEW SCOTT,DEPT,TABLE SCOTT,EMP,TABLE SCOTT,EMP_SEQ,SEQUENCE SCOTT,ITEM,TABLE");
  EXPECT_EQ(s.rows("select distinct TABLE_TYPE  from all_catalog order by 1"), "SEQUENCE TABLE VIEW");
  // The default keeps its quotes, being the text of the expression and not its value. DEPTNO
  // answers Y although it is the primary key; its declaration has no NOT NULL.
  EXPECT_EQ(s.rows("select column_name, data_default, nullable from all_tab_columns where table_name = 'DEPT' "
                   "order by column_id"),
            "DEPTNO,-,Y DNAME,-,Y LOC,'ROME',Y");
  // An empty text means the query ran and found no rows; a failed one would give its code, as in
  // "<942>".
  EXPECT_EQ(s.rows("select * from all_type_attrs"), "");
  EXPECT_EQ(s.rows("select 'nothing' as TABLE_CAT from dual where 1 = 2"), "");
}

TEST_F(Dictionary, RegisteredProceduresAndTheirArguments) {
  // The handlers are not called here; the views need just the names and modes. The part before the
  // dot becomes a package, so user_objects shows PKG and not TWICE.
  gxoci_test::register_function("pkg.twice", {Mode::In}, [](gxoci_test::Call&) { return 0; });
  gxoci_test::register_procedure("swap", {Mode::InOut, Mode::Out}, [](gxoci_test::Call&) { return 0; });
  EXPECT_EQ(s.rows("select object_name, object_type from user_objects where object_type in "
                   "('PROCEDURE', 'FUNCTION', 'PACKAGE') and object_name like '%' order by 1"),
            "PKG,PACKAGE SWAP,PROCEDURE");
  // Arguments have no names at registration and are called P1, P2 by position. A function's result
  // is position 0, nameless and OUT, so TWICE has two rows for its one argument.
  EXPECT_EQ(s.rows("select owner, object_name, package_name, argument_name, position, in_out from all_arguments "
                   "order by object_name, position"),
            "SCOTT,SWAP,-,P1,1,IN/OUT SCOTT,SWAP,-,P2,2,OUT SCOTT,TWICE,PKG,-,0,OUT SCOTT,TWICE,PKG,P1,1,IN");
}

TEST_F(Dictionary, Grants) {
  // The UPDATE on ename must not show up here, since it covers a column and not the table.
  EXPECT_EQ(s.rows("select table_schema, table_name, grantor, grantee, privilege, grantable from all_tab_privs "
                   "where table_schema like 'SCOTT' and table_name like 'EMP'"),
            "SCOTT,EMP,SCOTT,ADAMS,SELECT,NO");
  EXPECT_EQ(s.rows("select table_name, column_name, grantee, privilege, grantable from all_col_privs "
                   "where column_name like '%' order by column_name, privilege"),
            "EMP,ENAME,ADAMS,UPDATE,YES");
}

TEST_F(Dictionary, KeysFromSqlitesSchema) {
  // boss REFERENCES emp names no column and resolves to PK_EMP. The foreign keys are not numbered
  // as declared: deptno comes first in the SQL but is FK_EMP_2. NOT NULL on ename gives no row,
  // and neither does the plain index emp_name.
  EXPECT_EQ(s.rows("select constraint_name, constraint_type, table_name, r_constraint_name, delete_rule "
                   "from all_constraints order by table_name, constraint_name"),
            "PK_DEPT,P,DEPT,-,- UK_DEPT_2,U,DEPT,-,- FK_EMP_1,R,EMP,PK_EMP,NO ACTION "
            "FK_EMP_2,R,EMP,PK_DEPT,CASCADE PK_EMP,P,EMP,-,- PK_ITEM,P,ITEM,-,-");
  // the primary keys of a table, as the driver asks for them
  EXPECT_EQ(s.rows("select a.table_name, a.column_name, a.position, a.constraint_name from all_cons_columns a, "
                   "all_constraints b where a.constraint_name = b.constraint_name and a.table_name = b.table_name "
                   "and a.owner = b.owner and b.constraint_type = 'P' and a.table_name like 'EMP' "
                   "order by a.column_name"),
            "EMP,EMPNO,1,PK_EMP");
  // the foreign keys that refer to DEPT, joined on both sides' key columns
  EXPECT_EQ(s.rows("select p.table_name, pc.column_name, f.table_name, fc.column_name, fc.position, "
                   "f.delete_rule, f.constraint_name, p.constraint_name "
                   "from all_constraints p, all_cons_columns pc, all_constraints f, all_cons_columns fc "
                   "where p.constraint_type = 'P' and f.constraint_type = 'R' "
                   "and f.r_constraint_name = p.constraint_name and p.owner = pc.owner "
                   "and p.constraint_name = pc.constraint_name and p.table_name = pc.table_name "
                   "and f.owner = fc.owner and f.constraint_name = fc.constraint_name "
                   "and f.table_name = fc.table_name and fc.position = pc.position and p.table_name like 'DEPT'"),
            "DEPT,DEPTNO,EMP,DEPTNO,1,CASCADE,FK_EMP_2,PK_DEPT");
}

TEST_F(Dictionary, IndexesWithThePrimaryKeys) {
  // item.id is an INTEGER PRIMARY KEY, for which SQLite keeps no separate index, yet PK_ITEM has
  // to appear like the other primary keys.
  EXPECT_EQ(s.rows("select a.table_name, a.index_name, a.uniqueness, b.column_name, b.column_position "
                   "from all_indexes a, all_ind_columns b where a.owner = b.index_owner "
                   "and a.index_name = b.index_name and a.table_owner = b.table_owner "
                   "and a.table_name = b.table_name order by a.table_name, a.index_name"),
            "DEPT,PK_DEPT,UNIQUE,DEPTNO,1 DEPT,UK_DEPT_2,UNIQUE,DNAME,1 EMP,EMP_NAME,NONUNIQUE,ENAME,1 "
            "EMP,PK_EMP,UNIQUE,EMPNO,1 ITEM,PK_ITEM,UNIQUE,ID,1");
  EXPECT_EQ(s.rows("select index_name from all_indexes where table_name = 'EMP' and uniqueness = 'UNIQUE'"),
            "PK_EMP");
}
