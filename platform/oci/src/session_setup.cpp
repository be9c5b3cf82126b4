/*
 * Prepares a connection for a logon: ensure_library_tables adds the missing tables, and
 * register_sql_functions makes the callbacks defined here callable from SQL. Callbacks with
 * arguments read them through arg_text, and failures go through result_code, which turns a code
 * into an SQL error with the formatted message. The Login pointer given at registration is how the
 * user and sequence callbacks find their session, so it has to stay valid as long as the
 * connection can run them.
 */
#include "session_setup.h"

#include "column_type.h"
#include "date_format.h"
#include "login.h"
#include "ora_codes.h"
#include "dictionary_views.h"
#include "sequences.h"

#include <string>

namespace gxoci {
namespace {

// Run in this order, and harmless to repeat: the IF NOT EXISTS and NOT EXISTS tests leave present
// tables and the row of dual alone. The insert has to come after the statement that creates dual.
const char* const kLibraryTables[] = {
    "CREATE TABLE IF NOT EXISTS gxoci_sequences(name TEXT PRIMARY KEY, next_value INTEGER NOT NULL, "
    "increment INTEGER NOT NULL, min_value INTEGER NOT NULL, max_value INTEGER NOT NULL, "
    "cycle INTEGER NOT NULL, cache INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS gxoci_disabled_triggers(name TEXT PRIMARY KEY COLLATE NOCASE, "
    "tbl_name TEXT NOT NULL, sql TEXT NOT NULL)",
    // a table, so that views and triggers of the database can select from it too
    "CREATE TABLE IF NOT EXISTS dual(DUMMY VARCHAR2(1))",
    // settings of the database (the version banner) and the grants the dictionary lists
    "CREATE TABLE IF NOT EXISTS gxoci_settings(name TEXT PRIMARY KEY, value TEXT)",
    "CREATE TABLE IF NOT EXISTS gxoci_grants(grantor TEXT, grantee TEXT NOT NULL, "
    "table_name TEXT NOT NULL, column_name TEXT, privilege TEXT NOT NULL, grantable TEXT NOT NULL)",
    "INSERT INTO dual SELECT 'X' WHERE NOT EXISTS (SELECT 1 FROM dual)",
};

Login* login_of(sqlite3_context* ctx) { return static_cast<Login*>(sqlite3_user_data(ctx)); }

// SQLite copies the message, so the local string may end with this call.
void result_code(sqlite3_context* ctx, int code, const std::string& text = {}) {
  const std::string msg = format_message(code, text);
  sqlite3_result_error(ctx, msg.c_str(), static_cast<int>(msg.size()));
}

// The text is fetched before the byte count because fetching may convert the value, and the count
// is that of the converted text. NULL gives an empty string, so a callback that must tell the two
// apart tests the type first.
std::string arg_text(sqlite3_value* v) {
  const unsigned char* t = sqlite3_value_text(v);
  return t ? std::string(reinterpret_cast<const char*>(t), static_cast<size_t>(sqlite3_value_bytes(v))) : std::string();
}

void fn_to_date(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  const std::string text = arg_text(argv[0]);
  std::string format = argc > 1 ? arg_text(argv[1]) : std::string();
  // Without a format the length decides: "2024-05-01" has 10 characters and is read as a date
  // alone, "2024-05-01 08:30:00" has 19 and is read with its time.
  if (argc < 2) format = text.size() > 10 ? "YYYY-MM-DD HH24:MI:SS" : "YYYY-MM-DD";
  // Bounds both texts before they are parsed: 256 bytes pass, 257 give kBadDate.
  if (text.size() > 256 || format.size() > 256) return result_code(ctx, kBadDate);
  DateFields d;
  if (int code = to_date(text, format, d)) return result_code(ctx, code);
  const std::string out = date_text(d);
  sqlite3_result_text(ctx, out.c_str(), static_cast<int>(out.size()), SQLITE_TRANSIENT);
}

// Turns pairs of hex digits into bytes, high half first: "1F" gives 1 * 16 + 15 = 31. Both letter
// cases are accepted, another character gives kInvalidHex, and NULL stays NULL.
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
  // The digits left are even in number here, so hex[k + 1] exists. "ABC" has already given the
  // byte 0A, and this loop adds BC.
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

// Shared body of both sequence functions. The name comes first and the optional owner second,
// which is the order build_sqlite_text writes them in.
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

// SQLITE_STATIC makes SQLite keep the pointer without copying, so name() has to return text that
// outlives both this call and the ColumnType.
void fn_type_name(sqlite3_context* ctx, int, sqlite3_value** argv) {
  const std::string decl = arg_text(argv[0]);
  sqlite3_result_text(ctx, parse_column_type(decl.c_str()).name(), -1, SQLITE_STATIC);
}

void fn_type_length(sqlite3_context* ctx, int, sqlite3_value** argv) {
  const std::string decl = arg_text(argv[0]);
  sqlite3_result_int(ctx, parse_column_type(decl.c_str()).size);
}

// Gives NULL unless the declared type has type code 2 and a precision other than 0.
void fn_type_precision(sqlite3_context* ctx, int, sqlite3_value** argv) {
  const std::string decl = arg_text(argv[0]);
  const ColumnType t = parse_column_type(decl.c_str());
  if (t.type != 2 || t.precision == 0) return sqlite3_result_null(ctx);
  sqlite3_result_int(ctx, t.precision);
}

// A scale of -127 counts as none and gives NULL, whereas a scale of 0 is returned as 0.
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
                         "name IN ('gxoci_sequences', 'gxoci_disabled_triggers', 'dual', 'gxoci_settings', "
                         "'gxoci_grants')",
                         -1, &st, nullptr) == SQLITE_OK &&
      sqlite3_step(st) == SQLITE_ROW)
    count = sqlite3_column_int(st, 0);
  sqlite3_finalize(st);
  // A failed query leaves count at 0 and falls through to the statements below, which then report
  // their own error. If some of the tables exist, all statements run and add the rest.
  if (count == 5) return SQLITE_OK;
  for (const char* sql : kLibraryTables)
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
  // SQLite picks an entry by name and argument count and refuses other counts when a statement is
  // prepared. The deterministic flag lets it reuse a result for equal arguments, so gxoci_nextval
  // must not carry it: each call has to draw a new number.
  static const Fn kFunctions[] = {
      {"TO_DATE", 1, fn_to_date, false},        {"TO_DATE", 2, fn_to_date, false},
      {"HEXTORAW", 1, fn_hextoraw, true},       {"gxoci_user", 0, fn_user, true},
      {"gxoci_nextval", 1, fn_nextval, false},  {"gxoci_nextval", 2, fn_nextval, false},
      {"gxoci_currval", 1, fn_currval, false},  {"gxoci_currval", 2, fn_currval, false},
      {"gxoci_type_name", 1, fn_type_name, true}, {"gxoci_type_length", 1, fn_type_length, true},
      {"gxoci_type_precision", 1, fn_type_precision, true}, {"gxoci_type_scale", 1, fn_type_scale, true},
      {"gxoci_procedures", 0, procedures_json, false},
  };
  for (const Fn& f : kFunctions) {
    const int flags = SQLITE_UTF8 | (f.deterministic ? SQLITE_DETERMINISTIC : 0);
    // The login is passed as user data without a destructor, so SQLite never frees it. The first
    // failure ends the loop and leaves the earlier functions registered.
    if (int rc = sqlite3_create_function_v2(db, f.name, f.args, flags, login, f.fn, nullptr, nullptr, nullptr))
      return rc;
  }
  return SQLITE_OK;
}

}  // namespace gxoci
