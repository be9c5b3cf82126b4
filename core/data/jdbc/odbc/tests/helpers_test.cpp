// The driver's helpers: the error path of a failed ODBC call, the login of
// a request, the binding of a parameter, the type maps, the parameter
// markers, the date escapes and the table of a query.
#include <cstring>

#include "driver_kit/param_markers.h"
#include "driver_kit/sql_values.h"
#include "gx/data2.h"
#include "jdbc/common/testing/counted_connection.h"
#include "odbc2_db_metadata.h"
#include "odbc2_error.h"
#include "odbc2_sql_text.h"
#include "odbc2_test_support.h"
#include "odbc2_types.h"

namespace odbctest {
namespace {

// --- DSODBCLogError -----------------------------------------------------------

struct LogCase {
  const char* name;
  const char* error;    // the fake's diagnostic: "SQLSTATE,native,message"
  const char* errorRc;  // SQLError's own result
  long driver;          // driver index
  HRESULT result;
  uint32_t record;      // the message logged
  const char* text;     // in the record and the chain's message
  const char* state;    // the chain's state
  bool dead;            // the login's cache entry marked dead
};

// Gives these tests a suite name of their own; the set-up is that of Odbc2Test.
class Odbc2LogError : public Odbc2Test {};

TEST_F(Odbc2LogError, StatesAreClassifiedLoggedAndChained) {
  // The states 08S01 (in either case), 08001, 40003 and 57P01 mean a lost connection: result
  // 0x8024001A and a dead cache entry. State 01000 counts as lost with native error 6002 or 230,
  // but not with 7. States 01004 and 22003 give 2, and the remaining cases give 4. An SQLError
  // result of 100, SQL_NO_DATA, leads to the message that there is no diagnostic.
  const LogCase cases[] = {
      {"08s01", "08s01,0,link down", "0", 0, 0x8024001A, GXM_ODBC2_RECORD, "select: (08s01): link down (DB Error: 0)",
       "08s01", true},
      {"08S01", "08S01,0,link down", "0", 0, 0x8024001A, GXM_ODBC2_RECORD, "(08S01)", "08S01", true},
      {"08001", "08001,0,no server", "0", 0, 0x8024001A, GXM_ODBC2_RECORD, "(08001)", "08001", true},
      {"40003", "40003,0,unknown", "0", 0, 0x8024001A, GXM_ODBC2_RECORD, "(40003)", "40003", true},
      {"a server that ends the session", "57P01,0,terminating connection", "0", 0, 0x8024001A, GXM_ODBC2_RECORD,
       "(57P01)", "57P01", true},
      {"01000 with 6002", "01000,6002,gone", "0", 0, 0x8024001A, GXM_ODBC2_RECORD, "(DB Error: 6002)", "01000", true},
      {"01000 with 230", "01000,230,gone", "0", 0, 0x8024001A, GXM_ODBC2_RECORD, "(DB Error: 230)", "01000", true},
      {"01000 with 7", "01000,7,info", "0", 0, 4, GXM_ODBC2_RECORD, "(DB Error: 7)", "01000", false},
      {"a value cut", "01004,0,cut", "0", 0, 2, GXM_ODBC2_RECORD, "(01004)", "01004", false},
      {"out of range", "22003,0,range", "0", 0, 2, GXM_ODBC2_RECORD, "(22003)", "22003", false},
      {"any other", "42P01,7,no table", "0", 0, 4, GXM_ODBC2_RECORD, "select: (42P01): no table (DB Error: 7)", "42P01",
       false},
      {"no diagnostic", "HY000,0,x", "100", 0, 4, GXM_ODBC2_NODIAG, "FAKE 001: the database gave no diagnostic", "",
       false},
      {"driver index -1", "HY000,0,x", "0", -1, 4, GXM_ODBC2_RECORD, "ODBC 002: select: (): ", "", false},
      {"a driver index that is no library", "HY000,0,x", "0", 5, 4, GXM_ODBC2_NODIAG, "ODBC 001", "", false},
  };
  // Driver index 0 is the library configured as number 1, and its name FAKE opens the message
  // text. For the indexes -1 and 5, which match no library here, the text says ODBC instead.
  Start(Conf2().Library(1, GX_FAKE_ODBC, "FAKE"));
  Fake fake(GX_FAKE_ODBC);
  GXConnCache* cache = module->ConnCache();
  // The key is the data source name, a slash and an empty database. It has to equal the key given
  // to AddEntry, or the entry marked dead would not be the one checked.
  const GXODBC2Login login{"books/", "alice", "secret"};
  for (const LogCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh entry for the login, not dead.
    cache->ForceAll(0);
    // A counted test connection takes the place of a real one, since only its cache entry matters
    // here.
    auto conn = GXPtr<GXCountedTestConn>::Adopt(new GXCountedTestConn);
    GXConnCacheItem* item = nullptr;
    int slot = -1;
    ASSERT_EQ(cache->AddEntry(conn.get(), login.key.c_str(), "alice", "secret", &item, &slot), GX_OK);
    // Ties the connection to its entry, so that releasing it at the end of the round returns it to
    // the cache.
    conn->use.SetCacheItem(item, slot);
    fake.Script("error", c.error);
    fake.Script("error.rc", c.errorRc);
    log->Clear();
    auto chain = GXPtr<GXJDBCDataError>::Adopt(new GXJDBCDataError);
    // The connection handle is a made-up non-null value; the fake library answers from its script.
    EXPECT_EQ(DSODBCLogError(module.get(), &login, reinterpret_cast<SQLHDBC>(1), SQL_NULL_HSTMT, c.driver, "select",
                             chain.get()),
              c.result);
    EXPECT_EQ(Records(c.record, c.text), 1u) << AllRecords();
    // One failure gives one record, so the text found above is not accompanied by a second
    // message.
    EXPECT_EQ(log->Records().size(), 1u);
    unsigned long count = 0;
    ASSERT_EQ(chain->GetErrorCount(&count), GX_OK);
    EXPECT_EQ(count, 1u);
    // The state starts as "?", so cases that expect an empty state prove that it was written.
    char state[16] = "?", message[256] = "";
    chain->GetState(state, sizeof state);
    chain->GetErrorMessage(nullptr, message, sizeof message);
    EXPECT_STREQ(state, c.state);
    EXPECT_NE(std::string(message).find(c.record == GXM_ODBC2_NODIAG ? "no diagnostic" : "select: ("),
              std::string::npos)
        << message;
    // Starts as neither 0 nor 1, so a value left unwritten would count as dead and fail the cases
    // that expect a live entry.
    char dead = 9;
    ASSERT_EQ(cache->IsConnectionDead(login.key.c_str(), "alice", "secret", 0, &dead), GX_OK);
    EXPECT_EQ(dead != 0, c.dead);
    // The mark is taken off before the connection is released, so that it goes back as a free one
    // and does not affect the next case.
    cache->SetConnectionDead(login.key.c_str(), "alice", "secret", 0, 0);
    conn.reset();  // back to the cache, free
  }
  fake.Reset();
}

TEST_F(Odbc2LogError, WithoutModuleNothingIsDoneAndWithoutChainOnlyTheLog) {
  auto chain = GXPtr<GXJDBCDataError>::Adopt(new GXJDBCDataError);
  // This overload takes no login. Without a module there is no library to ask and no log to write
  // to, so it answers the general failure, 4, and leaves the chain empty.
  EXPECT_EQ(DSODBCLogError(nullptr, SQL_NULL_HDBC, SQL_NULL_HSTMT, 0, "x", chain.get()), 4u);
  unsigned long count = 9;
  chain->GetErrorCount(&count);
  EXPECT_EQ(count, 0u);
  Start(Conf2().Library(1, GX_FAKE_ODBC));
  Fake fake(GX_FAKE_ODBC);
  // A state that means a lost connection, used here with neither a chain nor a login: the result
  // and the log record have to come out the same.
  fake.Script("error", "08S01,0,down");
  // No login: lost, and nothing to mark.
  EXPECT_EQ(DSODBCLogError(module.get(), SQL_NULL_HDBC, SQL_NULL_HSTMT, 0, "x", nullptr), 0x8024001Au);
  EXPECT_EQ(Records(GXM_ODBC2_RECORD, "(08S01): down"), 1u);
  fake.Reset();
}

// --- ODBCConnectInfo --------------------------------------------------------------

TEST(Odbc2ConnectInfo, ReadsTheFourLoginValuesIntoTheirBuffers) {
  auto props = GXPtr<IGXValList>::Adopt(GXCreateValList());
  GXSetValListString(props.get(), "DSN", "books");
  // Longer than the 8 bytes it is read into, to show the cut.
  GXSetValListString(props.get(), "USER", "a-user-name-longer-than-its-buffer");
  // Stored as a number on purpose: the login value is expected back as the text "1234".
  GXSetValListInt(props.get(), "PSWD", 1234);
  // dsn and db are filled with x beforehand, so the empty strings below prove that a terminator is
  // written even when there is no room for text or the value is missing.
  char dsn[1] = {'x'}, db[8] = "xxxxxxx", user[8], password[8];
  ASSERT_EQ(ODBCConnectInfo(props.get(), dsn, sizeof dsn, db, sizeof db, user, sizeof user, password, sizeof password),
            GX_OK);
  EXPECT_STREQ(dsn, "");         // a size of 1 holds the terminator only
  EXPECT_STREQ(db, "");          // missing
  // Eight bytes hold seven characters and the terminator, which leaves "a-user-" of the long name.
  EXPECT_STREQ(user, "a-user-");  // cut to size - 1
  EXPECT_STREQ(password, "1234");
  // Missing properties, a missing buffer and a size of 0 are each refused with GXE_POINTER.
  EXPECT_EQ(ODBCConnectInfo(nullptr, dsn, 1, db, 8, user, 8, password, 8), GXE_POINTER);
  EXPECT_EQ(ODBCConnectInfo(props.get(), dsn, 1, nullptr, 8, user, 8, password, 8), GXE_POINTER);
  EXPECT_EQ(ODBCConnectInfo(props.get(), dsn, 0, db, 8, user, 8, password, 8), GXE_POINTER);
}

// --- SetParamVals -------------------------------------------------------------------

struct ParamCase {
  const char* name;
  unsigned long valueType;
  // The DBMS kind, which changes the binding of null, long, unsigned byte and text in the cases
  // below.
  unsigned long kind;
  // Matters for text on DB2, where 7 and 8 give different data lengths.
  unsigned long db2Version;
  HRESULT result;
  SQLSMALLINT cType, sqlType;
  // Column size, buffer length and data length as they should stand after the call, whether newly
  // set or left at the preset 5, 5 and 11.
  SQLULEN column;
  SQLLEN buffer, data;
};

TEST(Odbc2SetParamVals, BindingsByValueTypeAndDbmsKind) {
  // A type number that no case expects to be set, so finding 77 afterwards shows that the call
  // left the type alone.
  constexpr SQLSMALLINT kPreset = 77;
  // Text takes a column and a buffer of 2000 but keeps the caller's data length of 11. With DB2
  // version kind 7 that length becomes 12, to count the terminator. A long is bound as 4 bytes,
  // except on Oracle, where it goes as a double of 8 bytes. Dates and timestamps, 100 and 101, go
  // as text of 64 characters.
  const ParamCase cases[] = {
      {"null", GXVT_NULL, GX_DBMS_UNKNOWN, 0, GX_OK, SQL_C_CHAR, SQL_CHAR, 0, SQL_NULL_DATA, SQL_NULL_DATA},
      {"null on SQL Server keeps the types", GXVT_NULL, GX_DBMS_SQLSERVER, 0, GX_OK, kPreset, kPreset, 0,
       SQL_NULL_DATA, SQL_NULL_DATA},
      {"short", GXVT_I2, 0, 0, GX_OK, SQL_C_SHORT, SQL_SMALLINT, 0, 2, 2},
      {"long", GXVT_I4, 0, 0, GX_OK, SQL_C_LONG, SQL_INTEGER, 4, 4, 4},
      {"long on Oracle", GXVT_I4, GX_DBMS_ORACLE, 0, GX_OK, SQL_C_DOUBLE, SQL_FLOAT, 0, 8, 8},
      {"float", GXVT_R4, 0, 0, GX_OK, SQL_C_FLOAT, SQL_FLOAT, 0, 4, 4},
      {"double", GXVT_R8, 0, 0, GX_OK, SQL_C_DOUBLE, SQL_FLOAT, 0, 8, 8},
      {"boolean", GXVT_BOOL, 0, 0, GX_OK, SQL_C_LONG, SQL_INTEGER, 0, 4, 4},
      {"byte", GXVT_I1, 0, 0, GX_OK, SQL_C_CHAR, SQL_CHAR, 1, 1, 1},
      {"unsigned byte", GXVT_UI1, 0, 0, GX_OK, SQL_C_SHORT, SQL_SMALLINT, 0, 2, 2},
      {"unsigned byte on Informix", GXVT_UI1, GX_DBMS_INFORMIX, 0, GX_OK, SQL_C_BINARY, SQL_LONGVARBINARY, 0, 1, 1},
      {"unsigned short", GXVT_UI2, 0, 0, GX_OK, SQL_C_SHORT, SQL_SMALLINT, 4, 4, 4},
      {"unsigned long", GXVT_UI4, 0, 0, GX_OK, SQL_C_LONG, SQL_INTEGER, 4, 4, 4},
      {"text keeps its length", GXVT_STR, 0, 0, GX_OK, SQL_C_CHAR, SQL_VARCHAR, 2000, 2000, 11},
      {"text on DB2 2.1 counts its terminator", GXVT_STR, GX_DBMS_DB2, 7, GX_OK, SQL_C_CHAR, SQL_VARCHAR, 2000, 2000,
       12},
      {"text on DB2 5", GXVT_STR2, GX_DBMS_DB2, 8, GX_OK, SQL_C_CHAR, SQL_VARCHAR, 2000, 2000, 11},
      {"bytes", GXVT_BLOB, 0, 0, GX_OK, SQL_C_BINARY, SQL_BINARY, 0, 112, 112},
      {"date", 100, 0, 0, GX_OK, SQL_C_CHAR, SQL_CHAR, 64, 64, 64},
      {"timestamp", 101, 0, 0, GX_OK, SQL_C_CHAR, SQL_CHAR, 64, 64, 64},
      {"66 changes nothing", 66, 0, 0, GX_OK, kPreset, kPreset, 5, 5, 11},
      {"an object is refused", GXVT_UNKNOWN, 0, 0, 0x80240011, kPreset, kPreset, 5, 5, 11},
      {"a pointer is refused", GXVT_PTR, 0, 0, 0x80240011, kPreset, kPreset, 5, 5, 11},
      {"a class id is refused", GXVT_CLSID, 0, 0, 0x80240011, kPreset, kPreset, 5, 5, 11},
  };
  for (const ParamCase& c : cases) {
    SCOPED_TRACE(c.name);
    // All values are set anew for each case, as the function changes them in place.
    SQLSMALLINT cType = kPreset, sqlType = kPreset, scale = 9;
    SQLLEN buffer = 5, data = 11;
    SQLULEN column = 5;
    EXPECT_EQ(SetParamVals(c.valueType, &cType, &sqlType, &buffer, &data, &column, &scale, 0, c.kind, c.db2Version),
              c.result);
    EXPECT_EQ(cType, c.cType);
    EXPECT_EQ(sqlType, c.sqlType);
    EXPECT_EQ(column, c.column);
    EXPECT_EQ(buffer, c.buffer);
    EXPECT_EQ(data, c.data);
    // The scale is expected to be 0 in each case, including the refused ones, although it starts
    // at 9.
    EXPECT_EQ(scale, 0);
  }
}

// --- GetParamVals and the type maps ------------------------------------------------------

TEST(Odbc2Types, FetchedBuffersBecomeValues) {
  tagGXVAL v{};
  // A signed value, so that a wrong width or a lost sign would show in lVal.
  int32_t number = -42;
  unsigned char* p = reinterpret_cast<unsigned char*>(&number);
  ASSERT_EQ(GetParamVals(&p, 4, SQL_C_LONG, &v), GX_OK);
  EXPECT_EQ(v.vt, GXVT_I4);
  EXPECT_EQ(v.lVal, -42);
  // The length claims 400 bytes, but number has 4 and a short needs 2. Reading by the length
  // instead of the type would run past the variable.
  ASSERT_EQ(GetParamVals(&p, 400, SQL_C_SHORT, &v), GX_OK);  // never more than the value's size
  EXPECT_EQ(v.vt, GXVT_I2);

  char text[] = "abcdef";
  p = reinterpret_cast<unsigned char*>(text);
  // Three of the six characters are taken, and the value gets its own terminator after them.
  ASSERT_EQ(GetParamVals(&p, 3, SQL_C_CHAR, &v), GX_OK);
  EXPECT_STREQ(v.pstrVal, "abc");
  // The text belongs to the value, so it is cleared before v is used for the next one.
  GXVALClear(&v);

  TIMESTAMP_STRUCT ts{1999, 12, 31, 23, 59, 58, 0};
  p = reinterpret_cast<unsigned char*>(&ts);
  ASSERT_EQ(GetParamVals(&p, sizeof ts, SQL_C_TIMESTAMP, &v), GX_OK);
  EXPECT_STREQ(v.pstrVal, "1999-12-31 23:59:58");
  GXVALClear(&v);
  TIME_STRUCT t{10, 20, 30};
  p = reinterpret_cast<unsigned char*>(&t);
  ASSERT_EQ(GetParamVals(&p, sizeof t, SQL_C_TIME, &v), GX_OK);
  // A time has no date, so the date part is written as zeros to keep the same layout as a
  // timestamp.
  EXPECT_STREQ(v.pstrVal, "0000-00-00 10:20:30");
  GXVALClear(&v);
  // p still points at the TIME_STRUCT, which is smaller than a TIMESTAMP_STRUCT, so the length has
  // to be checked before anything is read.
  EXPECT_EQ(GetParamVals(&p, 2, SQL_C_TIMESTAMP, &v), 0x8024000Du);  // shorter than its structure
  // A null column is no error: the call succeeds and the value becomes GXVT_NULL.
  EXPECT_EQ(GetParamVals(&p, SQL_NULL_DATA, SQL_C_CHAR, &v), GX_OK);
  EXPECT_EQ(v.vt, GXVT_NULL);
  // Binary data is not turned into a value here and gives the same error as a buffer that is too
  // short.
  EXPECT_EQ(GetParamVals(&p, 4, SQL_C_BINARY, &v), 0x8024000Du);
  EXPECT_EQ(GetParamVals(nullptr, 4, SQL_C_LONG, &v), GXE_POINTER);
}

TEST(Odbc2Types, JdbcTypesMapBothWays) {
  struct Row {
    unsigned long jdbc;
    SQLSMALLINT cType;
    unsigned long valueType;
    unsigned long maxSize;
  };
  // Each row checks three separate maps for one JDBC type: the C type to bind, the value type and
  // the largest size. SMALLINT, for example, is bound as SQL_C_LONG, but its value is a GXVT_I2 of
  // 2 bytes. BIGINT and OTHER have no entry and give 0 in all three.
  const Row rows[] = {
      {GX_JDBC_CHAR, SQL_C_CHAR, GXVT_STR, 255},        {GX_JDBC_NUMERIC, SQL_C_DOUBLE, GXVT_R4, 8},
      {GX_JDBC_DECIMAL, SQL_C_DOUBLE, GXVT_R8, 8},      {GX_JDBC_SMALLINT, SQL_C_LONG, GXVT_I2, 2},
      {GX_JDBC_TIMESTAMP, SQL_C_TIMESTAMP, 101, 64},    {GX_JDBC_TIME, SQL_C_TIME, 102, 64},
      {GX_JDBC_LONGVARBINARY, SQL_C_BINARY, GXVT_BLOB, 255}, {GX_JDBC_BIT, SQL_C_LONG, GXVT_I4, 4},
      {GX_JDBC_BIGINT, 0, 0, 0},                        {GX_JDBC_OTHER, 0, 0, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.jdbc);
    EXPECT_EQ(JDBCTypeToSQLType(r.jdbc), r.cType);
    EXPECT_EQ(JDBCTypeToDBType(r.jdbc), r.valueType);
    EXPECT_EQ(JDBCOutPutMaxSize(r.jdbc), r.maxSize);
  }
  // The way back covers more than the way out: SQL_BIGINT becomes GX_JDBC_BIGINT, which has no C
  // type above. Wide text becomes plain VARCHAR, and a type without a counterpart, such as
  // SQL_GUID, gives 0.
  const std::pair<SQLSMALLINT, unsigned long> back[] = {
      {SQL_BIGINT, GX_JDBC_BIGINT}, {SQL_BIT, GX_JDBC_BIT},         {SQL_TINYINT, GX_JDBC_TINYINT},
      {SQL_CHAR, GX_JDBC_CHAR},     {SQL_WVARCHAR, GX_JDBC_VARCHAR}, {SQL_DECIMAL, GX_JDBC_DECIMAL},
      {SQL_TIMESTAMP, GX_JDBC_TIMESTAMP}, {SQL_TYPE_DATE, GX_JDBC_DATE}, {SQL_LONGVARCHAR, GX_JDBC_LONGVARCHAR},
      {SQL_GUID, 0},
  };
  for (const auto& [sql, jdbc] : back) EXPECT_EQ(SQLTypeToJDBCType(sql), jdbc) << sql;
}

// --- ResolveODBCParams ---------------------------------------------------------------------

struct MarkerCase {
  const char* name;
  const char* in;
  const char* out;
  // The markers in order of appearance, spelled as in the statement with their ':' or '&'.
  std::vector<std::string> markers;
};

TEST(Odbc2Markers, NamedMarkersBecomeQuestionMarks) {
  // Markers are replaced outside literals, quoted names and comments only. A doubled colon is a
  // cast, and a ':' or '&' followed by a blank is ordinary text. A comment that is never closed
  // reaches to the end of the statement.
  const MarkerCase cases[] = {
      {"named", "UPDATE t SET a = :p1 WHERE b = &p_2", "UPDATE t SET a = ? WHERE b = ?", {":p1", "&p_2"}},
      {"only ?", "SELECT * FROM t WHERE a = ? AND b = ?", "SELECT * FROM t WHERE a = ? AND b = ?", {"?", "?"}},
      {"in a literal", "SELECT ':x', 'a?b' FROM t WHERE c = :c", "SELECT ':x', 'a?b' FROM t WHERE c = ?", {":c"}},
      {"in a quoted name", "SELECT \"a:b\" FROM t", "SELECT \"a:b\" FROM t", {}},
      {"a cast", "SELECT a::text FROM t WHERE b = :b", "SELECT a::text FROM t WHERE b = ?", {":b"}},
      {"a line comment", "SELECT a -- where :x ?\nFROM t WHERE b = :b", "SELECT a -- where :x ?\nFROM t WHERE b = ?",
       {":b"}},
      {"a block comment", "SELECT /* :x & ? */ a FROM t WHERE b = ?", "SELECT /* :x & ? */ a FROM t WHERE b = ?",
       {"?"}},
      {"an unclosed comment", "SELECT a /* :x", "SELECT a /* :x", {}},
      {"a colon without a name", "SELECT a : b, c & d FROM t", "SELECT a : b, c & d FROM t", {}},
      {"no markers", "SELECT 1", "SELECT 1", {}},
  };
  for (const MarkerCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A copy, because the function rewrites the text in place.
    std::string text = c.in;
    GXPtr<IGXValList> names;
    ASSERT_EQ(ResolveODBCParams(&text, names.put()), GX_OK);
    EXPECT_EQ(text, c.out);
    // Without markers no list is made and the pointer stays empty, so callers have to test it
    // before use.
    ASSERT_EQ(static_cast<bool>(names), !c.markers.empty());
    for (size_t i = 0; i < c.markers.size(); ++i) {
      const char* marker = nullptr;
      // The list is keyed by position, counted from 1 and written as text: "1", "2" and so on.
      ASSERT_EQ(GXGetValListString(names.get(), std::to_string(i + 1).c_str(), &marker), GX_OK);
      EXPECT_EQ(marker, c.markers[i]);
    }
  }
  // A marker of 301 characters, the colon included, to go beyond the longest that is stored.
  std::string text = ":" + std::string(300, 'n');
  GXPtr<IGXValList> names;
  ASSERT_EQ(ResolveODBCParams(&text, names.put()), GX_OK);
  const char* marker = nullptr;
  ASSERT_EQ(GXGetValListString(names.get(), "1", &marker), GX_OK);
  EXPECT_EQ(std::strlen(marker), GX_PARAM_MARKER_CHARS);  // a longer marker is cut
  // The list is a required output, so a null pointer is refused even for text that has no markers
  // left.
  EXPECT_EQ(ResolveODBCParams(&text, nullptr), 0x80240014u);
}

// --- EscapeSql ------------------------------------------------------------------------------

TEST(Odbc2EscapeSql, DateEscapesBecomeToDateOnOracleOnly) {
  struct Case {
    const char* name;
    int32_t kind;
    const char* in;
    const char* out;
  };
  // On Oracle {d}, {t} and {ts} become TO_DATE calls, and a date without a time gets 00:00:00.
  // Other escapes, literals and dates that cannot be read pass through unchanged. With the other
  // DBMS kinds in the table the text stays as it is.
  const Case cases[] = {
      {"a time", GX_DBMS_ORACLE, "SELECT {t '10:20:30'} FROM dual",
       "SELECT TO_DATE('10:20:30','HH24:MI:SS') FROM dual"},
      {"a date", GX_DBMS_ORACLE, "WHERE d = {d '1999-12-31'}",
       "WHERE d = TO_DATE('1999-12-31 00:00:00','YYYY-MM-DD HH24:MI:SS')"},
      {"a timestamp", GX_DBMS_ORACLE, "{ts '2001-02-03 04:05:06'}",
       "TO_DATE('2001-02-03 04:05:06','YYYY-MM-DD HH24:MI:SS')"},
      {"other escapes stay whole", GX_DBMS_ORACLE, "SELECT {fn ucase(a)}, {oj t LEFT OUTER JOIN u ON 1=1} {call p}",
       "SELECT {fn ucase(a)}, {oj t LEFT OUTER JOIN u ON 1=1} {call p}"},
      {"in a literal", GX_DBMS_ORACLE, "SELECT '{d ''x''}' FROM dual", "SELECT '{d ''x''}' FROM dual"},
      {"a date that does not read", GX_DBMS_ORACLE, "{d 'soon'}", "{d 'soon'}"},
      {"no closing brace", GX_DBMS_ORACLE, "x {d '1999-12-31'", "x TO_DATE('1999-12-31 00:00:00','YYYY-MM-DD HH24:MI:SS')"},
      {"SQL Server keeps the escapes", GX_DBMS_SQLSERVER, "WHERE d = {d '1999-12-31'}", "WHERE d = {d '1999-12-31'}"},
      {"any other kind too", GX_DBMS_UNKNOWN, "{t '10:20:30'}", "{t '10:20:30'}"},
  };
  for (const Case& c : cases) {
    // Starts with old text to show that the result replaces it and is not added to it.
    std::string out = "old";
    EscapeSql(c.in, c.kind, &out);
    EXPECT_EQ(out, c.out) << c.name;
  }
}

// --- Table names ----------------------------------------------------------------------------

TEST(Odbc2TableNames, TheOneTableOfASelectOrAnInsert) {
  // A name comes back in upper case, with its schema and without its alias. As soon as a comma, a
  // UNION or a JOIN brings in a second table, the answer is empty, since a single table can no
  // longer be named.
  const std::pair<const char*, const char*> selects[] = {
      {"select * from emp e where e.id = 1", "EMP"},
      {"SELECT a FROM emp", "EMP"},
      {"SELECT a FROM scott.emp ORDER BY a", "SCOTT.EMP"},
      {"SELECT a FROM emp\tFOR UPDATE", "EMP"},
      {"SELECT a FROM emp, dept", ""},
      {"SELECT a FROM emp e, dept d", ""},
      {"SELECT a FROM emp e , dept d", ""},
      {"SELECT a FROM emp , dept", ""},
      {"SELECT a FROM emp UNION SELECT b FROM dept", ""},
      {"SELECT a FROM emp JOIN(dept)", ""},
      {"SELECT 1", ""},
      {"SELECT a FROM", ""},
  };
  for (const auto& [query, table] : selects) EXPECT_EQ(GetODBCTableName(query), table) << query;
  // The name ends at a blank or at the bracket of the column list. An INSERT fed by a SELECT gives
  // an empty answer, and so does one without INTO.
  const std::pair<const char*, const char*> inserts[] = {
      {"insert into emp values (1)", "EMP"},
      {"INSERT INTO emp (a, b) VALUES (1, 2)", "EMP"},
      {"INSERT INTO emp(a) VALUES (1)", "EMP"},
      {"INSERT INTO emp", "EMP"},
      {"INSERT INTO emp SELECT * FROM x", ""},
      {"INSERT emp VALUES (1)", ""},
  };
  for (const auto& [query, table] : inserts) EXPECT_EQ(GetODBC2TableName(query), table) << query;
}

// Table types joined for SQLTables: up to the first null, within 255 characters.
TEST(Odbc2TableNames, TableTypesJoinedWithinTheirRoom) {
  const char* two[] = {"TABLE", "VIEW"};
  EXPECT_EQ(GXODBC2JoinTableTypes(two, 2), "TABLE,VIEW");
  EXPECT_EQ(GXODBC2JoinTableTypes(two, 1), "TABLE");
  EXPECT_EQ(GXODBC2JoinTableTypes(two, 0), "");
  // A null entry ends the list even though the count says 3, so VIEW is not reached.
  const char* stops[] = {"TABLE", nullptr, "VIEW"};
  EXPECT_EQ(GXODBC2JoinTableTypes(stops, 3), "TABLE");
  const char* none[] = {nullptr, "VIEW"};
  EXPECT_EQ(GXODBC2JoinTableTypes(none, 2), "");
  // A missing array gives an empty text, whatever the count says.
  EXPECT_EQ(GXODBC2JoinTableTypes(nullptr, 2), "");
  const std::string name(100, 'T');
  const char* many[] = {name.c_str(), name.c_str(), name.c_str(), "VIEW"};
  // Two names and a comma take 201 characters, and a third would bring it to 302. VIEW alone would
  // still fit, at 206, but joining has stopped by then.
  const std::string joined = GXODBC2JoinTableTypes(many, 4);
  EXPECT_EQ(joined, name + "," + name);  // the third would pass 255, and none after it is added
}

// Only a plain change skips closing a cursor before its next execution.
TEST(Odbc2TableNames, ChangesThatProduceNoRows) {
  // True needs a text that starts, after blanks and in any case, with INSERT, UPDATE or DELETE and
  // nowhere contains RETURNING or OUTPUT. Whatever is in doubt gives false, such as a leading
  // comment, a WITH or the word inside a literal. A wrong false costs one needless close, while a
  // wrong true would leave a cursor open.
  const std::pair<const char*, bool> texts[] = {
      {"INSERT INTO w3 (id) VALUES (?)", true},
      {"  update t set a = ? where b = ?", true},
      {"DELETE FROM t", true},
      {"INSERT INTO t (a) VALUES (?) RETURNING id", false},
      {"insert into t (a) output inserted.id values (?)", false},
      {"DELETE FROM t WHERE note = 'returning'", false},  // a literal: closed anyway
      {"SELECT a FROM t", false},
      {"WITH x AS (DELETE FROM t RETURNING *) SELECT * FROM x", false},
      {"{call p(?)}", false},
      {"-- INSERT\nSELECT 1", false},
      {"", false},
  };
  for (const auto& [text, plain] : texts) EXPECT_EQ(GXODBC2ChangesWithoutRows(text), plain) << text;
}

}  // namespace
}  // namespace odbctest
