// The catalogue every connection sees in every database: temporary views
// sysobjects, sysusers, syscolumns, systypes, syskeys, sysindexes and
// sysdatabases over SQLite's schema, and the functions db_name() and
// object_id().
#include "catalog.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "formats.h"
#include "batch.h"
#include "session.h"

namespace gxct {
namespace {

// syskeys has this many key and depkey columns. Both halves of its UNION ALL loop to this
// constant, so their column counts agree; a longer key shows its first eight columns while keycnt
// still counts all of them.
constexpr int kKeyColumns = 8;

// The '!' escape makes the underscore literal; unescaped, '_' in LIKE matches any one character.
// The alias is pasted between string literals, so it has to be a literal itself, such as "m".
#define GXCT_USER_OBJECT(alias) \
  alias ".name NOT LIKE 'sqlite!_%' ESCAPE '!' AND " alias ".name NOT LIKE 'gxct!_%' ESCAPE '!'"
#define GXCT_USER_TABLE "m.type = 'table' AND " GXCT_USER_OBJECT("m")

// Catalogue type numbers of the server by Client-Library type.
int CatalogType(CS_INT datatype) {
  // Each number here needs a row in systypes below, because sp_special_columns joins the two on it
  // and a column with no match would drop out of its answer. Types not listed count as varchar,
  // 39.
  switch (datatype) {
    case CS_CHAR_TYPE: return 47;
    case CS_VARCHAR_TYPE: return 39;
    case CS_BINARY_TYPE: return 45;
    case CS_VARBINARY_TYPE: return 37;
    case CS_TEXT_TYPE: case CS_LONGCHAR_TYPE: return 35;
    case CS_IMAGE_TYPE: case CS_LONGBINARY_TYPE: return 34;
    case CS_TINYINT_TYPE: return 48;
    case CS_SMALLINT_TYPE: return 52;
    case CS_INT_TYPE: return 56;
    case CS_REAL_TYPE: return 59;
    case CS_FLOAT_TYPE: return 62;
    case CS_BIT_TYPE: return 50;
    case CS_DATETIME_TYPE: return 61;
    case CS_DATETIME4_TYPE: return 58;
    case CS_MONEY_TYPE: return 60;
    case CS_MONEY4_TYPE: return 122;
    case CS_NUMERIC_TYPE: return 63;
    case CS_DECIMAL_TYPE: return 55;
    default: return 39;
  }
}

// The column's format: the identity column's declared type, else its own.
CS_DATAFMT ColumnFormat(Session& session, const char* table, const char* column, const char* declared) {
  CS_DATAFMT f{};
  f.datatype = CS_VARCHAR_TYPE;
  f.maxlength = 255;
  if (table && column) {
    // Names are compared in lower case since SQLite's own names ignore case. An identity type that
    // cannot be read falls through to the type SQLite reports.
    if (auto id = session.IdentityOf(table); id && LowerCase(id->column) == LowerCase(column)) {
      if (FormatFromDeclaredType(id->declared, 32768, f)) return f;
    }
  }
  if (declared) FormatFromDeclaredType(declared, 32768, f);
  return f;
}

const char* Text(sqlite3_value* v) { return reinterpret_cast<const char*>(sqlite3_value_text(v)); }

// gxct_column(table, column, declared type, what): 0 the type number, 1 the
// length, 2 the scale, 3 the precision.
void ColumnFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
  auto* session = static_cast<Session*>(sqlite3_user_data(ctx));
  CS_DATAFMT f = ColumnFormat(*session, Text(argv[0]), Text(argv[1]), Text(argv[2]));
  switch (sqlite3_value_int(argv[3])) {
    case 0: return sqlite3_result_int(ctx, CatalogType(f.datatype));
    case 1: return sqlite3_result_int(ctx, f.maxlength);
    case 2: return sqlite3_result_int(ctx, f.scale);
    default: return sqlite3_result_int(ctx, f.precision);
  }
}

void DbName(sqlite3_context* ctx, int, sqlite3_value**) {
  auto* session = static_cast<Session*>(sqlite3_user_data(ctx));
  sqlite3_result_text(ctx, session->database().c_str(), -1, SQLITE_TRANSIENT);
}

// object_id(name): the id of a table, view, trigger or procedure of the
// database ("dbo." and "db.dbo." prefixes allowed), else NULL.
void ObjectId(sqlite3_context* ctx, int, sqlite3_value** argv) {
  auto* session = static_cast<Session*>(sqlite3_user_data(ctx));
  const char* text = Text(argv[0]);
  if (!text) return sqlite3_result_null(ctx);
  std::string name = text;
  // Keeps what follows the last dot: "db.dbo.orders" becomes "orders". The prefixes are dropped
  // without being compared with the current database or owner.
  if (size_t dot = name.rfind('.'); dot != std::string::npos) name = name.substr(dot + 1);
  sqlite3_stmt* st = nullptr;
  // Asks the sysobjects view on the connection the calling statement runs on, which SQLite allows
  // inside a function. The names of procedures and of the catalogue views are therefore found as
  // well.
  if (sqlite3_prepare_v2(session->db(), "SELECT id FROM sysobjects WHERE name = ?1 COLLATE NOCASE", -1, &st,
                         nullptr) != SQLITE_OK) {
    sqlite3_finalize(st);
    return sqlite3_result_null(ctx);
  }
  sqlite3_bind_text(st, 1, name.c_str(), -1, SQLITE_TRANSIENT);
  if (sqlite3_step(st) == SQLITE_ROW) sqlite3_result_int64(ctx, sqlite3_column_int64(st, 0));
  else sqlite3_result_null(ctx);
  sqlite3_finalize(st);
}

void AppendJsonString(std::string& out, const std::string& s) {
  out += '"';
  // The loop variable must be unsigned: as signed char, the bytes of a UTF-8 character would be
  // negative, fall below 0x20 and be dropped.
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    if (c < 0x20) continue;  // names hold no control characters
    out += static_cast<char>(c);
  }
  out += '"';
}

// gxct_procedures(): the registered procedures, [{"name", "id"}].
void ProceduresJson(sqlite3_context* ctx, int, sqlite3_value**) {
  std::string out = "[";
  // The list is read once, since a procedure's id comes from its place in it: the first is -1000,
  // the second -1001. These stay clear of the views' -1 to -7 and of table rowids, which are
  // positive.
  std::vector<std::string> names = RegisteredProcedureNames();
  for (size_t i = 0; i < names.size(); ++i) {
    if (i) out += ',';
    out += "{\"name\":";
    AppendJsonString(out, names[i]);
    out += ",\"id\":" + std::to_string(ProcedureObjectId(i)) + "}";
  }
  out += ']';
  sqlite3_result_text(ctx, out.c_str(), static_cast<int>(out.size()), SQLITE_TRANSIENT);
}

// gxct_databases(): the databases of the server's folder with their status
// (master.db's gxct_database_status), [{"name", "dbid", "status"}].
void DatabasesJson(sqlite3_context* ctx, int, sqlite3_value**) {
  auto* session = static_cast<Session*>(sqlite3_user_data(ctx));
  std::vector<std::string> names;
  std::error_code ec;
  // With an error code given, a folder that cannot be opened yields an empty loop, and the list
  // then holds just master.
  for (const auto& e : std::filesystem::directory_iterator(session->directory(), ec)) {
    if (e.path().extension() != ".db") continue;
    std::string name = e.path().stem().string();
    if (name == "master" || name.rfind("gxct_", 0) == 0) continue;
    if (names.size() >= 10000) break;
    names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  // Inserted after the sort so that master has dbid 1: with pubs.db and sales.db, pubs is 2 and
  // sales 3. A dbid is a place in this list, so adding a database can shift the ones after it.
  names.insert(names.begin(), "master");
  std::string out = "[";
  for (size_t i = 0; i < names.size(); ++i) {
    if (i) out += ',';
    out += "{\"name\":";
    AppendJsonString(out, names[i]);
    out += ",\"dbid\":" + std::to_string(i + 1) + ",\"status\":" + std::to_string(DatabaseStatus(*session, names[i])) + "}";
  }
  out += ']';
  sqlite3_result_text(ctx, out.c_str(), static_cast<int>(out.size()), SQLITE_TRANSIENT);
}

std::string KeyColumns() {
  // key1..key8 of a primary key, from table_info's pk positions
  std::string s;
  // table_info gives pk as a 1-based place in the key and cid as a 0-based column, hence the + 1
  // to match syscolumns.colid. For columns a, b, c with PRIMARY KEY (c, a), key1 is 3, key2 is 1
  // and key3 to key8 are NULL, the value of a subquery without a row.
  for (int k = 1; k <= kKeyColumns; ++k) {
    s += ", (SELECT p.cid + 1 FROM pragma_table_info(m.name, 'main') p WHERE p.pk = " + std::to_string(k) +
         ") AS key" + std::to_string(k);
  }
  // A primary key has no parent columns, yet these must be present: the foreign key half of the
  // UNION ALL fills them, and the view takes its column names from this first half.
  for (int k = 1; k <= kKeyColumns; ++k) s += ", NULL AS depkey" + std::to_string(k);
  return s;
}

std::string ForeignKeyColumns() {
  // key k: the child's column of position k; depkey k: the parent's column
  // it names (the parent's primary key column of that place when it names none)
  std::string s;
  // seq counts from 0, so key1 reads seq 0. x.id = f.id keeps to the one foreign key of the outer
  // row when a table has several.
  for (int k = 1; k <= kKeyColumns; ++k) {
    s += ", (SELECT c.cid + 1 FROM pragma_foreign_key_list(m.name, 'main') x JOIN pragma_table_info(m.name, 'main') c"
         " ON c.name = x.\"from\" COLLATE NOCASE WHERE x.id = f.id AND x.seq = " + std::to_string(k - 1) +
         ") AS key" + std::to_string(k);
  }
  // A REFERENCES clause without columns leaves "to" NULL; the parent's primary key column with pk
  // = seq + 1 then stands in, so depkey1 takes the column whose pk is 1.
  for (int k = 1; k <= kKeyColumns; ++k) {
    s += ", (SELECT c.cid + 1 FROM pragma_foreign_key_list(m.name, 'main') x JOIN pragma_table_info(x.\"table\", 'main') c"
         " ON (x.\"to\" IS NULL AND c.pk = x.seq + 1) OR c.name = x.\"to\" COLLATE NOCASE WHERE x.id = f.id AND x.seq = " +
         std::to_string(k - 1) + ") AS depkey" + std::to_string(k);
  }
  return s;
}

std::string CatalogueSql() {
  // syskeys gives a primary key type 1 and a foreign key type 2; f.seq = 0 keeps one row for a
  // foreign key of two columns, whose keycnt is 2. In sysindexes the table's own row has indid 0
  // and i.seq + 2 numbers its indexes from 2. For a table orders, the primary key's index is named
  // orders_pk, and sqlite_autoindex_orders_1 of a UNIQUE constraint becomes orders_1. In
  // syscolumns, status 8 marks a column that is neither NOT NULL nor in the primary key.
  std::string sql =
      "CREATE TEMP VIEW sysobjects AS"
      " SELECT name, CASE type WHEN 'table' THEN 'U' WHEN 'view' THEN 'V' ELSE 'TR' END AS type,"
      " 1 AS uid, rowid AS id FROM main.sqlite_master"
      " WHERE type IN ('table','view','trigger') AND " GXCT_USER_OBJECT("sqlite_master")
      " UNION ALL SELECT 'sysobjects', 'S', 1, -1 UNION ALL SELECT 'sysusers', 'S', 1, -2"
      " UNION ALL SELECT 'syscolumns', 'S', 1, -3 UNION ALL SELECT 'systypes', 'S', 1, -4"
      " UNION ALL SELECT 'syskeys', 'S', 1, -5 UNION ALL SELECT 'sysindexes', 'S', 1, -6"
      " UNION ALL SELECT 'sysdatabases', 'S', 1, -7"
      " UNION ALL SELECT json_extract(value, '$.name'), 'P', 1, json_extract(value, '$.id')"
      " FROM json_each(gxct_procedures());"
      "CREATE TEMP VIEW sysusers AS SELECT 1 AS uid, 'dbo' AS name;"
      "CREATE TEMP VIEW syscolumns AS SELECT m.rowid AS id, p.name AS name,"
      " gxct_column(m.name, p.name, p.type, 0) AS type, gxct_column(m.name, p.name, p.type, 0) AS usertype,"
      " gxct_column(m.name, p.name, p.type, 1) AS length, gxct_column(m.name, p.name, p.type, 3) AS prec,"
      " gxct_column(m.name, p.name, p.type, 2) AS scale,"
      " CASE WHEN p.\"notnull\" OR p.pk THEN 0 ELSE 8 END AS status, p.dflt_value AS cdefault, p.cid + 1 AS colid"
      " FROM main.sqlite_master m JOIN pragma_table_info(m.name, 'main') p"
      " WHERE m.type IN ('table', 'view') AND " GXCT_USER_OBJECT("m") ";"
      "CREATE TEMP VIEW systypes AS SELECT column1 AS name, column2 AS type, column2 AS usertype,"
      " column3 AS length, column4 AS variable, column5 AS prec, column6 AS scale FROM (VALUES"
      " ('char', 47, 255, 0, NULL, NULL), ('varchar', 39, 255, 1, NULL, NULL), ('binary', 45, 255, 0, NULL, NULL),"
      " ('varbinary', 37, 255, 1, NULL, NULL), ('text', 35, 16, 0, NULL, NULL), ('image', 34, 16, 0, NULL, NULL),"
      " ('tinyint', 48, 1, 0, NULL, NULL), ('smallint', 52, 2, 0, NULL, NULL), ('int', 56, 4, 0, NULL, NULL),"
      " ('real', 59, 4, 0, NULL, NULL), ('float', 62, 8, 0, NULL, NULL), ('bit', 50, 1, 0, NULL, NULL),"
      " ('datetime', 61, 8, 0, NULL, NULL), ('smalldatetime', 58, 4, 0, NULL, NULL),"
      " ('money', 60, 8, 0, NULL, NULL), ('smallmoney', 122, 4, 0, NULL, NULL),"
      " ('numeric', 63, 17, 0, 38, 0), ('decimal', 55, 17, 0, 38, 0));"
      "CREATE TEMP VIEW syskeys AS"
      " SELECT m.rowid AS id, 1 AS type, 0 AS depid,"
      " (SELECT count(*) FROM pragma_table_info(m.name, 'main') p WHERE p.pk > 0) AS keycnt" +
      KeyColumns() +
      " FROM main.sqlite_master m WHERE " GXCT_USER_TABLE
      " AND EXISTS (SELECT 1 FROM pragma_table_info(m.name, 'main') p WHERE p.pk > 0)"
      " UNION ALL SELECT m.rowid, 2, (SELECT t.rowid FROM main.sqlite_master t WHERE t.type = 'table'"
      " AND t.name = f.\"table\" COLLATE NOCASE),"
      " (SELECT count(*) FROM pragma_foreign_key_list(m.name, 'main') x WHERE x.id = f.id)" +
      ForeignKeyColumns() +
      " FROM main.sqlite_master m JOIN pragma_foreign_key_list(m.name, 'main') f WHERE f.seq = 0 AND " GXCT_USER_TABLE
      ";"
      // sysindexes: a row (indid 0) for each table, then its indexes; the
      // indexes SQLite makes for keys are named after their table
      "CREATE TEMP VIEW sysindexes AS SELECT m.name AS name, m.rowid AS id, 0 AS indid, 0 AS status, 0 AS keycnt"
      " FROM main.sqlite_master m WHERE " GXCT_USER_TABLE
      " UNION ALL SELECT CASE i.origin WHEN 'pk' THEN m.name || '_pk'"
      " WHEN 'u' THEN replace(i.name, 'sqlite_autoindex_', '') ELSE i.name END, m.rowid, i.seq + 2,"
      " CASE WHEN i.\"unique\" THEN 2 ELSE 0 END,"
      " (SELECT count(*) FROM pragma_index_info(i.name, 'main'))"
      " FROM main.sqlite_master m JOIN pragma_index_list(m.name, 'main') i WHERE " GXCT_USER_TABLE ";"
      "CREATE TEMP VIEW sysdatabases AS SELECT json_extract(value, '$.name') AS name,"
      " json_extract(value, '$.dbid') AS dbid, json_extract(value, '$.status') AS status"
      " FROM json_each(gxct_databases());";
  // The text holds nothing of a session; what differs between connections comes from the gxct_
  // functions when a view is queried. CreateCatalogue can therefore build it once and reuse it.
  return sql;
}

}  // namespace

int DatabaseStatus(const Session& session, const std::string& database) {
  sqlite3* master = nullptr;
  int status = 0;
  std::string path = session.directory() + "/master.db";
  // Opened read-only and without the create flag, so a missing master.db is not made; it leaves
  // the status at 0, as do a missing table and a missing row.
  if (sqlite3_open_v2(path.c_str(), &master, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(master, "SELECT status FROM gxct_database_status WHERE name = ?1", -1, &st, nullptr) ==
        SQLITE_OK) {
      sqlite3_bind_text(st, 1, database.c_str(), -1, SQLITE_TRANSIENT);
      if (sqlite3_step(st) == SQLITE_ROW) status = sqlite3_column_int(st, 0);
    }
    sqlite3_finalize(st);
  }
  // sqlite3_open_v2 can hand out a handle even when it fails, so the close runs on both paths; a
  // null handle is accepted.
  sqlite3_close_v2(master);
  return status;
}

bool CreateCatalogue(sqlite3* db, Session* session, std::string& error) {
  struct Fn {
    const char* name;
    int args;
    void (*fn)(sqlite3_context*, int, sqlite3_value**);
  } functions[] = {
      {"gxct_column", 4, ColumnFunction},    {"db_name", 0, DbName},
      {"object_id", 1, ObjectId},            {"gxct_procedures", 0, ProceduresJson},
      {"gxct_databases", 0, DatabasesJson},
  };
  for (const Fn& f : functions) {
    // The session is the functions' user data with no destructor: SQLite does not own it, and it
    // has to live as long as statements on db can call them.
    if (sqlite3_create_function(db, f.name, f.args, SQLITE_UTF8, session, f.fn, nullptr, nullptr) != SQLITE_OK) {
      error = sqlite3_errmsg(db);
      return false;
    }
  }
  static const std::string sql = CatalogueSql();
  char* msg = nullptr;
  // The statements run one after another without a transaction of their own, so views made before
  // a failure stay. There is no IF NOT EXISTS: a second call on the same connection fails at
  // sysobjects.
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &msg) != SQLITE_OK) {
    error = msg ? msg : sqlite3_errmsg(db);
    sqlite3_free(msg);
    return false;
  }
  return true;
}

}  // namespace gxct
