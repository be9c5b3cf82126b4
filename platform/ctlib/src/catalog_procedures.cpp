// The catalogue procedures the server provides itself: sp_server_info,
// sp_fkeys, sp_column_privileges, sp_table_privileges, sp_special_columns.
// Their arguments reach the statements only as bound values; their columns
// are character columns, as the server's are (never TEXT).
#include <sqlite3.h>

#include <map>
#include <string>
#include <vector>

#include "batch.h"
#include "gxct_test.h"

namespace gxct {
namespace {

using Values = std::vector<std::optional<std::string>>;

// The server's own answers of sp_server_info, unless master.db's table
// gxct_server_info holds others.
struct ServerInfo {
  int id;
  const char* name;
  const char* value;
};
constexpr ServerInfo kServerInfo[] = {
    {1, "DBMS_NAME", "GXCT"},
    {2, "DBMS_VER", "GXCT/11.9.2/SQLite"},
    {105, "MAX_INDEX_COLS", "31"},
};

std::vector<std::vector<std::string>> ServerInfoRows(const Session& session) {
  std::vector<std::vector<std::string>> rows;
  for (const ServerInfo& i : kServerInfo) rows.push_back({std::to_string(i.id), i.name, i.value});
  sqlite3* master = nullptr;
  std::string path = session.directory() + "/master.db";
  // A master.db that is missing or cannot be opened leaves the built-in rows in place.
  if (sqlite3_open_v2(path.c_str(), &master, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(master, "SELECT attribute_id, attribute_name, attribute_value FROM gxct_server_info", -1,
                           &st, nullptr) == SQLITE_OK) {
      // The table's rows replace the built-in ones as a whole, and do so once the statement
      // prepares: an empty table therefore gives no rows at all.
      rows.clear();
      while (sqlite3_step(st) == SQLITE_ROW && rows.size() < 1000) {
        std::vector<std::string> row;
        for (int c = 0; c < 3; ++c) {
          const unsigned char* t = sqlite3_column_text(st, c);
          row.emplace_back(t ? reinterpret_cast<const char*>(t) : "");
        }
        rows.push_back(std::move(row));
      }
    }
    sqlite3_finalize(st);
  }
  sqlite3_close_v2(master);
  return rows;
}

// sp_server_info [attribute_id]: attribute_id, attribute_name, attribute_value.
CS_INT SpServerInfo(gxct_call* call, void*) {
  std::string select;
  Values values;
  for (const auto& row : ServerInfoRows(CallSession(call))) {
    // Taken before the row is added, so it is the number of values already listed: the second row
    // starts at ?4. The three built-in rows fill ?1 to ?9.
    const int at = static_cast<int>(values.size());
    select += select.empty() ? "SELECT " : " UNION ALL SELECT ";
    // The values are held as text; the cast makes the order and the comparison numeric, where
    // "105" would otherwise sort before "2".
    select += "CAST(?" + std::to_string(at + 1) + " AS INTEGER) AS attribute_id, ?" + std::to_string(at + 2) +
              " AS attribute_name, ?" + std::to_string(at + 3) + " AS attribute_value";
    values.insert(values.end(), row.begin(), row.end());
  }
  // An empty pair of brackets after FROM would not parse; this select supplies the columns and no
  // rows.
  if (select.empty()) select = "SELECT 0 AS attribute_id, '' AS attribute_name, '' AS attribute_value WHERE 0";
  // The argument goes last, so its number is the size of the list, ?10 with the built-in rows.
  // When it is NULL the condition holds for each row and the whole list is returned.
  values.push_back(CallText(call, 1));
  select = "SELECT attribute_id, attribute_name, attribute_value FROM (" + select + ") WHERE ?" +
           std::to_string(values.size()) + " IS NULL OR attribute_id = CAST(?" + std::to_string(values.size()) +
           " AS INTEGER) ORDER BY attribute_id";
  return CallRows(call, select, values) == CS_SUCCEED ? 0 : 1;
}

// sp_fkeys pktable, pkowner, pkqualifier, fktable, fkowner, fkqualifier:
// the foreign keys between the tables named (owners and qualifiers are the
// only ones there are).
CS_INT SpFkeys(gxct_call* call, void*) {
  // Gives one row for each column of a key, with key_seq from 1. A foreign key that names no
  // parent columns takes the parent's primary key column of the same place. CASCADE is reported as
  // 0, SET NULL as 2 and other actions, such as RESTRICT, as 1. A table name that is not given
  // matches all tables.
  const char* select =
      "SELECT db_name() AS pktable_qualifier, 'dbo' AS pktable_owner, f.\"table\" AS pktable_name,"
      " coalesce(f.\"to\", (SELECT p.name FROM pragma_table_info(f.\"table\", 'main') p WHERE p.pk = f.seq + 1))"
      " AS pkcolumn_name, db_name() AS fktable_qualifier, 'dbo' AS fktable_owner,"
      " CAST(m.name AS varchar(255)) AS fktable_name,"
      " f.\"from\" AS fkcolumn_name, f.seq + 1 AS key_seq,"
      " CASE upper(f.on_update) WHEN 'CASCADE' THEN 0 WHEN 'SET NULL' THEN 2 ELSE 1 END AS update_rule,"
      " CASE upper(f.on_delete) WHEN 'CASCADE' THEN 0 WHEN 'SET NULL' THEN 2 ELSE 1 END AS delete_rule"
      " FROM main.sqlite_master m JOIN pragma_foreign_key_list(m.name, 'main') f WHERE m.type = 'table'"
      " AND (?1 IS NULL OR f.\"table\" = ?1 COLLATE NOCASE) AND (?2 IS NULL OR m.name = ?2 COLLATE NOCASE)"
      " ORDER BY m.name, f.id, f.seq";
  // Arguments 1 and 4 are the two table names and become ?1 and ?2; the owners and qualifiers are
  // not read.
  return CallRows(call, select, {CallText(call, 1), CallText(call, 4)}) == CS_SUCCEED ? 0 : 1;
}

bool HasGrants(gxct_call* call) {
  sqlite3_stmt* st = nullptr;
  bool found = sqlite3_prepare_v2(CallSession(call).db(),
                                  "SELECT 1 FROM main.sqlite_master WHERE type = 'table' AND name = 'gxct_grants'", -1,
                                  &st, nullptr) == SQLITE_OK &&
               sqlite3_step(st) == SQLITE_ROW;
  sqlite3_finalize(st);
  return found;
}

std::string GrantsSource(gxct_call* call) {
  // Without the table an empty select with the same columns stands in, so the callers' statements
  // still prepare and answer no rows. The text joins the SQL unbound, which works because it is
  // one of two fixed strings and holds nothing from the call.
  return HasGrants(call) ? "main.gxct_grants"
                         : "(SELECT NULL AS grantor, NULL AS grantee, NULL AS table_name, NULL AS column_name,"
                           " NULL AS privilege, NULL AS is_grantable WHERE 0)";
}

// sp_table_privileges table pattern, owner, qualifier.
CS_INT SpTablePrivileges(gxct_call* call, void*) {
  // Grants that name a column are left to sp_column_privileges. The table is a LIKE pattern, so
  // '%' and '_' are wildcards, and a missing one matches all tables.
  std::string select =
      "SELECT db_name() AS table_qualifier, 'dbo' AS table_owner, g.table_name AS table_name, g.grantor AS grantor,"
      " g.grantee AS grantee, g.privilege AS privilege, g.is_grantable AS is_grantable FROM " +
      GrantsSource(call) +
      " g WHERE g.column_name IS NULL AND g.table_name LIKE coalesce(?1, '%') ORDER BY g.table_name, g.privilege";
  return CallRows(call, select, {CallText(call, 1)}) == CS_SUCCEED ? 0 : 1;
}

// sp_column_privileges table, owner, qualifier, column pattern.
CS_INT SpColumnPrivileges(gxct_call* call, void*) {
  // Here the table is compared as a plain name and has to be given: with NULL the comparison is
  // never true and no rows come back. The column is the pattern.
  std::string select =
      "SELECT db_name() AS table_qualifier, 'dbo' AS table_owner, g.table_name AS table_name,"
      " g.column_name AS column_name, g.grantor AS grantor, g.grantee AS grantee, g.privilege AS privilege,"
      " g.is_grantable AS is_grantable FROM " +
      GrantsSource(call) +
      " g WHERE g.column_name IS NOT NULL AND g.table_name = ?1 COLLATE NOCASE"
      " AND g.column_name LIKE coalesce(?2, '%') ORDER BY g.column_name, g.privilege";
  return CallRows(call, select, {CallText(call, 1), CallText(call, 4)}) == CS_SUCCEED ? 0 : 1;
}

// sp_special_columns table, owner, qualifier, 'R' | 'V': the columns that
// identify a row (its primary key's), or none for the versions ('V').
CS_INT SpSpecialColumns(gxct_call* call, void*) {
  // 'V' makes the last condition false, so the answer has its columns and no rows; a missing
  // argument counts as 'R'. data_type is chosen by the systypes number: int, 56, gives 4, while
  // money, smallmoney and decimal fall to ELSE 3. A table without a primary key gives no rows.
  const char* select =
      "SELECT 2 AS scope, c.name AS column_name,"
      " CASE c.type WHEN 56 THEN 4 WHEN 52 THEN 5 WHEN 48 THEN -6 WHEN 50 THEN -7 WHEN 47 THEN 1 WHEN 39 THEN 12"
      " WHEN 35 THEN -1 WHEN 45 THEN -2 WHEN 37 THEN -3 WHEN 34 THEN -4 WHEN 59 THEN 7 WHEN 62 THEN 6"
      " WHEN 61 THEN 93 WHEN 58 THEN 93 WHEN 63 THEN 2 ELSE 3 END AS data_type,"
      " t.name AS type_name, coalesce(c.prec, c.length) AS precision, c.length AS length, c.scale AS scale,"
      " 1 AS pseudo_column"
      " FROM syscolumns c JOIN sysobjects o ON o.id = c.id JOIN systypes t ON t.type = c.type"
      " JOIN pragma_table_info(o.name, 'main') p ON p.name = c.name"
      " WHERE o.type = 'U' AND o.name = ?1 COLLATE NOCASE AND p.pk > 0 AND upper(coalesce(?2, 'R')) = 'R'"
      " ORDER BY p.pk";
  return CallRows(call, select, {CallText(call, 1), CallText(call, 4)}) == CS_SUCCEED ? 0 : 1;
}

}  // namespace

gxct_procedure BuiltinProcedure(const std::string& name) {
  static const std::map<std::string, gxct_procedure> kBuiltins = {
      {"sp_server_info", SpServerInfo},           {"sp_fkeys", SpFkeys},
      {"sp_table_privileges", SpTablePrivileges}, {"sp_column_privileges", SpColumnPrivileges},
      {"sp_special_columns", SpSpecialColumns},
  };
  // The name is lowered before the search, so "SP_FKEYS" finds SpFkeys; a key added to the map has
  // to be in lower case.
  auto it = kBuiltins.find(LowerCase(name));
  return it == kBuiltins.end() ? nullptr : it->second;
}

}  // namespace gxct
