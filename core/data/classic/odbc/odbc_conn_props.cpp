// GXDSODBCConn::GetConnProps: what the data source behind a connection says
// of itself through SQLGetInfo, one property per answer, each rendered as
// text, "Y"/"N", a decimal number or a comma-separated list of names; first
// the cache thresholds when the connection is cached. Nothing is kept: the
// list is asked for again at every call.
#include <cstdio>
#include <string>

#include "gx/value.h"
#include "odbc_conn.h"
#include "odbc_module.h"

namespace {

// Known only inside this source: GetConnProps returns it when the value list cannot be made, the
// one failure it reports besides a null out pointer.
constexpr HRESULT GXE_ODBC_NOLIST = 0x80240011;

// The function Render further down has the same name. A function hides a type of its scope, but a
// name before :: is looked up among types and namespaces only, so Render::Flag still means this
// enum there.
enum class Render {
  Text,      // the driver's text
  Flag,      // "Y" when the answer shares a bit with the mask; mask 0: "Y" when it is 0
  Number,    // "%d"
  Names,     // the names whose masks share a bit with the answer, joined by ','
};

// One row of a name table. A mask may hold several bits, and one shared bit is enough for the name
// to be listed.
struct Name {
  const char* name;
  uint32_t mask;
};

// The rows' order is the order of the names in the rendered text. List takes the row count from
// the array, so a row can be added without touching a count elsewhere.
constexpr Name kNumeric[] = {
    {"ABS", SQL_FN_NUM_ABS},         {"ACOS", SQL_FN_NUM_ACOS},       {"ASIN", SQL_FN_NUM_ASIN},
    {"ATAN", SQL_FN_NUM_ATAN},       {"ATAN2", SQL_FN_NUM_ATAN2},     {"CEILING", SQL_FN_NUM_CEILING},
    {"COS", SQL_FN_NUM_COS},         {"COT", SQL_FN_NUM_COT},         {"DEGREES", SQL_FN_NUM_DEGREES},
    {"EXP", SQL_FN_NUM_EXP},         {"FLOOR", SQL_FN_NUM_FLOOR},     {"LOG", SQL_FN_NUM_LOG},
    {"LOG10", SQL_FN_NUM_LOG10},     {"MOD", SQL_FN_NUM_MOD},         {"PI", SQL_FN_NUM_PI},
    {"POWER", SQL_FN_NUM_POWER},     {"RADIANS", SQL_FN_NUM_RADIANS}, {"RAND", SQL_FN_NUM_RAND},
    {"ROUND", SQL_FN_NUM_ROUND},     {"SIGN", SQL_FN_NUM_SIGN},       {"SIN", SQL_FN_NUM_SIN},
    {"SQRT", SQL_FN_NUM_SQRT},       {"TAN", SQL_FN_NUM_TAN},         {"TRUNCATE", SQL_FN_NUM_TRUNCATE},
};
constexpr Name kString[] = {
    {"ASCII", SQL_FN_STR_ASCII},     {"CHAR", SQL_FN_STR_CHAR},         {"CONCAT", SQL_FN_STR_CONCAT},
    {"DIFFERENCE", SQL_FN_STR_DIFFERENCE}, {"INSERT", SQL_FN_STR_INSERT}, {"LCASE", SQL_FN_STR_LCASE},
    {"LEFT", SQL_FN_STR_LEFT},       {"LENGTH", SQL_FN_STR_LENGTH},     {"LOCATE", SQL_FN_STR_LOCATE},
    {"LOCATE_2", SQL_FN_STR_LOCATE_2}, {"LTRIM", SQL_FN_STR_LTRIM},     {"REPEAT", SQL_FN_STR_REPEAT},
    {"REPLACE", SQL_FN_STR_REPLACE}, {"RIGHT", SQL_FN_STR_RIGHT},       {"RTRIM", SQL_FN_STR_RTRIM},
    {"SOUNDEX", SQL_FN_STR_SOUNDEX}, {"SPACE", SQL_FN_STR_SPACE},       {"SUBSTRING", SQL_FN_STR_SUBSTRING},
    {"UCASE", SQL_FN_STR_UCASE},
};
// Here the row order differs from the bit order: USERNAME is 0x1, DBNAME 0x2 and IFNULL 0x4, so an
// answer of 0x7 reads "DBNAME,IFNULL,USERNAME".
constexpr Name kSystem[] = {
    {"DBNAME", SQL_FN_SYS_DBNAME}, {"IFNULL", SQL_FN_SYS_IFNULL}, {"USERNAME", SQL_FN_SYS_USERNAME}};
// A bit the driver sets that has no row here, such as the one ODBC defines for EXTRACT, is dropped
// from the text without a trace.
constexpr Name kTimeDate[] = {
    {"CURDATE", SQL_FN_TD_CURDATE},     {"CURTIME", SQL_FN_TD_CURTIME},     {"DAYNAME", SQL_FN_TD_DAYNAME},
    {"DAYOFMONTH", SQL_FN_TD_DAYOFMONTH}, {"DAYOFWEEK", SQL_FN_TD_DAYOFWEEK}, {"DAYOFYEAR", SQL_FN_TD_DAYOFYEAR},
    {"HOUR", SQL_FN_TD_HOUR},           {"MINUTE", SQL_FN_TD_MINUTE},       {"MONTH", SQL_FN_TD_MONTH},
    {"MONTHNAME", SQL_FN_TD_MONTHNAME}, {"NOW", SQL_FN_TD_NOW},             {"QUARTER", SQL_FN_TD_QUARTER},
    {"SECOND", SQL_FN_TD_SECOND},       {"TIMESTAMPADD", SQL_FN_TD_TIMESTAMPADD},
    {"TIMESTAMPDIFF", SQL_FN_TD_TIMESTAMPDIFF}, {"WEEK", SQL_FN_TD_WEEK}, {"YEAR", SQL_FN_TD_YEAR},
};
// Serves two properties: the default level, where the driver answers with one bit (0x2 gives
// "READ_COMMITTED"), and the supported levels, where it may set several (0xF gives the first four
// names).
constexpr Name kIsolation[] = {{"READ_UNCOMMITTED", SQL_TXN_READ_UNCOMMITTED},
                               {"READ_COMMITTED", SQL_TXN_READ_COMMITTED},
                               {"REPEATABLE_READ", SQL_TXN_REPEATABLE_READ},
                               {"SERIALIZABLE", SQL_TXN_SERIALIZABLE},
                               {"VERSIONING", 0x10}};
// SQL_TXN_CAPABLE is a value, read here as bits the way callers have always had it.
constexpr Name kTransactions[] = {{"DML", 0x1}, {"DDL_COMMIT", 0x3}, {"DDL_IGNORE", 0x4}, {"ALL", 0x2}};

// One property of the list: which SQLGetInfo answer to ask for and how to turn it into text.
// Several properties may share an info type and differ in the mask alone.
struct Property {
  const char* name;
  SQLUSMALLINT info;
  Render render;
  // Must be the size ODBC defines for the info type, because AskNumber chooses its receiving field
  // by it. For number answers a value other than 2 is read as 4 bytes.
  uint8_t width;  // bytes of a number answer: 2 or 4 (text: 0)
  uint32_t mask = 0;
  // Borrowed, not owned: points at one of the static tables above. It stays null for properties
  // that are not rendered as Names.
  const Name* names = nullptr;
  size_t nameCount = 0;
};

// Takes the table as a reference to an array, so that its length is deduced and cannot disagree
// with the table; a plain pointer would not compile here.
template <size_t N>
constexpr Property List(const char* name, SQLUSMALLINT info, uint8_t width, const Name (&names)[N]) {
  return {name, info, Render::Names, width, 0, names, N};
}
// The width of 0 is never used, since Render handles text before it asks for a number.
constexpr Property Text(const char* name, SQLUSMALLINT info) { return {name, info, Render::Text, 0}; }
// Mask 0 tests for the value zero, which no bit test can find. For SQL_NULL_COLLATION an answer of
// 0 makes nulls_sorted_high "Y" and the other three nulls_sorted flags "N". A call that fails also
// leaves 0, and so gives "Y" for a mask of 0.
constexpr Property Flag(const char* name, SQLUSMALLINT info, uint8_t width, uint32_t mask) {
  return {name, info, Render::Flag, width, mask};
}
constexpr Property Number(const char* name, SQLUSMALLINT info, uint8_t width) {
  return {name, info, Render::Number, width};
}

// In the order the list gets them, after the two cache thresholds.
constexpr Property kProperties[] = {
    Text("conn_db_vendor", SQL_DBMS_NAME),
    Text("driver_name", SQL_DRIVER_NAME),
    Text("all_procs_callable", SQL_ACCESSIBLE_PROCEDURES),
    Text("all_tables_selectable", SQL_ACCESSIBLE_TABLES),
    Text("user_name", SQL_USER_NAME),
    Text("read_only_db", SQL_DATA_SOURCE_READ_ONLY),
    Flag("nulls_sorted_high", SQL_NULL_COLLATION, 2, 0),
    Flag("nulls_sorted_lo", SQL_NULL_COLLATION, 2, 0x1),
    Flag("nulls_sorted_start", SQL_NULL_COLLATION, 2, 0x2),
    Flag("nulls_sorted_end", SQL_NULL_COLLATION, 2, 0x4),
    Text("data_source_name", SQL_DATA_SOURCE_NAME),
    Text("db_prod_name", SQL_DBMS_NAME),
    Text("db_prod_version", SQL_DBMS_VER),
    Text("driver_version", SQL_DRIVER_VER),
    Flag("db_local_files", SQL_FILE_USAGE, 2, 0x2),
    Flag("db_local_file_per_tab", SQL_FILE_USAGE, 2, 0x1),
    Flag("supports_mixed_idents", SQL_IDENTIFIER_CASE, 2, 0x3),
    Flag("upper_case_idents", SQL_IDENTIFIER_CASE, 2, 0x1),
    Flag("lower_case_idents", SQL_IDENTIFIER_CASE, 2, 0x2),
    Flag("mixed_case_idents", SQL_IDENTIFIER_CASE, 2, 0x4),
    Flag("supports_mixed_quoted", SQL_QUOTED_IDENTIFIER_CASE, 2, 0x3),
    Flag("upper_quoted_idents", SQL_QUOTED_IDENTIFIER_CASE, 2, 0x1),
    Flag("lower_quoted_idents", SQL_QUOTED_IDENTIFIER_CASE, 2, 0x2),
    Flag("mixed_quoted_idents", SQL_QUOTED_IDENTIFIER_CASE, 2, 0x4),
    Text("quote_id_string", SQL_IDENTIFIER_QUOTE_CHAR),
    Text("sql_keywords", SQL_KEYWORDS),
    List("numeric_functions", SQL_NUMERIC_FUNCTIONS, 4, kNumeric),
    List("string_functions", SQL_STRING_FUNCTIONS, 4, kString),
    List("system_functions", SQL_SYSTEM_FUNCTIONS, 4, kSystem),
    List("time_date_functions", SQL_TIMEDATE_FUNCTIONS, 4, kTimeDate),
    Text("search_escape", SQL_SEARCH_PATTERN_ESCAPE),
    Text("extra_name_chars", SQL_SPECIAL_CHARACTERS),
    Flag("alter_table_add_col", SQL_ALTER_TABLE, 4, 0x1),
    Flag("alter_table_drop_col", SQL_ALTER_TABLE, 4, 0x2),
    Text("column_aliasing", SQL_COLUMN_ALIAS),
    Flag("nulls_plus_non_nulls", SQL_CONCAT_NULL_BEHAVIOR, 2, 0x1),
    Flag("convert_function", SQL_CONVERT_FUNCTIONS, 4, 0x1),
    Flag("tab_corr_names", SQL_CORRELATION_NAME, 2, 0x2),
    Flag("diff_corr_names", SQL_CORRELATION_NAME, 2, 0x1),
    Text("expr_in_order_by", SQL_EXPRESSIONS_IN_ORDERBY),
    Text("order_by_unrelated", SQL_ORDER_BY_COLUMNS_IN_SELECT),
    Flag("group_by", SQL_GROUP_BY, 2, 0x1),
    Flag("group_by_unrel", SQL_GROUP_BY, 2, 0x3),
    Flag("group_by_beyond", SQL_GROUP_BY, 2, 0x2),
    Text("like_escape_clause", SQL_LIKE_ESCAPE_CLAUSE),
    Text("multiple_resultsets", SQL_MULT_RESULT_SETS),
    Text("multiple_trans", SQL_MULTIPLE_ACTIVE_TXN),
    Flag("non_null_cols", SQL_NON_NULLABLE_COLUMNS, 2, 0x1),
    Flag("min_sql_grammar", SQL_ODBC_SQL_CONFORMANCE, 2, 0),
    Flag("core_sql_grammar", SQL_ODBC_SQL_CONFORMANCE, 2, 0x1),
    Flag("extendd_sql_grammar", SQL_ODBC_SQL_CONFORMANCE, 2, 0x2),
    Text("integrity_enhance", SQL_ODBC_SQL_OPT_IEF),
    Text("outer_joins", SQL_OUTER_JOINS),
    Text("full_outer_joins", SQL_OUTER_JOINS),
    Text("limited_outer_joins", SQL_OUTER_JOINS),
    Text("db_schema_term", SQL_OWNER_TERM),
    Text("db_procedure_term", SQL_PROCEDURE_TERM),
    Text("db_catalog_term", SQL_QUALIFIER_TERM),
    // A 16-bit answer (1: the catalog comes first, 2: last): "Y" when it comes first.
    Flag("catalog_at_start", SQL_QUALIFIER_LOCATION, 2, SQL_QL_START),
    Text("catalog_separator", SQL_QUALIFIER_NAME_SEPARATOR),
    Flag("schema_in_dml", SQL_OWNER_USAGE, 4, 0x1),
    Flag("schema_in_proc_calls", SQL_OWNER_USAGE, 4, 0x2),
    Flag("schema_in_table_defs", SQL_OWNER_USAGE, 4, 0x4),
    Flag("schema_in_index_defs", SQL_OWNER_USAGE, 4, 0x8),
    Flag("schema_in_priv_defs", SQL_OWNER_USAGE, 4, 0x10),
    Flag("catalog_in_dml", SQL_QUALIFIER_USAGE, 4, 0x1),
    Flag("catalog_in_proc_calls", SQL_QUALIFIER_USAGE, 4, 0x2),
    Flag("catalog_in_table_defs", SQL_QUALIFIER_USAGE, 4, 0x4),
    Flag("catalog_in_index_defs", SQL_QUALIFIER_USAGE, 4, 0x8),
    Flag("catalog_in_priv_defs", SQL_QUALIFIER_USAGE, 4, 0x10),
    Flag("positioned_delete", SQL_POSITIONED_STATEMENTS, 4, 0x1),
    Flag("positioned_update", SQL_POSITIONED_STATEMENTS, 4, 0x2),
    Flag("select_for_update", SQL_POSITIONED_STATEMENTS, 4, 0x4),
    Text("stored_procedures", SQL_PROCEDURES),
    Flag("subqueries_in_comps", SQL_SUBQUERIES, 4, 0x1),
    Flag("subqueries_in_exists", SQL_SUBQUERIES, 4, 0x2),
    Flag("subqueries_in_ins", SQL_SUBQUERIES, 4, 0x4),
    Flag("subqueries_in_quants", SQL_SUBQUERIES, 4, 0x8),
    Flag("correlated_subqueries", SQL_SUBQUERIES, 4, 0x10),
    Flag("union", SQL_UNION, 4, 0x1),
    Flag("union_all", SQL_UNION, 4, 0x2),
    Flag("open_cursors_commit", SQL_CURSOR_COMMIT_BEHAVIOR, 2, 0x2),
    Flag("open_cursors_rollback", SQL_CURSOR_ROLLBACK_BEHAVIOR, 2, 0x2),
    Number("max_bin_literal_len", SQL_MAX_BINARY_LITERAL_LEN, 4),
    Number("max_char_literal_len", SQL_MAX_CHAR_LITERAL_LEN, 4),
    Number("max_col_name_len", SQL_MAX_COLUMN_NAME_LEN, 2),
    Number("max_col_in_group_by", SQL_MAX_COLUMNS_IN_GROUP_BY, 2),
    Number("max_col_in_index", SQL_MAX_COLUMNS_IN_INDEX, 2),
    Number("max_col_in_order_bys", SQL_MAX_COLUMNS_IN_ORDER_BY, 2),
    Number("max_col_in_select", SQL_MAX_COLUMNS_IN_SELECT, 2),
    Number("max_col_in_table", SQL_MAX_COLUMNS_IN_TABLE, 2),
    Number("max_connections", SQL_ACTIVE_CONNECTIONS, 2),
    Number("max_curs_name_len", SQL_MAX_CURSOR_NAME_LEN, 2),
    Number("max_index_len", SQL_MAX_INDEX_SIZE, 4),
    Number("max_schema_name_len", SQL_MAX_OWNER_NAME_LEN, 2),
    Number("max_procedure_name_len", SQL_MAX_PROCEDURE_NAME_LEN, 2),
    Number("max_catalog_name_len", SQL_MAX_QUALIFIER_NAME_LEN, 2),
    Number("max_row_size", SQL_MAX_ROW_SIZE, 4),
    Text("max_row_size_blobs", SQL_MAX_ROW_SIZE_INCLUDES_LONG),
    Number("max_statement_len", SQL_MAX_STATEMENT_LEN, 4),
    Number("max_statements", SQL_ACTIVE_STATEMENTS, 2),
    Number("max_table_name_len", SQL_MAX_TABLE_NAME_LEN, 2),
    Number("max_tables_in_select", SQL_MAX_TABLES_IN_SELECT, 2),
    Number("max_user_name_len", SQL_MAX_USER_NAME_LEN, 2),
    List("default_xactn_isolate", SQL_DEFAULT_TXN_ISOLATION, 4, kIsolation),
    List("transactions", SQL_TXN_CAPABLE, 2, kTransactions),
    List("xactn_isolate_lvl", SQL_TXN_ISOLATION_OPTION, 4, kIsolation),
};
// Adding or removing a property stops the build until this count is changed too, so the set cannot
// change unnoticed.
static_assert(std::size(kProperties) == 107);

// A number answer read at its width into a zeroed field: a failed call gives 0.
uint32_t AskNumber(const odbc_vector_t* v, SQLHDBC hdbc, SQLUSMALLINT info, uint8_t width) {
  // Passed because the call takes it, but not looked at: a number's size follows from its info
  // type.
  SQLSMALLINT length = 0;
  // For answers that are not text the driver goes by the info type and ignores the buffer length
  // it is given. A 4-byte answer sent to the 2-byte field would write past it, and a 2-byte answer
  // in the 4-byte field would fill only half of it, which gives the right number on little-endian
  // machines only.
  if (width == 2) {
    SQLUSMALLINT n = 0;
    v->SQLGetInfo(hdbc, info, &n, sizeof n, &length);
    return n;
  }
  SQLUINTEGER n = 0;
  v->SQLGetInfo(hdbc, info, &n, sizeof n, &length);
  return n;
}

// Makes one driver call for each property, even when neighbours share an answer: the five
// SQL_SUBQUERIES flags ask five times. Errors are not reported; they show as empty text or as
// whatever the number 0 renders to.
std::string Render(const odbc_vector_t* v, SQLHDBC hdbc, const Property& p) {
  if (p.render == Render::Text) {
    // Zeroed so that a failed call gives an empty string. An answer longer than 1023 characters,
    // which a keyword list can be, arrives cut.
    char text[1024] = {};
    SQLSMALLINT length = 0;
    v->SQLGetInfo(hdbc, p.info, text, sizeof text, &length);
    // The return below copies up to the first zero byte, so one must exist even if a driver fills
    // the whole buffer.
    text[sizeof text - 1] = 0;
    return text;
  }
  const uint32_t n = AskNumber(v, hdbc, p.info, p.width);
  switch (p.render) {
    // With an SQL_OWNER_USAGE answer of 0x5, mask 0x1 gives "Y" for schema_in_dml, 0x2 gives "N"
    // for schema_in_proc_calls and 0x4 gives "Y" for schema_in_table_defs.
    case Render::Flag: return (p.mask == 0 ? n == 0 : (n & p.mask) != 0) ? "Y" : "N";
    case Render::Number: {
      // Room enough for a 32-bit int: at most ten digits, a sign and the terminator.
      char digits[16];
      // The cast matches "%d", so an answer with the top bit set prints as negative: 0xFFFFFFFF
      // becomes "-1". For most limits ODBC uses 0 to say there is none or it is unknown, and a
      // failed call reads the same.
      std::snprintf(digits, sizeof digits, "%d", static_cast<int>(n));
      return digits;
    }
    case Render::Names: {
      std::string list;
      // For the isolation table and an answer of 0x6, the rows 0x2 and 0x4 match and give
      // "READ_COMMITTED,REPEATABLE_READ". An answer of 0 gives an empty text.
      for (size_t i = 0; i < p.nameCount; ++i) {
        if (!(n & p.names[i].mask)) continue;
        if (!list.empty()) list += ',';
        list += p.names[i].name;
      }
      return list;
    }
    // Already returned above; named here so that the switch covers the whole enum and a compiler
    // that checks this can point out a kind added later.
    case Render::Text: break;
  }
  return {};
}

}  // namespace

// Builds the list in a local holder and hands it over only at the end, so *out stays null on
// failure. On success the caller owns the list and has to release it.
HRESULT GXDSODBCConn::GetConnProps(IGXValList** out) {
  if (!out) return GXE_CF_POINTER;
  *out = nullptr;
  GXPtr<IGXValList> list = GXPtr<IGXValList>::Adopt(GXCreateValList());
  if (!list) {
    Log(SQL_NULL_HSTMT, "Alloc Props ValList");
    return GXE_ODBC_NOLIST;
  }
  // Without a cache item there are no thresholds to report, and the list then starts with the
  // driver's answers.
  if (m_entry.item) {
    // An unchecked cast: the entry's item has to be the module's own CacheItem type.
    auto* item = static_cast<GXDSODBCModule::CacheItem*>(m_entry.item);
    // Lives to the end of this block, so both thresholds are read under one hold, which ends
    // before the many driver calls below begin.
    auto hold = m_module->ConnCache().Hold();
    for (const char* name : {"cache_free_entries", "cache_alloc_size"}) {
      GXVALUE value{};
      // The member written has to agree with the GXVT_UI4 tag passed with it. These two are stored
      // as numbers, while every property below is stored as text, even the numeric ones.
      value.ulVal = static_cast<uint32_t>(item->GetThreshold(name));
      GXSetValList(list.get(), name, GXVT_UI4, value);
    }
  }
  // When the driver table or its SQLGetInfo is missing, the call still succeeds and the list holds
  // at most the two thresholds.
  const odbc_vector_t* v = Odbc();
  if (v && v->SQLGetInfo)
    for (const Property& p : kProperties) GXSetValListString(list.get(), p.name, Render(v, m_hdbc, p).c_str());
  *out = list.detach();
  return GX_OK;
}
