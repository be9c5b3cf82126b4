// The catalog operations of GXODBC2DatabaseMetaData: one ODBC catalog call
// each, on a statement handle of its own that the result set handed out
// keeps (a second call never empties a result still being read), with the
// JDBC names of the ODBC 2 result columns as aliases.
#include <cctype>
#include <cstring>
#include <memory>
#include <new>

#include "odbc2_db_metadata.h"
#include "odbc2_error.h"
#include "odbc2_handle.h"
#include "odbc2_result_set.h"

namespace {

using Aliases = std::map<std::string, std::string>;

// Each key is the JDBC name a caller asks for, each value the column the ODBC 2 result really has:
// TABLE_CAT is read from TABLE_QUALIFIER. Used for tables, both kinds of privileges and primary
// keys.
const Aliases kA = {{"TABLE_CAT", "TABLE_QUALIFIER"}, {"TABLE_SCHEM", "TABLE_OWNER"}};
// Used for procedures and for their columns.
const Aliases kB = {{"PROCEDURE_CAT", "PROCEDURE_QUALIFIER"}, {"PROCEDURE_SCHEM", "PROCEDURE_OWNER"}};
// For the two SQLSpecialColumns calls, whose results carry no catalog or schema column to rename.
const Aliases kC = {{"COLUMN_SIZE", "PRECISION"}, {"BUFFER_LENGTH", "LENGTH"}, {"DECIMAL_DIGITS", "SCALE"}};
// For the three SQLForeignKeys calls. Each row names two tables, so both the primary and the
// foreign side need their aliases.
const Aliases kD = {{"PKTABLE_CAT", "PKTABLE_QUALIFIER"},
                    {"PKTABLE_SCHEM", "PKTABLE_OWNER"},
                    {"FKTABLE_CAT", "FKTABLE_QUALIFIER"},
                    {"FKTABLE_SCHEM", "FKTABLE_OWNER"}};
// Several JDBC names may share one source column: SQL_DATA_TYPE and SQL_DATETIME_SUB are both read
// from DATA_TYPE.
const Aliases kColumns = {{"TABLE_CAT", "TABLE_QUALIFIER"},  {"TABLE_SCHEM", "TABLE_OWNER"},
                          {"COLUMN_SIZE", "PRECISION"},      {"BUFFER_LENGTH", "LENGTH"},
                          {"DECIMAL_DIGITS", "SCALE"},       {"NUM_PREC_RADIX", "RADIX"},
                          {"COLUMN_DEF", "REMARKS"},         {"SQL_DATA_TYPE", "DATA_TYPE"},
                          {"SQL_DATETIME_SUB", "DATA_TYPE"}, {"CHAR_OCTET_LENGTH", "PRECISION"},
                          {"ORDINAL_POSITION", "SCALE"},     {"IS_NULLABLE", "REMARKS"}};
const Aliases kTypes = {{"FIXED_PREC_SCALE", "MONEY"},
                        {"SQL_DATA_TYPE", "DATA_TYPE"},
                        {"SQL_DATETIME_SUB", "DATA_TYPE"},
                        {"NUM_PREC_RADIX", "MONEY"}};
// Kept apart from kColumns because the same JDBC name has another source here: ORDINAL_POSITION is
// read from SEQ_IN_INDEX.
const Aliases kIndex = {{"TABLE_CAT", "TABLE_QUALIFIER"},
                        {"TABLE_SCHEM", "TABLE_OWNER"},
                        {"ORDINAL_POSITION", "SEQ_IN_INDEX"},
                        {"ASC_OR_DESC", "COLLATION"}};

}  // namespace

// Builds the comma-separated type list that SQLTables takes: "TABLE" and "VIEW" give "TABLE,VIEW".
// The list ends at `count` or at the first null entry, whichever comes first, and a null or empty
// array gives an empty string.
std::string GXODBC2JoinTableTypes(const char* const* types, unsigned long count) {
  std::string joined;
  if (!types || !types[0]) return joined;
  for (unsigned long i = 0; i < count && types[i]; ++i) {
    // The comma counts towards the limit: after "TABLE" (5 characters), "VIEW" adds 4 + 1, which
    // makes 10.
    const size_t add = std::strlen(types[i]) + (joined.empty() ? 0 : 1);
    // A name is taken whole or not at all, as a cut one would name another type. The first that
    // does not fit ends the list, even if a later one is shorter.
    if (joined.size() + add > 255) break;
    if (!joined.empty()) joined += ',';
    joined += types[i];
  }
  return joined;
}

// Null is remembered apart from the text, because the copy is empty both for a null argument and
// for "", and ODBC treats the two differently.
GXODBC2DatabaseMetaData::Arg::Arg(const char* text, bool upper, bool zero)
    : null(text == nullptr), zeroLength(zero), copy(text ? text : "") {
  // Upper-cased in the copy: the caller's text may be a constant.
  if (upper)
    for (char& c : copy) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

// Common frame of the catalog operations: allocate a statement, run `call` on it, wrap it in a
// result set and apply the column names. `call` runs before this returns, so lambdas may capture
// the caller's locals by reference. On every failure after the null check `*out` is null.
template <class Call>
HRESULT GXODBC2DatabaseMetaData::Catalog(const char* failText, Call&& call, const Aliases& aliases,
                                         IGXDBResultSet** out, unsigned long mapColumn) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  const odbc2_vector_t* v = Odbc();
  SQLHSTMT h = SQL_NULL_HSTMT;
  if (!GXOdbcOk(v->SQLAllocStmt(m_conn->Handle(), &h)) || !h) {
    m_conn->LogError(SQL_NULL_HSTMT, "GXODBC2Statement: AllocStmt", m_error.get());
    return GXE_NOTAVAILABLE;
  }
  // Shared ownership lets the handle outlive this function inside the result set. If an error
  // returns early, this is the only owner and the handle goes with it.
  auto handle = std::make_shared<GXODBC2Handle>(v, h);
  if (!GXOdbcOk(call(h))) {
    // The diagnostics belong to the statement, so they are read while `h` is still held.
    m_conn->LogError(h, failText, m_error.get());
    return GXE_NOTAVAILABLE;
  }
  // The nothrow form yields null instead of an exception, which the next check turns into an error
  // code.
  GXPtr<GXODBC2ResultSet> rs =
      GXPtr<GXODBC2ResultSet>::Adopt(new (std::nothrow) GXODBC2ResultSet(m_conn.get(), nullptr, handle, ""));
  if (!rs) return GXE_OUTOFMEMORY;
  // The result set is still owned by `rs` here, so returning releases it; only the detach below
  // hands it to the caller.
  if (!rs->Ready()) return GXE_NOTAVAILABLE;
  // Makes the caller's column 1 read column `mapColumn` of the ODBC result; 0 leaves the columns
  // as they come.
  if (mapColumn) rs->SetColumnMap(1, mapColumn);
  if (!aliases.empty()) rs->SetColumnAlias(aliases);
  *out = rs.detach();
  return GX_OK;
}

#define GX_MD GXODBC2DatabaseMetaData

HRESULT GX_MD::GetProcedures(const char* catalog, const char* schema, const char* procedure, IGXDBResultSet** out) {
  // DB2 stores unquoted names in upper case and the catalog compares them exactly, so "emp" has to
  // be sent as "EMP" to be found. Other systems get the names as written.
  Arg c(catalog, Db2()), s(schema, Db2()), p(procedure, Db2());
  return Catalog("getProcedure Error", [&](SQLHSTMT h) {
    return Odbc()->SQLProcedures(h, c.Text(), c.Length(), s.Text(), s.Length(), p.Text(), p.Length());
  }, kB, out);
}

HRESULT GX_MD::GetProcedureColumns(const char* catalog, const char* schema, const char* procedure,
                                   const char* column, IGXDBResultSet** out) {
  // These names go out as the caller wrote them, on DB2 as well, unlike in GetProcedures.
  Arg c(catalog, false), s(schema, false), p(procedure, false), n(column, false);
  return Catalog("getProcedureColumns Error", [&](SQLHSTMT h) {
    return Odbc()->SQLProcedureColumns(h, c.Text(), c.Length(), s.Text(), s.Length(), p.Text(), p.Length(), n.Text(),
                                       n.Length());
  }, kB, out);
}

HRESULT GX_MD::GetTables(const char* catalog, const char* schema, const char* table, const char* const* types,
                         unsigned long typeCount, IGXDBResultSet** out) {
  Arg c(catalog, Db2()), s(schema, Db2()), t(table, Db2());
  const std::string joined = typeCount > 0 ? GXODBC2JoinTableTypes(types, typeCount) : std::string();
  // An empty list becomes a null argument, which leaves the table type unrestricted.
  Arg k(joined.empty() ? nullptr : joined.c_str(), Db2());
  return Catalog("getTables Error", [&](SQLHSTMT h) {
    return Odbc()->SQLTables(h, c.Text(), c.Length(), s.Text(), s.Length(), t.Text(), t.Length(), k.Text(),
                             k.Length());
  }, kA, out);
}

// SQLTables returns the owner as its second column, while JDBC expects the schema name as the
// first, hence the map to 2.
HRESULT GX_MD::GetSchemas(IGXDBResultSet** out) {
  return Catalog("getSchemas Error", [&](SQLHSTMT h) {
    return Odbc()->SQLTables(h, nullptr, SQL_NTS, (SQLCHAR*)"%", 1, nullptr, SQL_NTS, nullptr, SQL_NTS);
  }, {{"TABLE_SCHEM", "TABLE_OWNER"}}, out, 2);
}

// The qualifier is already the first column of the SQLTables result, so it needs an alias but no
// column map.
HRESULT GX_MD::GetCatalogs(IGXDBResultSet** out) {
  return Catalog("getCatalogs Error", [&](SQLHSTMT h) {
    return Odbc()->SQLTables(h, (SQLCHAR*)"%", SQL_NTS, nullptr, 0, nullptr, 0, nullptr, 0);
  }, {{"TABLE_CAT", "TABLE_QUALIFIER"}}, out);
}

// The type is the fourth column of the SQLTables result and becomes column 1. TABLE_TYPE has the
// same name in JDBC and ODBC, so there are no aliases.
HRESULT GX_MD::GetTableTypes(IGXDBResultSet** out) {
  return Catalog("getTableTypes Error", [&](SQLHSTMT h) {
    return Odbc()->SQLTables(h, nullptr, SQL_NTS, nullptr, SQL_NTS, nullptr, SQL_NTS, (SQLCHAR*)"%", SQL_NTS);
  }, {}, out, 4);
}

HRESULT GX_MD::GetColumns(const char* catalog, const char* schema, const char* table, const char* column,
                          IGXDBResultSet** out) {
  // All four arguments follow the same case rule, the column name included, since DB2 keeps column
  // names in upper case too.
  Arg c(catalog, Db2()), s(schema, Db2()), t(table, Db2()), n(column, Db2());
  return Catalog("getColumns Error", [&](SQLHSTMT h) {
    return Odbc()->SQLColumns(h, c.Text(), c.Length(), s.Text(), s.Length(), t.Text(), t.Length(), n.Text(),
                              n.Length());
  }, kColumns, out);
}

HRESULT GX_MD::GetColumnPrivileges(const char* catalog, const char* schema, const char* table, const char* column,
                                   IGXDBResultSet** out) {
  Arg c(catalog, Db2()), s(schema, Db2()), t(table, Db2()), n(column, Db2());
  return Catalog("getColumnPrivileges Error", [&](SQLHSTMT h) {
    return Odbc()->SQLColumnPrivileges(h, c.Text(), c.Length(), s.Text(), s.Length(), t.Text(), t.Length(), n.Text(),
                                       n.Length());
  }, kA, out);
}

HRESULT GX_MD::GetTablePrivileges(const char* catalog, const char* schema, const char* table, IGXDBResultSet** out) {
  Arg c(catalog, Db2()), s(schema, Db2()), t(table, Db2());
  return Catalog("getTablePrivileges Error", [&](SQLHSTMT h) {
    return Odbc()->SQLTablePrivileges(h, c.Text(), c.Length(), s.Text(), s.Length(), t.Text(), t.Length());
  }, kA, out);
}

// `scope` needs no translation because JDBC and ODBC number the scopes alike: 0 for the current
// row, 1 for the transaction, 2 for the session. Any nonzero `nullable` is sent as 1, which admits
// columns that may be null.
HRESULT GX_MD::GetBestRowIdentifier(const char* catalog, const char* schema, const char* table, unsigned long scope,
                                    char nullable, IGXDBResultSet** out) {
  Arg c(catalog, Db2()), s(schema, Db2()), t(table, Db2());
  return Catalog("getRowIdentifier Error", [&](SQLHSTMT h) {
    return Odbc()->SQLSpecialColumns(h, SQL_BEST_ROWID, c.Text(), c.Length(), s.Text(), s.Length(), t.Text(),
                                     t.Length(), static_cast<SQLUSMALLINT>(scope),
                                     static_cast<SQLUSMALLINT>(nullable ? 1 : 0));
  }, kC, out);
}

// Asks for the columns the database updates itself whenever a row changes. JDBC offers no scope or
// null choice here, so both are fixed, with nullable columns included.
HRESULT GX_MD::GetVersionColumns(const char* catalog, const char* schema, const char* table, IGXDBResultSet** out) {
  Arg c(catalog, false), s(schema, false), t(table, false);
  return Catalog("getVersionColumns Error", [&](SQLHSTMT h) {
    return Odbc()->SQLSpecialColumns(h, SQL_ROWVER, c.Text(), c.Length(), s.Text(), s.Length(), t.Text(), t.Length(),
                                     SQL_SCOPE_CURROW, SQL_NULLABLE);
  }, kC, out);
}

HRESULT GX_MD::GetPrimaryKeys(const char* catalog, const char* schema, const char* table, IGXDBResultSet** out) {
  Arg c(catalog, Db2()), s(schema, Db2()), t(table, Db2());
  return Catalog("getPrimaryKeys Error", [&](SQLHSTMT h) {
    return Odbc()->SQLPrimaryKeys(h, c.Text(), c.Length(), s.Text(), s.Length(), t.Text(), t.Length());
  }, kA, out);
}

// The given table is on the foreign side and the primary side stays open. If ORDERS refers to
// CUSTOMERS, asking for ORDERS returns that key.
HRESULT GX_MD::GetImportedKeys(const char* catalog, const char* schema, const char* table, IGXDBResultSet** out) {
  Arg c(catalog, Db2()), s(schema, Db2()), t(table, Db2());
  return Catalog("getImportedKeys Error", [&](SQLHSTMT h) {
    return Odbc()->SQLForeignKeys(h, nullptr, SQL_NTS, nullptr, SQL_NTS, nullptr, 0, c.Text(), c.Length(), s.Text(),
                                  s.Length(), t.Text(), t.Length());
  }, kD, out);
}

// The mirror of GetImportedKeys: the given table is on the primary side, so asking for CUSTOMERS
// returns the keys of other tables, such as ORDERS, that refer to it.
HRESULT GX_MD::GetExportedKeys(const char* catalog, const char* schema, const char* table, IGXDBResultSet** out) {
  Arg c(catalog, Db2()), s(schema, Db2()), t(table, Db2());
  return Catalog("getExportedKeys Error", [&](SQLHSTMT h) {
    return Odbc()->SQLForeignKeys(h, c.Text(), c.Length(), s.Text(), s.Length(), t.Text(), t.Length(), nullptr,
                                  SQL_NTS, nullptr, SQL_NTS, nullptr, 0);
  }, kD, out);
}

// With both sides given, the result is limited to the keys by which the foreign table refers to
// the primary one. The primary arguments must come first, as SQLForeignKeys tells the sides apart
// by position.
HRESULT GX_MD::GetCrossReference(const char* primaryCatalog, const char* primarySchema, const char* primaryTable,
                                 const char* foreignCatalog, const char* foreignSchema, const char* foreignTable,
                                 IGXDBResultSet** out) {
  Arg pc(primaryCatalog, Db2()), ps(primarySchema, Db2()), pt(primaryTable, Db2());
  Arg fc(foreignCatalog, Db2()), fs(foreignSchema, Db2()), ft(foreignTable, Db2());
  return Catalog("getCrossReference Error", [&](SQLHSTMT h) {
    return Odbc()->SQLForeignKeys(h, pc.Text(), pc.Length(), ps.Text(), ps.Length(), pt.Text(), pt.Length(),
                                  fc.Text(), fc.Length(), fs.Text(), fs.Length(), ft.Text(), ft.Length());
  }, kD, out);
}

// SQL_ALL_TYPES asks for every type of the data source in one result, so there is no name to
// prepare.
HRESULT GX_MD::GetTypeInfo(IGXDBResultSet** out) {
  return Catalog("getTypeInfo Error", [&](SQLHSTMT h) { return Odbc()->SQLGetTypeInfo(h, SQL_ALL_TYPES); }, kTypes,
                 out);
}

// A nonzero `unique` leaves out indexes that allow duplicates. A nonzero `approximate` accepts
// statistics that are at hand and may be out of date; otherwise the driver is asked to fetch
// current ones.
HRESULT GX_MD::GetIndexInfo(const char* catalog, const char* schema, const char* table, char unique, char approximate,
                            IGXDBResultSet** out) {
  Arg c(catalog, false), s(schema, false), t(table, false);
  return Catalog("getIndexInfo Error", [&](SQLHSTMT h) {
    return Odbc()->SQLStatistics(h, c.Text(), c.Length(), s.Text(), s.Length(), t.Text(), t.Length(),
                                 unique ? SQL_INDEX_UNIQUE : SQL_INDEX_ALL, approximate ? SQL_QUICK : SQL_ENSURE);
  }, kIndex, out);
}

// Succeeds without a result set and without asking the driver, so a caller must test the result
// for null even after GX_OK. A null `out` is accepted here, while the operations that go through
// Catalog answer GXE_POINTER.
HRESULT GX_MD::GetUDTs(const char*, const char*, const char*, IGXDBResultSet** out) {
  if (out) *out = nullptr;
  return GX_OK;
}
