#include "session_setup.h"

#include "column_type.h"
#include "date_format.h"
#include "login.h"
#include "ora_codes.h"
#include "sequences.h"

#include <string>

namespace gxoci {
namespace {

// Objects of the library itself, hidden from the dictionary views.
#define GXOCI_USER_OBJECT(alias)                                                                      \
  alias ".name NOT LIKE 'sqlite\\_%' ESCAPE '\\' AND " alias ".name NOT LIKE 'gxoci\\_%' ESCAPE '\\' AND " \
  "lower(" alias ".name) <> 'dual'"

const char* const kLibraryTables[] = {
    "CREATE TABLE IF NOT EXISTS gxoci_sequences(name TEXT PRIMARY KEY, next_value INTEGER NOT NULL, "
    "increment INTEGER NOT NULL, min_value INTEGER NOT NULL, max_value INTEGER NOT NULL, "
    "cycle INTEGER NOT NULL, cache INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS gxoci_disabled_triggers(name TEXT PRIMARY KEY COLLATE NOCASE, "
    "tbl_name TEXT NOT NULL, sql TEXT NOT NULL)",
    // a table, so that views and triggers of the database can select from it too
    "CREATE TABLE IF NOT EXISTS dual(DUMMY VARCHAR2(1))",
    "INSERT INTO dual SELECT 'X' WHERE NOT EXISTS (SELECT 1 FROM dual)",
};

const char* const kViews[] = {
    "CREATE TEMP VIEW all_objects AS "
    "SELECT gxoci_user() AS OWNER, upper(m.name) AS OBJECT_NAME, upper(m.type) AS OBJECT_TYPE, "
    "'VALID' AS STATUS FROM main.sqlite_schema m WHERE " GXOCI_USER_OBJECT("m") " "
    "UNION ALL SELECT gxoci_user(), s.name, 'SEQUENCE', 'VALID' FROM main.gxoci_sequences s "
    "UNION ALL SELECT gxoci_user(), upper(d.name), 'TRIGGER', 'VALID' FROM main.gxoci_disabled_triggers d",
    "CREATE TEMP VIEW all_tables AS "
    "SELECT gxoci_user() AS OWNER, upper(m.name) AS TABLE_NAME FROM main.sqlite_schema m "
    "WHERE m.type = 'table' AND " GXOCI_USER_OBJECT("m"),
    "CREATE TEMP VIEW all_tab_columns AS "
    "SELECT gxoci_user() AS OWNER, upper(m.name) AS TABLE_NAME, upper(p.name) AS COLUMN_NAME, "
    "gxoci_type_name(p.type) AS DATA_TYPE, gxoci_type_length(p.type) AS DATA_LENGTH, "
    "gxoci_type_precision(p.type) AS DATA_PRECISION, gxoci_type_scale(p.type) AS DATA_SCALE, "
    "CASE WHEN p.\"notnull\" THEN 'N' ELSE 'Y' END AS NULLABLE, p.cid + 1 AS COLUMN_ID "
    "FROM main.sqlite_schema m JOIN pragma_table_info(m.name, 'main') p "
    "WHERE m.type IN ('table', 'view') AND " GXOCI_USER_OBJECT("m"),
    "CREATE TEMP VIEW all_triggers AS "
    "SELECT gxoci_user() AS OWNER, upper(m.name) AS TRIGGER_NAME, upper(m.tbl_name) AS TABLE_NAME, "
    "'ENABLED' AS STATUS, m.sql AS TRIGGER_BODY FROM main.sqlite_schema m WHERE m.type = 'trigger' "
    "UNION ALL SELECT gxoci_user(), upper(d.name), upper(d.tbl_name), 'DISABLED', d.sql "
    "FROM main.gxoci_disabled_triggers d",
    "CREATE TEMP VIEW all_sequences AS "
    "SELECT gxoci_user() AS SEQUENCE_OWNER, s.name AS SEQUENCE_NAME, s.min_value AS MIN_VALUE, "
    "s.max_value AS MAX_VALUE, s.increment AS INCREMENT_BY, CASE WHEN s.cycle THEN 'Y' ELSE 'N' END AS CYCLE_FLAG, "
    "'N' AS ORDER_FLAG, s.cache AS CACHE_SIZE, s.next_value AS LAST_NUMBER FROM main.gxoci_sequences s",
};

Login* login_of(sqlite3_context* ctx) { return static_cast<Login*>(sqlite3_user_data(ctx)); }

void result_code(sqlite3_context* ctx, int code, const std::string& text = {}) {
  const std::string msg = format_message(code, text);
  sqlite3_result_error(ctx, msg.c_str(), static_cast<int>(msg.size()));
}

std::string arg_text(sqlite3_value* v) {
  const unsigned char* t = sqlite3_value_text(v);
  return t ? std::string(reinterpret_cast<const char*>(t), static_cast<size_t>(sqlite3_value_bytes(v))) : std::string();
}

void fn_to_date(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  const std::string text = arg_text(argv[0]);
  std::string format = argc > 1 ? arg_text(argv[1]) : std::string();
  if (argc < 2) format = text.size() > 10 ? "YYYY-MM-DD HH24:MI:SS" : "YYYY-MM-DD";
  if (text.size() > 256 || format.size() > 256) return result_code(ctx, kBadDate);
  DateFields d;
  if (int code = to_date(text, format, d)) return result_code(ctx, code);
  const std::string out = date_text(d);
  sqlite3_result_text(ctx, out.c_str(), static_cast<int>(out.size()), SQLITE_TRANSIENT);
}

void fn_hextoraw(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  const std::string hex = arg_text(argv[0]);
  auto nibble = [](char c) {
    return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
  };
  std::string bytes;
  bytes.reserve(hex.size() / 2 + 1);
  size_t k = 0;
  if (hex.size() % 2) {  // an odd count reads as if led by a zero
    const int v = nibble(hex[0]);
    if (v < 0) return result_code(ctx, kInvalidHex);
    bytes.push_back(static_cast<char>(v));
    k = 1;
  }
  for (; k < hex.size(); k += 2) {
    const int hi = nibble(hex[k]), lo = nibble(hex[k + 1]);
    if (hi < 0 || lo < 0) return result_code(ctx, kInvalidHex);
    bytes.push_back(static_cast<char>(hi * 16 + lo));
  }
  sqlite3_result_blob(ctx, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
}

void fn_user(sqlite3_context* ctx, int, sqlite3_value**) {
  const std::string& u = login_of(ctx)->user();
  sqlite3_result_text(ctx, u.c_str(), static_cast<int>(u.size()), SQLITE_TRANSIENT);
}

void fn_sequence(sqlite3_context* ctx, int argc, sqlite3_value** argv, bool next) {
  const std::string name = arg_text(argv[0]);
  const std::string owner = argc > 1 ? arg_text(argv[1]) : std::string();
  int64_t value = 0;
  std::string text;
  const int code = next ? sequence_next(*login_of(ctx), owner, name, value, text)
                        : sequence_current(*login_of(ctx), owner, name, value, text);
  if (code) return result_code(ctx, code, text);
  sqlite3_result_int64(ctx, value);
}

void fn_nextval(sqlite3_context* ctx, int argc, sqlite3_value** argv) { fn_sequence(ctx, argc, argv, true); }
void fn_currval(sqlite3_context* ctx, int argc, sqlite3_value** argv) { fn_sequence(ctx, argc, argv, false); }

void fn_type_name(sqlite3_context* ctx, int, sqlite3_value** argv) {
  const std::string decl = arg_text(argv[0]);
  sqlite3_result_text(ctx, parse_column_type(decl.c_str()).name(), -1, SQLITE_STATIC);
}

void fn_type_length(sqlite3_context* ctx, int, sqlite3_value** argv) {
  const std::string decl = arg_text(argv[0]);
  sqlite3_result_int(ctx, parse_column_type(decl.c_str()).size);
}

void fn_type_precision(sqlite3_context* ctx, int, sqlite3_value** argv) {
  const std::string decl = arg_text(argv[0]);
  const ColumnType t = parse_column_type(decl.c_str());
  if (t.type != 2 || t.precision == 0) return sqlite3_result_null(ctx);
  sqlite3_result_int(ctx, t.precision);
}

void fn_type_scale(sqlite3_context* ctx, int, sqlite3_value** argv) {
  const std::string decl = arg_text(argv[0]);
  const ColumnType t = parse_column_type(decl.c_str());
  if (t.type != 2 || t.scale == -127) return sqlite3_result_null(ctx);
  sqlite3_result_int(ctx, t.scale);
}

}  // namespace

int ensure_library_tables(sqlite3* db) {
  // Read first, so a logon writes only to a database that lacks them.
  sqlite3_stmt* st = nullptr;
  int count = 0;
  if (sqlite3_prepare_v2(db,
                         "SELECT count(*) FROM main.sqlite_schema WHERE type = 'table' AND "
                         "name IN ('gxoci_sequences', 'gxoci_disabled_triggers', 'dual')",
                         -1, &st, nullptr) == SQLITE_OK &&
      sqlite3_step(st) == SQLITE_ROW)
    count = sqlite3_column_int(st, 0);
  sqlite3_finalize(st);
  if (count == 3) return SQLITE_OK;
  for (const char* sql : kLibraryTables)
    if (int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr)) return rc;
  return SQLITE_OK;
}

int create_dictionary_views(sqlite3* db) {
  for (const char* sql : kViews)
    if (int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr)) return rc;
  return SQLITE_OK;
}

int register_sql_functions(sqlite3* db, Login* login) {
  struct Fn {
    const char* name;
    int args;
    void (*fn)(sqlite3_context*, int, sqlite3_value**);
    bool deterministic;
  };
  static const Fn kFunctions[] = {
      {"TO_DATE", 1, fn_to_date, false},        {"TO_DATE", 2, fn_to_date, false},
      {"HEXTORAW", 1, fn_hextoraw, true},       {"gxoci_user", 0, fn_user, true},
      {"gxoci_nextval", 1, fn_nextval, false},  {"gxoci_nextval", 2, fn_nextval, false},
      {"gxoci_currval", 1, fn_currval, false},  {"gxoci_currval", 2, fn_currval, false},
      {"gxoci_type_name", 1, fn_type_name, true}, {"gxoci_type_length", 1, fn_type_length, true},
      {"gxoci_type_precision", 1, fn_type_precision, true}, {"gxoci_type_scale", 1, fn_type_scale, true},
  };
  for (const Fn& f : kFunctions) {
    const int flags = SQLITE_UTF8 | (f.deterministic ? SQLITE_DETERMINISTIC : 0);
    if (int rc = sqlite3_create_function_v2(db, f.name, f.args, flags, login, f.fn, nullptr, nullptr, nullptr))
      return rc;
  }
  return SQLITE_OK;
}

}  // namespace gxoci
