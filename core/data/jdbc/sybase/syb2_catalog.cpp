// GXSYB2DatabaseMetaData's catalog operations: one Transact-SQL statement
// each, a select over the system tables (sysobjects, syscolumns, systypes,
// sysusers, sysdatabases, syskeys, sysindexes) or an exec of a catalogue
// procedure (sp_column_privileges, sp_table_privileges, sp_special_columns,
// sp_fkeys), run by ExecuteWithResult on a command of its own that the
// result set handed out keeps. The result columns are those of the select
// or the procedure. A caller's text enters a select only inside a string
// literal with its quotes doubled, and a procedure as such a literal or,
// when null or empty, as NULL; the catalog and schema arguments of the
// selects are ignored (the server's objects have one owner).
#include <string>

#include "driver_kit/catalog_sql.h"
#include "syb2_db_metadata.h"
#include "syb2_error.h"
#include "syb2_result_set.h"
#include "syb_types.h"

namespace {

constexpr char kLabel[] = "GXSYB2DatabaseMetaData::ExecuteWithResult";

// A catalogue procedure's exec with its arguments in their order.
std::string Exec(const char* procedure, std::initializer_list<const char*> arguments) {
  std::string sql = std::string("exec ") + procedure;
  const char* separator = " ";
  for (const char* a : arguments) {
    sql += separator + GXCatalogArgument(a);
    separator = ", ";
  }
  return sql;
}

// "c.colid in (k.<prefix>1, ..., k.<prefix>8)": the columns of a key row.
std::string KeyColumns(const char* prefix) {
  std::string list = "c.colid in (";
  for (int k = 1; k <= 8; ++k) list += std::string(k > 1 ? ", " : "") + "k." + prefix + std::to_string(k);
  return list + ")";
}

// Every column of syscolumns for the key rows of `type` whose `side` (id
// or depid) is the named table's object id: the columns of the table the
// key row's `columnsOf` names, of the places its `prefix`1-8 give.
std::string KeySelect(int type, const char* side, const char* table, const char* columnsOf, const char* prefix) {
  return "select c.* from syskeys k, syscolumns c where k.type = " + std::to_string(type) + " and k." + side +
         " = object_id(" + GXCatalogLiteral(table) + ") and c.name is not null and c.id = k." + columnsOf + " and " +
         KeyColumns(prefix);
}

}  // namespace

HRESULT GXSYB2DatabaseMetaData::ExecuteWithResult(const char* sql, IGXDBResultSet** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  if (!sql || !m_conn || !m_module) return GXE_NOTAVAILABLE;
  CS_CONNECTION* handle = m_conn->Handle();
  ct_cancel(handle, nullptr, CS_CANCEL_ALL);
  auto cda = GXPtr<gxsyb::GXCda>::Adopt(new (std::nothrow) gxsyb::GXCda(handle, m_conn.get()));
  if (!cda) return GXE_OUTOFMEMORY;
  if (!cda->Valid()) return GXE_NOTAVAILABLE;
  m_module->TraceSql(kLabel, sql);
  CS_COMMAND* command = cda->Command();
  if (ct_command(command, CS_LANG_CMD, const_cast<char*>(sql), CS_NULLTERM, CS_UNUSED) != CS_SUCCEED ||
      ct_send(command) != CS_SUCCEED) {
    DSSYBLogError(m_module.get(), handle, kLabel, m_error.get());
    return GXE_NOTAVAILABLE;
  }
  // A procedure's statements that answer nothing come before its rows.
  CS_INT type = 0;
  CS_RETCODE rc;
  while ((rc = ct_results(command, &type)) == CS_SUCCEED && (type == CS_CMD_SUCCEED || type == CS_CMD_DONE)) {
  }
  if (rc == CS_SUCCEED && type == CS_ROW_RESULT) {
    cda->SetState(gxsyb::GXCda::kRows);
    *out = new (std::nothrow) GXSYB2ResultSet(m_conn.get(), nullptr, cda.get(), "", "", false);
    return *out ? GX_OK : GXE_OUTOFMEMORY;
  }
  if (rc == CS_SUCCEED && type == CS_STATUS_RESULT) {
    CS_INT status = 0, rows = 0;
    while (ct_fetch(command, CS_UNUSED, CS_UNUSED, CS_UNUSED, &rows) == CS_SUCCEED) {
      CS_INT length = 0;
      ct_get_data(command, 1, &status, sizeof status, &length);
    }
    m_module->LogNonDBError(m_error.get(), GXM_SYB2_STATUSONLY, GX_SYB2_ERROR, GX_MSGARG_NUMBER,
                            static_cast<long>(status), GX_MSGARG_END);
    return GXE_NOTAVAILABLE;
  }
  DSSYBLogError(m_module.get(), handle, kLabel, m_error.get());
  return GXE_NOTAVAILABLE;
}

HRESULT GXSYB2DatabaseMetaData::Catalog(const char* operation, const std::string& sql, IGXDBResultSet** out,
                                        unsigned long typeColumn) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  if (sql.size() > GX_CATALOG_SQL_MAX) {
    DSSYBLogError(m_module.get(), nullptr, (std::string("GXSYB2DatabaseMetaData::") + operation +
                                            ": the statement is longer than 65535 bytes").c_str(),
                  m_error.get());
    return GXE_NOTAVAILABLE;
  }
  if (ExecuteWithResult(sql.c_str(), out) != GX_OK) return GXE_NOTAVAILABLE;
  if (typeColumn) static_cast<GXSYB2ResultSet*>(*out)->SetConvFunc(typeColumn, ConvertSybaseToJDBCType);
  return GX_OK;
}

// --- Statements without a caller's text ------------------------------------------------

GX_CATALOG_FIXED(GXSYB2DatabaseMetaData, GetSchemas, "select name from sysusers")

// sysdatabases is master's: read from whatever database is current.
GX_CATALOG_FIXED(GXSYB2DatabaseMetaData, GetCatalogs, "select name from master.dbo.sysdatabases")

GX_CATALOG_FIXED(GXSYB2DatabaseMetaData, GetTableTypes, "select distinct type from sysobjects")

GX_CATALOG_FIXED(GXSYB2DatabaseMetaData, GetTypeInfo, "select * from systypes")

// --- Selects over the system tables ------------------------------------------------------

HRESULT GXSYB2DatabaseMetaData::GetProcedures(const char*, const char*, const char* procedurePattern,
                                              IGXDBResultSet** out) {
  return Catalog("GetProcedures",
                 "select null as PROCEDURE_CAT, null as PROCEDURE_SCHEM, name as PROCEDURE_NAME, null, null, null, "
                 "null as REMARKS, 2 as PROCEDURE_TYPE from sysobjects where type = 'P' and " +
                     GXCatalogContains("name", procedurePattern),
                 out);
}

HRESULT GXSYB2DatabaseMetaData::GetProcedureColumns(const char*, const char*, const char* procedurePattern,
                                                    const char* columnPattern, IGXDBResultSet** out) {
  return Catalog("GetProcedureColumns",
                 "select * from syscolumns where id in (select id from sysobjects where type = 'P' and " +
                     GXCatalogContains("name", procedurePattern) + ") and " + GXCatalogContains("name", columnPattern),
                 out);
}

// User tables only: the types asked for do not narrow it.
HRESULT GXSYB2DatabaseMetaData::GetTables(const char*, const char*, const char* tablePattern, const char* const*,
                                          unsigned long, IGXDBResultSet** out) {
  return Catalog("GetTables",
                 "select null as TABLE_CAT, null as TABLE_SCHEM, name as TABLE_NAME, type as TABLE_TYPE, "
                 "null as REMARKS from sysobjects where type = 'U' and " +
                     GXCatalogContains("name", tablePattern) + " order by name",
                 out);
}

// DATA_TYPE (column 5) holds the server's type numbers, read as JDBC types.
HRESULT GXSYB2DatabaseMetaData::GetColumns(const char*, const char*, const char* tablePattern,
                                           const char* columnPattern, IGXDBResultSet** out) {
  return Catalog(
      "GetColumns",
      "select null as TABLE_CAT, null as TABLE_SCHEMA, o.name as TABLE_NAME, c.name as COLUMN_NAME, "
      "c.type as DATA_TYPE, t.name as TYPE_NAME, c.length as COLUMN_SIZE, null as BUFFER_LENGTH, "
      "c.scale as DECIMAL_DIGITS, 10 as NUM_PREC_RADIX, "
      "case when (c.status & 8) = 8 then 1 else 0 end as NULLABLE, null as REMARKS, c.cdefault as COLUMN_DEF, "
      "null as SQL_DATA_TYPE, null as SQL_DATETIME_SUB, c.length as CHAR_OCTET_LENGTH, "
      "c.colid as ORDINAL_POSITION, case when (c.status & 8) = 8 then 'YES' else 'NO' end as IS_NULLABLE "
      "from syscolumns c, sysobjects o, systypes t where o.type = 'U' and " +
          GXCatalogContains("o.name", tablePattern) + " and c.id = object_id(o.name) and " +
          GXCatalogContains("c.name", columnPattern) + " and c.type = t.type order by o.name, c.colid",
      out, 5);
}

HRESULT GXSYB2DatabaseMetaData::GetVersionColumns(const char*, const char*, const char* table, IGXDBResultSet** out) {
  return Catalog("GetVersionColumns",
                 "select * from syscolumns where status = 1 and id = object_id(" + GXCatalogLiteral(table) + ")", out);
}

HRESULT GXSYB2DatabaseMetaData::GetPrimaryKeys(const char*, const char*, const char* table, IGXDBResultSet** out) {
  return Catalog("GetPrimaryKeys", KeySelect(1, "id", table, "id", "key"), out);
}

// The columns of the tables this one's foreign keys name.
HRESULT GXSYB2DatabaseMetaData::GetImportedKeys(const char*, const char*, const char* table, IGXDBResultSet** out) {
  return Catalog("GetImportedKeys", KeySelect(2, "id", table, "depid", "depkey"), out);
}

// The columns of the foreign keys of other tables that name this one.
HRESULT GXSYB2DatabaseMetaData::GetExportedKeys(const char*, const char*, const char* table, IGXDBResultSet** out) {
  return Catalog("GetExportedKeys", KeySelect(2, "depid", table, "id", "key"), out);
}

// Every index row whose name contains the table's; the other arguments are
// ignored.
HRESULT GXSYB2DatabaseMetaData::GetIndexInfo(const char*, const char*, const char* table, char, char,
                                             IGXDBResultSet** out) {
  if (!table) return Catalog("GetIndexInfo", "select * from sysindexes", out);
  return Catalog("GetIndexInfo", "select * from sysindexes where " + GXCatalogContains("name", table), out);
}

// --- The catalogue procedures --------------------------------------------------------------

HRESULT GXSYB2DatabaseMetaData::GetColumnPrivileges(const char* catalog, const char* schema, const char* table,
                                                    const char* columnPattern, IGXDBResultSet** out) {
  return Catalog("GetColumnPrivileges", Exec("sp_column_privileges", {table, schema, catalog, columnPattern}), out);
}

HRESULT GXSYB2DatabaseMetaData::GetTablePrivileges(const char* catalog, const char* schemaPattern,
                                                   const char* tablePattern, IGXDBResultSet** out) {
  return Catalog("GetTablePrivileges", Exec("sp_table_privileges", {tablePattern, schemaPattern, catalog}), out);
}

// The row's identifying columns ('R'); scope and nullable are ignored.
HRESULT GXSYB2DatabaseMetaData::GetBestRowIdentifier(const char* catalog, const char* schema, const char* table,
                                                     unsigned long, char, IGXDBResultSet** out) {
  return Catalog("GetBestRowIdentifier", Exec("sp_special_columns", {table, schema, catalog, "R"}), out);
}

HRESULT GXSYB2DatabaseMetaData::GetCrossReference(const char* primaryCatalog, const char* primarySchema,
                                                  const char* primaryTable, const char* foreignCatalog,
                                                  const char* foreignSchema, const char* foreignTable,
                                                  IGXDBResultSet** out) {
  return Catalog("GetCrossReference",
                 Exec("sp_fkeys", {primaryTable, primarySchema, primaryCatalog, foreignTable, foreignSchema,
                                   foreignCatalog}),
                 out);
}
