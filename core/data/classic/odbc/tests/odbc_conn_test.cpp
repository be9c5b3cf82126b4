// A connection on the scripted fake library: the properties it reports from
// the data source's answers, the statement results a database kind turns
// into success, and the SQL parser's translation of query texts.
#include "odbc_test_support.h"
#include "sql_parser_module.h"

namespace odbctest {
namespace {

class OdbcConn : public OdbcTest {
 protected:
  // Starts the module itself and then connects with four fixed values. With the default flags of 0
  // the connection goes back to the cache on release, so a test that wants it again must pass the
  // same values.
  GXPtr<IGXDataConn> Connect(const Conf& conf, unsigned long flags = 0) {
    Start(conf);
    auto props = GXPtr<IGXValList>::Adopt(GXCreateValList());
    GXSetValListString(props.get(), "DSN", "books");
    GXSetValListString(props.get(), "DB", "main");
    GXSetValListString(props.get(), "USER", "ann");
    GXSetValListString(props.get(), "PSWD", "pw");
    GXPtr<IGXDataConn> conn;
    EXPECT_EQ(module->CreateConn(flags, 1, props.get(), conn.put()), GX_OK) << AllRecords();
    return conn;
  }
  static std::string Text(IGXValList* list, const char* name) {
    const char* text = nullptr;
    // A failed lookup gives "<missing>", which keeps an absent property apart from one whose text
    // is empty.
    return GXGetValListString(list, name, &text) == GX_OK && text ? text : "<missing>";
  }
};

// --- Properties ------------------------------------------------------------------

struct PropCase {
  const char* what;
  // The type is the number of the SQLGetInfo item written as decimal text, and becomes part of the
  // script key.
  std::vector<std::pair<const char*, const char*>> script;  // information type -> answer
  // Only the properties a case is about are compared; the rest are covered by the count alone.
  std::vector<std::pair<const char*, const char*>> expected;
};

TEST_F(OdbcConn, PropertiesRenderTheDataSourcesAnswers) {
  // Several answers are bit masks, rendered as names in bit order with commas between them. 0x801
  // is 0x1 (ABS) plus 0x800 (MOD), and 0x10800 is MOD plus 0x10000 (PI), where the first name
  // found is not the lowest bit. In the first case every answer is zero. Zero is also the code for
  // "nulls sort high", which is why that property reads "Y" with nothing answered.
  const PropCase cases[] = {
      {"nothing answered: zeroed values",
       {},
       {{"nulls_sorted_high", "Y"}, {"nulls_sorted_end", "N"}, {"min_sql_grammar", "Y"}, {"core_sql_grammar", "N"},
        {"max_col_name_len", "0"}, {"numeric_functions", ""}, {"transactions", ""}, {"driver_name", ""},
        {"catalog_at_start", "N"}}},
      {"null collation high",
       {{"85", "0"}},
       {{"nulls_sorted_high", "Y"}, {"nulls_sorted_lo", "N"}, {"nulls_sorted_start", "N"}, {"nulls_sorted_end", "N"}}},
      {"null collation at the end",
       {{"85", "4"}},
       {{"nulls_sorted_high", "N"}, {"nulls_sorted_lo", "N"}, {"nulls_sorted_start", "N"}, {"nulls_sorted_end", "Y"}}},
      {"identifiers case-sensitive",
       {{"28", "3"}},
       {{"supports_mixed_idents", "Y"}, {"upper_case_idents", "Y"}, {"lower_case_idents", "Y"},
        {"mixed_case_idents", "N"}}},
      {"numeric functions ABS and MOD", {{"49", "0x801"}}, {{"numeric_functions", "ABS,MOD"}}},
      {"MOD and PI, no leading comma", {{"49", "0x10800"}}, {{"numeric_functions", "MOD,PI"}}},
      {"all transactions", {{"46", "2"}}, {{"transactions", "DDL_COMMIT,ALL"}}},
      {"DML only", {{"46", "1"}}, {{"transactions", "DML,DDL_COMMIT"}}},
      {"isolation levels",
       {{"26", "2"}, {"72", "0x1f"}},
       {{"default_xactn_isolate", "READ_COMMITTED"},
        {"xactn_isolate_lvl", "READ_UNCOMMITTED,READ_COMMITTED,REPEATABLE_READ,SERIALIZABLE,VERSIONING"}}},
      {"16-bit and 32-bit numbers",
       {{"30", "30"}, {"105", "1048576"}, {"0", "65535"}},
       {{"max_col_name_len", "30"}, {"max_statement_len", "1048576"}, {"max_connections", "65535"}}},
      {"texts",
       {{"6", "libfake.so"}, {"7", "02.50"}, {"38", "Y"}, {"41", "."}},
       {{"driver_name", "libfake.so"}, {"driver_version", "02.50"}, {"outer_joins", "Y"},
        {"full_outer_joins", "Y"}, {"limited_outer_joins", "Y"}, {"catalog_separator", "."}}},
      {"string, system and date functions",
       {{"50", "0x9"}, {"51", "0x1"}, {"52", "0x6000"}},
       {{"string_functions", "CONCAT,LTRIM"}, {"system_functions", "USERNAME"},
        {"time_date_functions", "TIMESTAMPADD,TIMESTAMPDIFF"}}},
      {"catalog first", {{"114", "1"}}, {{"catalog_at_start", "Y"}}},
      {"catalog last", {{"114", "2"}}, {{"catalog_at_start", "N"}}},
      {"group by and subqueries",
       {{"88", "2"}, {"95", "0x11"}},
       {{"group_by", "N"}, {"group_by_unrel", "Y"}, {"group_by_beyond", "Y"}, {"subqueries_in_comps", "Y"},
        {"subqueries_in_exists", "N"}, {"correlated_subqueries", "Y"}}},
  };
  GXPtr<IGXDataConn> conn = Connect(Conf().Library(1, GX_FAKE_ODBC, "FAKE"));
  ASSERT_TRUE(conn);
  Fake fake(GX_FAKE_ODBC);
  for (const PropCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The connection is shared by all cases, so the answers of the previous case are wiped first.
    // This works because GetConnProps asks the library anew on each call.
    fake.Reset();
    for (const auto& [type, answer] : c.script) fake.Script((std::string("info.") + type).c_str(), answer);
    GXPtr<IGXValList> props;
    ASSERT_EQ(conn->GetConnProps(props.put()), GX_OK);
    // Fixed whatever the data source answers. It includes the cache thresholds, which a connection
    // without a cache item leaves out (107).
    EXPECT_EQ(props->GetCount(), 109u);
    for (const auto& [name, value] : c.expected) EXPECT_EQ(Text(props.get(), name), value) << name;
  }
}

TEST_F(OdbcConn, OnlyACachedConnectionReportsItsCacheThresholds) {
  // CacheFreeSlots is the setting reported as cache_free_entries. The value 7 is not the default,
  // so it must have come from the configuration.
  GXPtr<IGXDataConn> conn = Connect(Conf().Library(1, GX_FAKE_ODBC, "FAKE").Line("DAE\\ODBC", "CacheFreeSlots = 7"));
  ASSERT_TRUE(conn);
  GXPtr<IGXValList> props;
  ASSERT_EQ(conn->GetConnProps(props.put()), GX_OK);
  uint16_t type = 0;
  GXVALUE value{};
  ASSERT_EQ(GXGetValList(props.get(), "cache_free_entries", &type, &value), GX_OK);
  // The type word can carry flags beside the type, so they are masked off before comparing.
  EXPECT_EQ(type & GXVT_TYPEMASK, GXVT_UI4);
  EXPECT_EQ(value.ulVal, 7u);
  // Not configured here, so this is the default of 16.
  EXPECT_EQ(GXGetValListInt(props.get(), "cache_alloc_size"), 16);
  EXPECT_EQ(Text(props.get(), "db_prod_name"), "FakeDB");

  // Thresholds set on the connection are what it reports next.
  auto set = GXPtr<IGXValList>::Adopt(GXCreateValList());
  // Only this one threshold is in the list.
  GXSetValListInt(set.get(), "cache_free_entries", 3);
  ASSERT_EQ(conn->SetConnProps(set.get()), GX_OK);
  props.reset();
  ASSERT_EQ(conn->GetConnProps(props.put()), GX_OK);
  EXPECT_EQ(GXGetValListInt(props.get(), "cache_free_entries"), 3);

  // A connection whose cache went while it was in use has no item: 107 properties.
  module->ConnCache().Clear();
  props.reset();
  ASSERT_EQ(conn->GetConnProps(props.put()), GX_OK);
  EXPECT_EQ(props->GetCount(), 107u);
  EXPECT_EQ(Text(props.get(), "cache_free_entries"), "<missing>");
  EXPECT_EQ(conn->GetConnProps(nullptr), 0x80240014u);
}

// --- Statement results -------------------------------------------------------------

struct ResultCase {
  const char* dbms;
  // Written as SQLSTATE, native error and message, separated by commas.
  const char* error;  // SQLError's diagnostic after a failed SQLExecute
  const char* message;
  HRESULT result;
};

TEST_F(OdbcConn, InformixNativeError100IsSuccessAndOtherFailuresAreReported) {
  // The first and last rows have the same diagnostic, so the database name alone decides: native
  // error 100 is success on Informix and a failure on Oracle. The second row shows that the name
  // is matched without regard to case and may go on after "Informix". The third shows that other
  // Informix errors stay failures.
  const ResultCase cases[] = {
      {"INFORMIX", "02000,100,no rows", "no rows", GX_OK},
      {"Informix Dynamic Server", "02000,100,no rows", "no rows", GX_OK},
      {"INFORMIX", "42000,-201,syntax error", "syntax error", 0x80240011},
      {"Oracle", "02000,100,no rows", "no rows", 0x80240011},
  };
  Start(Conf().Library(1, GX_FAKE_ODBC, "FAKE"));
  Fake fake(GX_FAKE_ODBC);
  for (const ResultCase& c : cases) {
    SCOPED_TRACE(std::string(c.dbms) + " " + c.error);
    // One module serves all cases, so both the script and the log are emptied, or the counts below
    // would include earlier records.
    fake.Reset();
    log->Clear();
    fake.Script("dbms", c.dbms);
    auto props = GXPtr<IGXValList>::Adopt(GXCreateValList());
    GXSetValListString(props.get(), "DSN", c.dbms);
    GXPtr<IGXDataConn> conn;
    ASSERT_EQ(module->CreateConn(0x1, 1, props.get(), conn.put()), GX_OK);
    // Set only after the connection is made, so that the failure (-1, SQL_ERROR) strikes the
    // statement and not the connect.
    fake.Script("execute.rc", "-1");
    fake.Script("error", c.error);
    GXPtr<IGXResultSet> rs;
    EXPECT_EQ(conn->ExecuteQuery(0, Query("UPDATE t SET a = 1 WHERE 1 = 0").get(), nullptr, nullptr, rs.put()),
              c.result);
    EXPECT_EQ(fake.Get("last.prepared"), "UPDATE t SET a = 1 WHERE 1 = 0");
    if (c.result == GX_OK) {
      ASSERT_TRUE(rs);
      // Success turned from an error still gives a result set, one without rows, so callers need
      // no special case for null.
      EXPECT_EQ(rs->FetchNext(), GX_DA_NOMOREROWS);
      EXPECT_EQ(Records("Execute Execute"), 0u) << AllRecords();
    } else {
      EXPECT_FALSE(rs);
      // c.error[0] is a single character, the first of the SQLSTATE: for 42000 the record must
      // start with "Execute Execute: (4".
      EXPECT_GE(Records(std::string("Execute Execute: (") + c.error[0]), 1u) << AllRecords();
      EXPECT_GE(Records(c.message), 1u) << AllRecords();
    }
  }
}

TEST_F(OdbcConn, SuccessWithInformationIsSuccess) {
  Start(Conf().Library(1, GX_FAKE_ODBC, "FAKE"));
  Fake fake(GX_FAKE_ODBC);
  auto props = GXPtr<IGXValList>::Adopt(GXCreateValList());
  GXSetValListString(props.get(), "DSN", "books");
  GXPtr<IGXDataConn> conn;
  ASSERT_EQ(module->CreateConn(0, 1, props.get(), conn.put()), GX_OK);
  // 1 is SQL_SUCCESS_WITH_INFO. Both steps return it, so neither may treat a non-zero code as a
  // failure.
  fake.Script("prepare.rc", "1");
  fake.Script("execute.rc", "1");
  GXPtr<IGXResultSet> rs;
  EXPECT_EQ(conn->ExecuteQuery(0, Query("SELECT notice()").get(), nullptr, nullptr, rs.put()), GX_OK);
}

// --- Translation by the SQL parser ---------------------------------------------------

struct TranslationCase {
  const char* what;
  const char* setting;  // a line of DAE\ODBC, or null
  // Whether the parser is initialised in the context, apart from whether the setting allows its
  // use. Translation needs both.
  bool bindParser;
  bool translated;
};

TEST_F(OdbcConn, QueryTextsAreTranslatedForTheDatabaseWhenTheParserIsOnAndBound) {
  const TranslationCase cases[] = {
      {"parser bound, on by default", nullptr, true, true},
      {"parser bound, switched off", "EnableSQLParser = 0", true, false},
      {"no parser bound", nullptr, false, false},
  };
  // The (+) marks b as the side that may be missing, which in standard form is a LEFT OUTER JOIN
  // with a on the left.
  const char* portable = "SELECT * FROM a, b WHERE a.x = b.y(+)";
  for (const TranslationCase& c : cases) {
    SCOPED_TRACE(c.what);
    Conf conf;
    conf.Library(1, GX_FAKE_ODBC, "FAKE");
    if (c.setting) conf.Line("DAE\\ODBC", c.setting);
    // Each case starts a module of its own, because the setting differs from case to case.
    Start(conf);
    GXPtr<GXSQLParser> parser = GXPtr<GXSQLParser>::Adopt(new GXSQLParser);
    if (c.bindParser) {
      ASSERT_EQ(parser->Init(context.get()), GX_OK);
      // The parser enters the context after the module has started, so the module is told to look
      // for it again.
      ASSERT_EQ(module->LoadSQLParser(), GX_OK);
    }
    Fake fake(GX_FAKE_ODBC);
    fake.Script("dbms", "DB2/LINUX");
    auto props = GXPtr<IGXValList>::Adopt(GXCreateValList());
    GXSetValListString(props.get(), "DSN", "sample");
    GXPtr<IGXDataConn> conn;
    ASSERT_EQ(module->CreateConn(0, 1, props.get(), conn.put()), GX_OK);
    GXPtr<IGXResultSet> rs;
    ASSERT_EQ(conn->ExecuteQuery(0, Query(portable).get(), nullptr, nullptr, rs.put()), GX_OK) << AllRecords();
    // The text the library was given to prepare, and so the form after any translation.
    const std::string ran = fake.Get("last.prepared");
    if (c.translated) {
      // The new join must be there and the old marker gone. The exact wording of the translation
      // is left open.
      EXPECT_NE(ran.find("LEFT OUTER JOIN"), std::string::npos) << ran;
      EXPECT_EQ(ran.find("(+)"), std::string::npos) << ran;
    } else {
      EXPECT_EQ(ran, portable);
    }
    // Joins that the database's form cannot express faithfully: nothing runs.
    fake.Script("last.prepared", "");
    // The first condition makes b optional to a and the second makes a optional to b. No order of
    // LEFT OUTER JOINs gives both, so the translation has to refuse. The record of the last
    // prepared text was emptied just before, so finding it still empty proves that nothing reached
    // the library.
    const char* cyclic = "SELECT * FROM a, b WHERE a.x = b.y(+) AND a.z(+) = b.w";
    rs.reset();
    const HRESULT hr = conn->ExecuteQuery(0, Query(cyclic).get(), nullptr, nullptr, rs.put());
    if (c.translated) {
      EXPECT_EQ(hr, 0x8024000Du);
      EXPECT_EQ(fake.Get("last.prepared"), "");
      EXPECT_EQ(Records("outer joins cannot be written"), 1u) << AllRecords();
    } else {
      // Without translation the text is passed on untouched, and judging it is left to the
      // database.
      EXPECT_EQ(hr, GX_OK);
      EXPECT_EQ(fake.Get("last.prepared"), cyclic);
    }
    // Result set, connection and module go in this order, and the parser is ended only after the
    // module that may use it has stopped.
    rs.reset();
    conn.reset();
    Stop();
    // Uninit answers the Init above, so a parser that was never bound is left alone.
    if (c.bindParser) parser->Uninit(nullptr);
  }
}

}  // namespace
}  // namespace odbctest

namespace odbctest {
namespace {

// The cache's health hook on the scripted library: a statement that fails
// with a connection-class SQLSTATE marks its connection dead; its release
// closes it and the free connections cached beside it, and the next
// CreateConn opens a new one.
TEST_F(OdbcConn, AConnectionTheDatabaseDroppedIsNeverHandedOutAgain) {
  const Conf conf = Conf().Library(1, GX_FAKE_ODBC, "FAKE");
  GXPtr<IGXDataConn> conn = Connect(conf);
  Fake fake(GX_FAKE_ODBC);
  // The same four values as in Connect, so that this connection and the first one are
  // interchangeable for the cache.
  auto props = GXPtr<IGXValList>::Adopt(GXCreateValList());
  GXSetValListString(props.get(), "DSN", "books");
  GXSetValListString(props.get(), "DB", "main");
  GXSetValListString(props.get(), "USER", "ann");
  GXSetValListString(props.get(), "PSWD", "pw");
  GXPtr<IGXDataConn> other;
  ASSERT_EQ(module->CreateConn(0, 1, props.get(), other.put()), GX_OK);
  other.reset();  // cached free beside the one in use
  ASSERT_EQ(module->Stats().connectionsOpen.load(), 2u);

  // 08S01 belongs to the connection class 08. 57P01 does not: PostgreSQL sends it when the server
  // is being shut down, so looking at class 08 alone would miss it.
  for (const char* state : {"08S01", "57P01"}) {
    SCOPED_TRACE(state);
    fake.Script("execute.rc", "-1");
    fake.Script("error", std::string(state) + ",0,connection lost");
    GXPtr<IGXResultSet> rs;
    EXPECT_NE(conn->ExecuteQuery(0, Query("SELECT 1").get(), nullptr, nullptr, rs.put()), GX_OK);
    // The failed statement only marks the connection. The release acts on the mark, so the open
    // count is checked after it.
    conn.reset();
    EXPECT_EQ(module->Stats().connectionsOpen.load(), 0u);  // closed, with the free one
    const uint32_t made = module->Stats().connectionsMade.load();
    // Lets statements succeed again. The scripted error stays set but matters only while a call
    // fails.
    fake.Script("execute.rc", "0");
    ASSERT_EQ(module->CreateConn(0, 1, props.get(), conn.put()), GX_OK);
    // One more made than before, so the connection was newly opened and not taken from the cache.
    // It is also the one that the next round breaks.
    EXPECT_EQ(module->Stats().connectionsMade.load(), made + 1);
  }
  // Another failure leaves the connection in the cache.
  fake.Script("execute.rc", "-1");
  // A missing table says nothing about the connection's health, so after its release one
  // connection is still open.
  fake.Script("error", "42S02,208,no such table");
  GXPtr<IGXResultSet> rs;
  EXPECT_NE(conn->ExecuteQuery(0, Query("SELECT 1").get(), nullptr, nullptr, rs.put()), GX_OK);
  conn.reset();
  EXPECT_EQ(module->Stats().connectionsOpen.load(), 1u);
  // A connection its user closed is not handed out either.
  const uint32_t made = module->Stats().connectionsMade.load();
  ASSERT_EQ(module->CreateConn(0, 1, props.get(), conn.put()), GX_OK);
  // The count is unchanged: this is the connection released above, handed out again after its
  // failed statement.
  EXPECT_EQ(module->Stats().connectionsMade.load(), made);
  // Closed by its user while still held. Its release must not put it back as free, which the newly
  // made connection below confirms.
  EXPECT_EQ(conn->CloseConn(0), GX_OK);
  conn.reset();
  ASSERT_EQ(module->CreateConn(0, 1, props.get(), conn.put()), GX_OK);
  EXPECT_EQ(module->Stats().connectionsMade.load(), made + 1);
}

}  // namespace
}  // namespace odbctest
