// GXORCL2DatabaseMetaData's catalog queries: one select over the data
// dictionary views each, run by ExecuteWithResult on a cursor of its own;
// the result columns are the select list's aliases. The catalog arguments
// are ignored. A caller's text enters a statement only inside a string
// literal with its quotes doubled, upper-cased (where it is) on a copy; a
// statement over 65,535 bytes is refused.
#include <cctype>
#include <optional>

#include "driver_kit/catalog_sql.h"
#include "orcl2_db_metadata.h"
#include "orcl2_error.h"

namespace {

// The caller's text (empty for null), upper-cased when asked, on a copy.
std::string Text(const char* text, bool upper = false) {
  // Null and "" come out alike here, so a caller that must tell them apart tests the pointer
  // first, as Pattern and GetPrimaryKeys do.
  std::string copy = text ? text : "";
  if (upper)
    for (char& c : copy) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return copy;
}
// Upper-cased, "%" for null.
std::string Pattern(const char* text) { return text ? Text(text, true) : "%"; }

// The column name is pasted into the statement as it stands, so it has to be a constant of this
// file and never a caller's text. The pattern goes through GXCatalogLiteral. Matches("owner",
// "SCOTT") reads: owner like 'SCOTT'.
std::string Matches(const char* column, const std::string& pattern) {
  return std::string(column) + " like " + GXCatalogLiteral(pattern);
}

// Conditions joined with "and", after " where " when there is one.
struct Where {
  // Add("a") and then Add("b") leave " where a and b"; with no Add the text stays empty and the
  // select it is appended to is unrestricted. A condition that contains "or" must bring its own
  // parentheses, since "and" binds tighter.
  void Add(const std::string& condition) { text += (text.empty() ? " where " : " and ") + condition; }
  // A pattern neither null nor empty matched by `column`, as given.
  void AddPattern(const char* column, const char* pattern) {
    // The pattern is not upper-cased here, unlike in Pattern: "emp" finds only a name the
    // dictionary holds in lower case. Null and empty both mean no restriction.
    if (pattern && *pattern) Add(Matches(column, pattern));
  }
  std::string text;
};

}  // namespace

// The common end of the catalog methods: they build the text, and this checks the output pointer,
// the length and the result. `operation` only labels the log records. The output is cleared before
// anything can fail, so a caller finds null there after a later error.
HRESULT GXORCL2DatabaseMetaData::Catalog(const char* operation, const std::string& sql, IGXDBResultSet** out) {
  const std::string label = std::string("DatabaseMetaData ") + operation;
  if (!out) {
    DSORCL2LogError(m_module.get(), nullptr, nullptr, nullptr, (label + " output argument").c_str(), nullptr);
    return GXE_POINTER;
  }
  *out = nullptr;
  // Tested before anything is sent, because the patterns are of the caller's length and each
  // doubled quote lengthens the text further. A statement of exactly the limit still runs.
  if (sql.size() > GX_CATALOG_SQL_MAX) {
    DSORCL2LogError(m_module.get(), nullptr, nullptr, nullptr, (label + " query alloc").c_str(), nullptr);
    return GXE_NOTAVAILABLE;
  }
  // A successful call that brings no result set counts as a failure too, so GX_OK from here means
  // that *out is not null.
  if (ExecuteWithResult(sql.c_str(), out) != GX_OK || !*out) {
    DSORCL2LogError(m_module.get(), nullptr, nullptr, nullptr, (label + " ExecuteWithResult").c_str(), nullptr);
    return GXE_NOTAVAILABLE;
  }
  return GX_OK;
}

// The condition 1 = 2 is false for the one row of dual, so the result has a TABLE_CAT column and
// no rows: the caller gets an empty list, not an error.
GX_CATALOG_FIXED(GXORCL2DatabaseMetaData, GetCatalogs, "select 'nothing' as TABLE_CAT from dual where 1 = 2")

GX_CATALOG_FIXED(GXORCL2DatabaseMetaData, GetTableTypes, "select distinct TABLE_TYPE  from all_catalog")

GX_CATALOG_FIXED(GXORCL2DatabaseMetaData, GetTypeInfo, "select * from all_type_attrs")

GX_CATALOG_FIXED(GXORCL2DatabaseMetaData, GetSchemas, "select username as TABLE_SCHEM from all_users")

// Every table answers with its ROWID pseudo column.
HRESULT GXORCL2DatabaseMetaData::GetVersionColumns(const char*, const char*, const char*, IGXDBResultSet** out) {
  // dual has one row, so the answer is one row whatever the arguments are, even for a table that
  // does not exist.
  return Catalog("GetVersionColumns",
                 "select null as SCOPE, 'ROWID' as COLUMN_NAME, " + std::to_string(GX_JDBC_VARCHAR) +
                     " as DATA_TYPE, 'ROWID' as TYPE_NAME, null as COLUMN_SIZE, 6 as BUFFER_LENGTH, "
                     "null as DECIMAL_DIGITS, " +
                     std::to_string(2) + " as PSEUDO_COLUMN from dual",
                 out);
}

HRESULT GXORCL2DatabaseMetaData::GetProcedures(const char*, const char*, const char* procedurePattern,
                                               IGXDBResultSet** out) {
  // The parentheses matter: without them "and" would bind to the FUNCTION test alone, and every
  // procedure would be listed whatever its name. user_objects holds only the login's own objects,
  // which is why the schema argument has no part in the query.
  return Catalog("GetProcedures",
                 "select * from user_objects where (object_type = 'PROCEDURE' or object_type = 'FUNCTION') and " +
                     GXCatalogContains("object_name", procedurePattern),
                 out);
}

HRESULT GXORCL2DatabaseMetaData::GetProcedureColumns(const char*, const char* schemaPattern,
                                                     const char* procedurePattern, const char* columnPattern,
                                                     IGXDBResultSet** out) {
  // all_arguments also covers other owners' procedures that the login may use, so the schema does
  // restrict this query. The joining " and " texts are fixed: GXCatalogContains has to return a
  // complete condition for each argument, or the statement will not parse.
  return Catalog("GetProcedureColumns",
                 "select null as PROCEDURE_CAT, owner as PROCEDURE_SCHEM, object_name as PROCEDURE_NAME, "
                 "argument_name as COLUMN_NAME, in_out, data_type as TYPE_NAME, data_precision as PRECISION, "
                 "data_length as LENGTH, data_scale as SCALE, radix from all_arguments where " +
                     GXCatalogContains("object_name", procedurePattern) + " and " + GXCatalogContains("owner", schemaPattern) +
                     " and " + GXCatalogContains("argument_name", columnPattern),
                 out);
}

HRESULT GXORCL2DatabaseMetaData::GetTables(const char*, const char* schemaPattern, const char* tablePattern,
                                           const char* const* types, unsigned long typeCount, IGXDBResultSet** out) {
  // Without patterns and types the query lists all of all_catalog, meaning what the login can
  // access.
  Where where;
  where.AddPattern("owner", schemaPattern);
  where.AddPattern("table_name", tablePattern);
  // A null list, or one whose first entry is null, puts no restriction on the type. Past this test
  // the loop adds at least one entry, so the closing parenthesis below has its opening one.
  if (types && types[0] && typeCount > 0) {
    std::string any;
    // The list ends at typeCount or at the first null entry, whichever comes first. {"TABLE",
    // "VIEW"} with a count of 2 gives (table_type = 'TABLE' or table_type = 'VIEW'); the
    // parentheses keep the "or" from escaping the owner and name conditions.
    for (unsigned long i = 0; i < typeCount && types[i]; ++i)
      any += (any.empty() ? "(" : " or ") + std::string("table_type = ") + GXCatalogLiteral(types[i]);
    where.Add(any + ")");
  }
  return Catalog("GetTables",
                 "select null as TABLE_CAT, owner as TABLE_SCHEM, table_name, table_type, null as REMARK "
                 "from all_catalog" +
                     where.text,
                 out);
}

HRESULT GXORCL2DatabaseMetaData::GetColumns(const char*, const char* schemaPattern, const char* tablePattern,
                                            const char* columnPattern, IGXDBResultSet** out) {
  Where where;
  where.AddPattern("owner", schemaPattern);
  where.AddPattern("table_name", tablePattern);
  where.AddPattern("column_name", columnPattern);
  // The numbers of DATA_TYPE are the java.sql.Types codes: DATE, for example, becomes 93
  // (TIMESTAMP), as an Oracle DATE also carries a time of day. A data_type outside the list falls
  // to 0, like UNDEFINED. There is no "order by", so a caller that wants table order sorts by
  // ORDINAL_POSITION. data_default is a LONG in the dictionary, so a "distinct" cannot be added to
  // this select.
  return Catalog(
      "GetColumns",
      "select null as TABLE_CAT, owner as TABLE_SCHEM, table_name, column_name, case data_type "
      "when 'ROWID' then 1111 when 'CHAR' then 1 when 'NCHAR' then 1 when 'VARCHAR' then 12 "
      "when 'VARCHAR2' then 12 when 'NVARCHAR2' then 12 when 'UNDEFINED' then 0 when 'NUMBER' then 2 "
      "when 'LONG' then -1 when 'LONG RAW' then -4 when 'BLOB' then 2004 when 'CLOB' then 2005 "
      "when 'DATE' then 93 when 'FLOAT' then 6 when 'RAW' then -2 else 0 end as DATA_TYPE, "
      "data_type as TYPE_NAME, data_length as COLUMN_SIZE, 0 as BUFFER_LENGTH, data_scale as DECIMAL_DIGITS, "
      "10 as NUM_PREC_RADIX, case nullable when 'N' then 0 else 1 end as NULLABLE, null as REMARKS, "
      "data_default as COLUMN_DEF, 0 as SQL_DATA_TYPE, 0 as SQL_DATETIME_SUB, data_length as CHAR_OCTET_LENGTH, "
      "column_id as ORDINAL_POSITION, case nullable when 'N' then 'NO' else 'YES' end as IS_NULLABLE "
      "from all_tab_columns" +
          where.text,
      out);
}

HRESULT GXORCL2DatabaseMetaData::GetColumnPrivileges(const char*, const char* schema, const char* table,
                                                     const char* columnPattern, IGXDBResultSet** out) {
  // Each argument always yields a condition, '%' for null, so the " and " texts can be fixed. An
  // empty argument is not null: it stays empty and matches no row, whereas GetTables and
  // GetColumns take it as no restriction.
  return Catalog("GetColumnPrivileges",
                 "select null as TABLE_CAT, table_schema as TABLE_SCHEM, table_name, column_name, grantor, grantee, "
                 "privilege, grantable as IS_GRANTABLE from all_col_privs where " +
                     Matches("table_schema", Pattern(schema)) + " and " + Matches("table_name", Pattern(table)) +
                     " and " + Matches("column_name", Pattern(columnPattern)) + " order by column_name, privilege",
                 out);
}

HRESULT GXORCL2DatabaseMetaData::GetTablePrivileges(const char*, const char* schemaPattern, const char* tablePattern,
                                                    IGXDBResultSet** out) {
  // The view lists grants, one row each: a table on which nothing has been granted does not
  // appear, although its owner has full rights to it.
  return Catalog("GetTablePrivileges",
                 "select null as TABLE_CAT, table_schema as TABLE_SCHEM, table_name, grantor, grantee, privilege, "
                 "grantable as IS_GRANTABLE from all_tab_privs where " +
                     Matches("table_schema", Pattern(schemaPattern)) + " and " +
                     Matches("table_name", Pattern(tablePattern)) + " order by table_schema, table_name, privilege",
                 out);
}

HRESULT GXORCL2DatabaseMetaData::GetPrimaryKeys(const char*, const char* schema, const char* table,
                                                IGXDBResultSet** out) {
  // The two views are joined on owner and table as well as on the constraint name, because a
  // constraint name is unique only within its owner. Only all_constraints knows the type ('P'),
  // only all_cons_columns the columns.
  std::string sql =
      "select null as TABLE_CAT, c.owner as TABLE_SCHEM, c.table_name as TABLE_NAME, c.column_name as COLUMN_NAME, "
      "c.position as KEY_SEQ, c.constraint_name as PK_NAME from all_cons_columns c, all_constraints k "
      "where c.constraint_name = k.constraint_name and c.table_name = k.table_name and c.owner = k.owner "
      "and k.constraint_type = 'P'";
  if (table) sql += " and " + Matches("c.table_name", Text(table, true));
  // The escape character applies to the schema: MY/_APP matches MY_APP alone, while MY_APP lets
  // any one character stand for the underscore. Oracle refuses a '/' that is followed by anything
  // but '%', '_' or another '/'.
  if (schema) sql += " and " + Matches("c.owner", Text(schema, true)) + " escape '/'";
  // The rows come by column name, so the order of the columns within a composite key has to be
  // read from KEY_SEQ.
  return Catalog("GetPrimaryKeys", sql + " order by c.column_name", out);
}

HRESULT GXORCL2DatabaseMetaData::GetImportedKeys(const char*, const char* schema, const char* table,
                                                 IGXDBResultSet** out) {
  // p and pc are the primary key and its columns, f and fc the foreign key and its columns. The
  // last condition pairs the columns by position: for a key of two columns it leaves two rows,
  // where the join would otherwise give 2 x 2 = 4.
  std::string sql =
      "select null as pktable_cat, p.owner as pktable_schem, p.table_name as pktable_name, "
      "pc.column_name as pkcolumn_name, null as fktable_cat, f.owner as fktable_schem, f.table_name as fktable_name, "
      "fc.column_name as fkcolumn_name, fc.position as key_seq, null as update_rule, "
      "case f.delete_rule when 'CASCADE' then 0 else 1 end as delete_rule, f.constraint_name as fk_name, "
      "p.constraint_name as pk_name, null as deferrability "
      "from all_constraints p, all_cons_columns pc, all_constraints f, all_cons_columns fc "
      "where p.constraint_type = 'P' and f.constraint_type = 'R' and f.r_constraint_name = p.constraint_name "
      "and p.owner = pc.owner and p.constraint_name = pc.constraint_name and p.table_name = pc.table_name "
      "and f.owner = fc.owner and f.constraint_name = fc.constraint_name and f.table_name = fc.table_name "
      "and fc.position = pc.position";
  // Both restrictions fall on f, the referencing side, since imported keys are those the given
  // table holds. A null schema adds no condition, a null table adds '%'.
  if (schema) sql += " and " + Matches("f.owner", Text(schema, true));
  sql += " and " + Matches("f.table_name", Pattern(table));
  return Catalog("GetImportedKeys", sql + " order by pktable_schem, pktable_name, key_seq", out);
}

// The key references: `where` restricts the primary (a) and the foreign (c) side.
static std::string KeyReferences(const std::string& where) {
  // `where` follows a trailing "and", so it must not be empty; the callers build it from Matches,
  // which always yields a condition. The constraint type is not tested: a is whatever
  // c.r_constraint_name names, so a foreign key onto a unique constraint is listed as well.
  return "select null as PKTABLE_CAT, a.owner as PKTABLE_SCHEM, a.table_name as PKTABLE_NAME, "
         "b.column_name as PKCOLUMN_NAME, null as FKTABLE_CAT, c.owner as FKTABLE_SCHEM, "
         "c.table_name as FKTABLE_NAME, d.column_name as FKCOLUMN_NAME, d.position as KEY_SEQ, "
         "0 as UPDATE_RULE, case c.delete_rule when 'NO ACTION' then 3 else 0 end as DELETE_RULE, "
         "c.constraint_name as FK_NAME, a.constraint_name as PK_NAME, null as DEFERRABILITY "
         "from all_constraints a, all_cons_columns b, all_constraints c, all_cons_columns d "
         "where b.constraint_name = a.constraint_name and c.r_constraint_name = a.constraint_name "
         "and d.constraint_name = c.constraint_name and " +
         where;
}

HRESULT GXORCL2DatabaseMetaData::GetExportedKeys(const char*, const char* schema, const char* table,
                                                 IGXDBResultSet** out) {
  // Only the referenced side is restricted, so the foreign keys of any table the login can see are
  // found. The conditions and the "order by" use the aliases a, c and d from KeyReferences;
  // renaming one there breaks them here.
  return Catalog("GetExportedKeys",
                 KeyReferences(Matches("a.owner", Pattern(schema)) + " and " + Matches("a.table_name", Pattern(table))) +
                     " order by c.owner, c.table_name, d.position",
                 out);
}

HRESULT GXORCL2DatabaseMetaData::GetCrossReference(const char*, const char* primarySchema, const char* primaryTable,
                                                   const char*, const char* foreignSchema, const char* foreignTable,
                                                   IGXDBResultSet** out) {
  // The same join as GetExportedKeys with the referencing side restricted too. A null on one side
  // means '%', so a caller may fix just one of the two tables.
  return Catalog("GetCrossReference",
                 KeyReferences(Matches("a.owner", Pattern(primarySchema)) + " and " +
                               Matches("a.table_name", Pattern(primaryTable)) + " and " +
                               Matches("c.owner", Pattern(foreignSchema)) + " and " +
                               Matches("c.table_name", Pattern(foreignTable))),
                 out);
}

HRESULT GXORCL2DatabaseMetaData::GetIndexInfo(const char*, const char* schema, const char* table, char unique, char,
                                              IGXDBResultSet** out) {
  // One row for each column of an index: an index over three columns gives three rows, told apart
  // by ORDINAL_POSITION. CARDINALITY and PAGES come from the optimizer statistics and are null for
  // an index that has none.
  std::string sql =
      "select null as TABLE_CAT, a.owner as TABLE_SCHEM, a.table_name as TABLE_NAME, "
      "case a.uniqueness when 'UNIQUE' then 0 else 1 end as NON_UNIQUE, null as INDEX_QUALIFIER, "
      "a.index_name as INDEX_NAME, 2 as TYPE, b.column_position as ORDINAL_POSITION, b.column_name as COLUMN_NAME, "
      "null as ASC_OR_DESC, a.distinct_keys as CARDINALITY, a.leaf_blocks as PAGES, null as FILTER_CONDITION "
      "from all_indexes a, all_ind_columns b where a.owner = b.index_owner and a.index_name = b.index_name "
      "and a.table_owner = b.table_owner and a.table_name = b.table_name and " +
      Matches("a.owner", Pattern(schema)) + " and " + Matches("a.table_name", Pattern(table));
  // This can be appended because the text so far ends inside its "where" clause; an "order by"
  // would have to come after it. Zero lists unique and other indexes alike.
  if (unique) sql += " and a.uniqueness = 'UNIQUE'";
  return Catalog("GetIndexInfo", sql, out);
}
