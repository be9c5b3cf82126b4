// Database metadata: the product texts from the banner, the fixed answers
// that depend on their arguments, texts cut to the caller's buffer, the
// user name read at each call, the statement runners and their trace.
#include <strings.h>

#include <algorithm>
#include <functional>

#include "orcl2_db_metadata.h"
#include "orcl2_test_support.h"

namespace orcl2test {
namespace {

class Orcl2Metadata : public Orcl2Test {
 protected:
  void Begin(const std::string& orclLines = "") {
    ASSERT_EQ(gxoci_test::set_banner(Path("main.db"), "Oracle7 Server Release 7.3.4.0.0 - Production"), 0);
    const std::string key = kInstanceKey;
    Start(orclLines, "[" + key + "\\DAE2\\DRIVERS\\16]\nGUID = \"" + kOrcl2ClassId +
                         "\"\nENABLE = 1\nPRIORITY = 1\nNAME = \"ORACLE_OCI\"\n[" + key +
                         "\\DAE2\\DATASOURCES]\nbooks = \"ORACLE_OCI\"\n");
    front = GXPtr<GXData2Module>::Adopt(new GXData2Module);
    front->Init(context.get());
    ASSERT_EQ(front->CreateConn(0, GX_JDBC_DRIVER_ORACLE_OCI, Props().get(), conn.put()), GX_OK) << AllRecords();
    ASSERT_EQ(conn->GetMetaData(meta.put()), GX_OK);
    ASSERT_TRUE(meta);
  }
  void TearDown() override {
    meta.reset();
    conn.reset();
    Orcl2Test::TearDown();
  }
  GXPtr<IGXDBConnection> conn;
  GXPtr<IGXDBDatabaseMetaData> meta;
};

TEST_F(Orcl2Metadata, ProductTextsAndTextsCutToTheBuffer) {
  Begin();
  char text[128] = {};
  ASSERT_EQ(meta->GetDatabaseProductName(text, sizeof text), GX_OK);
  EXPECT_STREQ(text, "Oracle7 Server Release 7.3.4.0.0 - Production");
  ASSERT_EQ(meta->GetDatabaseProductVersion(text, sizeof text), GX_OK);
  EXPECT_STREQ(text, "Release 7.3.4.0.0 - Production");
  char small[10] = {};
  ASSERT_EQ(meta->GetSQLKeywords(small, sizeof small), GX_OK);
  EXPECT_STREQ(small, "ACCESS, A");
  EXPECT_EQ(meta->GetSQLKeywords(nullptr, 10), GXE_POINTER);
  EXPECT_EQ(meta->GetSchemaTerm(text, 0), GXE_POINTER);
  ASSERT_EQ(meta->GetURL(text, sizeof text), GX_OK);
  EXPECT_STREQ(text, "jdbc:brevanta:ORACLE_OCI");
  ASSERT_EQ(meta->GetUserName(text, sizeof text), GX_OK);
  EXPECT_STREQ(text, "SCOTT");
  unsigned long connections = 0;
  ASSERT_EQ(meta->GetMaxConnections(&connections), GX_OK);
  EXPECT_EQ(connections, module->Config().CacheMaxConn);
}

TEST_F(Orcl2Metadata, AnswersThatDependOnTheirArguments) {
  Begin();
  struct Case {
    unsigned long type, concurrency;
    char want;
  };
  const Case concurrencies[] = {{1003, 1007, 1}, {1003, 1008, 1}, {1004, 1007, 1},
                                {1004, 1008, 0}, {1005, 1007, 0}, {1005, 1008, 0}};
  for (const Case& c : concurrencies) {
    char answer = 9;
    ASSERT_EQ(meta->SupportsResultSetConcurrency(c.type, c.concurrency, &answer), GX_OK);
    EXPECT_EQ(answer, c.want) << c.type << " " << c.concurrency;
  }
  const std::pair<unsigned long, char> levels[] = {{0, 0}, {1, 0}, {2, 1}, {4, 0}, {8, 1}};
  for (const auto& [level, want] : levels) {
    char answer = 9;
    ASSERT_EQ(meta->SupportsTransactionIsolationLevel(level, &answer), GX_OK);
    EXPECT_EQ(answer, want) << level;
  }
  const std::pair<unsigned long, char> types[] = {{1003, 1}, {1004, 1}, {1005, 0}};
  for (const auto& [type, want] : types) {
    char answer = 9;
    ASSERT_EQ(meta->SupportsResultSetType(type, &answer), GX_OK);
    EXPECT_EQ(answer, want) << type;
  }
  EXPECT_EQ(meta->SupportsUnion(nullptr), GXE_POINTER);
}

TEST_F(Orcl2Metadata, AUserWithoutItsRowAndTheRunners) {
  Begin("SQLDebugMsgs = 1\n");
  // The driver's own object, for its runners.
  GXPtr<GXORCL2Connection> own = Connect(0, Props().get());
  ASSERT_TRUE(own);
  GXPtr<IGXDBDatabaseMetaData> raw;
  ASSERT_EQ(own->GetMetaData(raw.put()), GX_OK);
  auto* runner = static_cast<GXORCL2DatabaseMetaData*>(raw.get());
  char text[64] = {};
  // Exactly one row: none and two are refused.
  EXPECT_EQ(runner->ExecuteWithString("select username from all_users where username = 'NOBODY'", text,
                                      sizeof text),
            GXE_NOTAVAILABLE);
  const size_t unprintable = Records(GXM_ORCL2_SQLTRACE, "SQL=<UNPRINTABLE QUERY>");
  EXPECT_EQ(runner->ExecuteWithString("select '100%' from dual", text, sizeof text), GX_OK);
  EXPECT_STREQ(text, "100%");
  EXPECT_EQ(Records(GXM_ORCL2_SQLTRACE, "SQL=<UNPRINTABLE QUERY>"), unprintable + 1);
  EXPECT_EQ(runner->ExecuteWithString("select 1 from dual", nullptr, 1), GXE_POINTER);
  // Result sets of earlier calls stay readable: each has its own cursor.
  GXPtr<IGXDBResultSet> first, second;
  ASSERT_EQ(runner->ExecuteWithResult("select username from all_users", first.put()), GX_OK);
  ASSERT_EQ(runner->ExecuteWithResult("select banner from v$version", second.put()), GX_OK);
  int rows = 0;
  ASSERT_EQ(first->FetchData(&rows), GX_OK);
  ASSERT_GE(rows, 1);
  ASSERT_EQ(first->SetRow(1), GX_OK);
  ASSERT_EQ(first->GetString(1, text, sizeof text), GX_OK);
  EXPECT_STREQ(text, "SCOTT");
  // The user's row gone: the user name is refused.
  GXPtr<IGXDBStatement> st;
  ASSERT_EQ(conn->CreateStatement(GX_JDBC_TYPE_FORWARD_ONLY, GX_JDBC_CONCUR_READ_ONLY, st.put()), GX_OK);
  unsigned long n = 0;
  ASSERT_EQ(st->ExecuteUpdate("DELETE FROM gxoci_users", &n), GX_OK) << AllErrors(st.get());
  EXPECT_EQ(meta->GetUserName(text, sizeof text), GXE_NOTAVAILABLE);
}

// Rows of a catalog result: the named columns of every row, "a|b".
std::vector<std::string> Rows(IGXDBResultSet* rs, const std::vector<std::string>& names) {
  std::vector<std::string> rows;
  if (!rs) return rows;
  GXPtr<IGXDBResultSetMetaData> meta;
  rs->GetMetaData(meta.put());
  unsigned long count = 0;
  meta->GetColumnCount(&count);
  std::vector<unsigned long> at;
  for (const std::string& name : names)
    for (unsigned long c = 1; c <= count; ++c) {
      char label[64] = {};
      meta->GetColumnName(c, label, sizeof label);
      if (strcasecmp(label, name.c_str()) == 0) at.push_back(c);
    }
  EXPECT_EQ(at.size(), names.size());
  for (char more = 0; rs->Next(&more) == GX_OK && more;) {
    std::string row;
    for (unsigned long c : at) {
      char text[128] = {};
      rs->GetString(c, text, sizeof text);
      row += (row.empty() ? "" : "|") + std::string(text);
    }
    rows.push_back(row);
  }
  return rows;
}

TEST_F(Orcl2Metadata, CatalogQueries) {
  Begin();
  GXPtr<IGXDBStatement> st;
  ASSERT_EQ(conn->CreateStatement(GX_JDBC_TYPE_FORWARD_ONLY, GX_JDBC_CONCUR_READ_ONLY, st.put()), GX_OK);
  unsigned long n = 0;
  for (const char* sql : {"CREATE TABLE dept (deptno NUMBER(4) PRIMARY KEY, dname VARCHAR2(20))",
                          "CREATE TABLE emp (empno NUMBER(6), ename VARCHAR2(20) NOT NULL, "
                          "deptno NUMBER(4) REFERENCES dept (deptno), PRIMARY KEY (empno))",
                          "CREATE UNIQUE INDEX emp_name ON emp (ename)", "CREATE INDEX emp_dept ON emp (deptno)",
                          "CREATE VIEW emp_names AS SELECT ename FROM emp"})
    ASSERT_EQ(st->ExecuteUpdate(sql, &n), GX_OK) << sql << AllErrors(st.get());
  ASSERT_EQ(gxoci_test::grant(Path("main.db"), "emp", "SELECT", "ADAMS", "ename"), 0);
  ASSERT_EQ(gxoci_test::grant(Path("main.db"), "emp", "UPDATE", "ADAMS", "ename"), 0);
  char schema[] = "scott", table[] = "emp";
  const char* types[] = {"TABLE", "VIEW"};
  struct Case {
    const char* name;
    std::function<HRESULT(IGXDBResultSet**)> call;
    std::vector<std::string> columns;
    std::vector<std::string> rows;
  };
  const std::vector<Case> cases = {
      {"tables and views of SCOTT", [&](IGXDBResultSet** out) { return meta->GetTables(nullptr, "SCOTT", "", types, 2, out); },
       {"TABLE_NAME", "TABLE_TYPE"}, {"DEPT|TABLE", "EMP_NAMES|VIEW", "EMP|TABLE"}},
      {"all tables", [&](IGXDBResultSet** out) { return meta->GetTables(nullptr, nullptr, nullptr, nullptr, 0, out); },
       {"TABLE_NAME"}, {"DEPT", "EMP", "EMP_NAMES"}},
      {"a name holding a quote", [&](IGXDBResultSet** out) { return meta->GetTables(nullptr, nullptr, "O'HARA", nullptr, 0, out); },
       {"TABLE_NAME"}, {}},
      {"columns", [&](IGXDBResultSet** out) { return meta->GetColumns(nullptr, nullptr, "EMP", "E%", out); },
       {"COLUMN_NAME", "DATA_TYPE", "NULLABLE", "IS_NULLABLE"}, {"EMPNO|2|1|YES", "ENAME|12|0|NO"}},
      {"column privileges", [&](IGXDBResultSet** out) { return meta->GetColumnPrivileges(nullptr, schema, table, nullptr, out); },
       {"COLUMN_NAME", "GRANTEE", "PRIVILEGE"}, {"ENAME|ADAMS|SELECT", "ENAME|ADAMS|UPDATE"}},
      {"primary keys", [&](IGXDBResultSet** out) { return meta->GetPrimaryKeys(nullptr, nullptr, "emp", out); },
       {"TABLE_NAME", "COLUMN_NAME", "KEY_SEQ"}, {"EMP|EMPNO|1"}},
      {"imported keys", [&](IGXDBResultSet** out) { return meta->GetImportedKeys(nullptr, nullptr, "EMP", out); },
       {"PKTABLE_NAME", "PKCOLUMN_NAME", "FKTABLE_NAME", "FKCOLUMN_NAME"}, {"DEPT|DEPTNO|EMP|DEPTNO"}},
      {"unique indexes", [&](IGXDBResultSet** out) { return meta->GetIndexInfo(nullptr, nullptr, "EMP", 1, 0, out); },
       {"INDEX_NAME", "NON_UNIQUE", "COLUMN_NAME"}, {"EMP_NAME|0|ENAME", "PK_EMP|0|EMPNO"}},
      {"catalogs", [&](IGXDBResultSet** out) { return meta->GetCatalogs(out); }, {"TABLE_CAT"}, {}},
  };
  for (const Case& c : cases) {
    GXPtr<IGXDBResultSet> rs;
    ASSERT_EQ(c.call(rs.put()), GX_OK) << c.name << "\n" << AllRecords();
    std::vector<std::string> rows = Rows(rs.get(), c.columns);
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, c.rows) << c.name;
  }
  // The caller's texts stay as they were.
  EXPECT_STREQ(schema, "scott");
  EXPECT_STREQ(table, "emp");
  // Indexes, unique or not (the primary key's among them); a text over the
  // statement limit is refused.
  GXPtr<IGXDBResultSet> rs;
  ASSERT_EQ(meta->GetIndexInfo(nullptr, nullptr, "EMP", 0, 0, rs.put()), GX_OK);
  EXPECT_EQ(Rows(rs.get(), {"INDEX_NAME"}).size(), 3u);
  const std::string huge(70000, 'x');
  EXPECT_EQ(meta->GetTables(nullptr, nullptr, huge.c_str(), nullptr, 0, rs.put()), GXE_NOTAVAILABLE);
  EXPECT_EQ(meta->GetTables(nullptr, nullptr, nullptr, nullptr, 0, nullptr), GXE_POINTER);
}

}  // namespace
}  // namespace orcl2test
