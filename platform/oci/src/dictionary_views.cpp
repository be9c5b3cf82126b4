#include "dictionary_views.h"

#include "procedures.h"

#include <string>

namespace gxoci {
namespace {

// Objects of the library itself, hidden from the dictionary views.
#define GXOCI_USER_OBJECT(alias)                                                                      \
  alias ".name NOT LIKE 'sqlite\\_%' ESCAPE '\\' AND " alias ".name NOT LIKE 'gxoci\\_%' ESCAPE '\\' AND " \
  "lower(" alias ".name) <> 'dual'"

// The alias m is fixed here, so a view that uses this macro must name sqlite_schema m. The text is
// a bare chain of ANDs without parentheses: it can follow WHERE or AND as it stands, but beside an
// OR it would bind wrongly. The escaped underscores in the patterns match a literal underscore;
// unescaped, LIKE would take each for any one character and hide more names.
#define GXOCI_USER_TABLE "m.type = 'table' AND " GXOCI_USER_OBJECT("m")

// The version banner unless the database sets its own.
#define GXOCI_BANNER "'Oracle7 Server Release 7.3.4.0.0 - Production'"

// Constraint and index names: SQLite keeps none for keys, so they are made
// from the table's name: PK_T, FK_T_n (n from 1), UK_T_n (n of SQLite's index).
#define GXOCI_PK_NAME(table) "'PK_' || upper(" table ")"
// The replace runs before upper because it matches the lower-case prefix exactly. For example,
// sqlite_autoindex_orders_2 becomes UK_orders_2 and then UK_ORDERS_2. SQLite numbers the automatic
// indexes of a table together, so where the primary key took number 1 the first unique key is
// shown with 2.
#define GXOCI_UK_NAME(index) "upper(replace(" index ", 'sqlite_autoindex_', 'UK_'))"

const char* const kViews[] = {
    "CREATE TEMP VIEW all_objects AS "
    "SELECT gxoci_user() AS OWNER, upper(m.name) AS OBJECT_NAME, upper(m.type) AS OBJECT_TYPE, "
    "'VALID' AS STATUS FROM main.sqlite_schema m WHERE " GXOCI_USER_OBJECT("m") " "
    "UNION ALL SELECT gxoci_user(), s.name, 'SEQUENCE', 'VALID' FROM main.gxoci_sequences s "
    "UNION ALL SELECT gxoci_user(), upper(d.name), 'TRIGGER', 'VALID' FROM main.gxoci_disabled_triggers d",
    "CREATE TEMP VIEW all_tables AS "
    "SELECT gxoci_user() AS OWNER, upper(m.name) AS TABLE_NAME FROM main.sqlite_schema m WHERE " GXOCI_USER_TABLE,
    "CREATE TEMP VIEW all_tab_columns AS "
    "SELECT gxoci_user() AS OWNER, upper(m.name) AS TABLE_NAME, upper(p.name) AS COLUMN_NAME, "
    "gxoci_type_name(p.type) AS DATA_TYPE, gxoci_type_length(p.type) AS DATA_LENGTH, "
    "gxoci_type_precision(p.type) AS DATA_PRECISION, gxoci_type_scale(p.type) AS DATA_SCALE, "
    "CASE WHEN p.\"notnull\" THEN 'N' ELSE 'Y' END AS NULLABLE, p.cid + 1 AS COLUMN_ID, "
    "p.dflt_value AS DATA_DEFAULT "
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

    "CREATE TEMP VIEW \"v$version\" AS SELECT coalesce((SELECT value FROM main.gxoci_settings "
    "WHERE name = 'banner'), " GXOCI_BANNER ") AS BANNER",
    "CREATE TEMP VIEW user_users AS "
    "SELECT upper(u.username) AS USERNAME, u.rowid AS USER_ID, 'USERS' AS DEFAULT_TABLESPACE, "
    "'TEMP' AS TEMPORARY_TABLESPACE, NULL AS CREATED FROM main.gxoci_users u "
    "WHERE upper(u.username) = upper(gxoci_user())",
    "CREATE TEMP VIEW all_users AS "
    "SELECT upper(u.username) AS USERNAME, u.rowid AS USER_ID, NULL AS CREATED FROM main.gxoci_users u",
    "CREATE TEMP VIEW all_catalog AS "
    "SELECT gxoci_user() AS OWNER, upper(m.name) AS TABLE_NAME, upper(m.type) AS TABLE_TYPE "
    "FROM main.sqlite_schema m WHERE m.type IN ('table', 'view') AND " GXOCI_USER_OBJECT("m") " "
    "UNION ALL SELECT gxoci_user(), s.name, 'SEQUENCE' FROM main.gxoci_sequences s",

    // registered procedures: standalone ones by name, those named pkg.name as their package
    "CREATE TEMP VIEW gxoci_procedure_rows AS "
    "SELECT json_extract(p.value, '$.name') AS name, json_extract(p.value, '$.package') AS package, "
    "json_extract(p.value, '$.type') AS type, p.value AS value FROM json_each(gxoci_procedures()) p",
    "CREATE TEMP VIEW user_objects AS "
    "SELECT OBJECT_NAME, NULL AS SUBOBJECT_NAME, NULL AS OBJECT_ID, OBJECT_TYPE, NULL AS CREATED, "
    "NULL AS LAST_DDL_TIME, NULL AS TIMESTAMP, STATUS FROM all_objects "
    "UNION ALL SELECT name, NULL, NULL, type, NULL, NULL, NULL, 'VALID' FROM gxoci_procedure_rows "
    "WHERE package IS NULL "
    "UNION ALL SELECT DISTINCT package, NULL, NULL, 'PACKAGE', NULL, NULL, NULL, 'VALID' FROM gxoci_procedure_rows "
    "WHERE package IS NOT NULL",
    "CREATE TEMP VIEW all_arguments AS "
    "SELECT gxoci_user() AS OWNER, p.name AS OBJECT_NAME, p.package AS PACKAGE_NAME, NULL AS OBJECT_ID, "
    "NULL AS OVERLOAD, json_extract(a.value, '$.name') AS ARGUMENT_NAME, "
    "json_extract(a.value, '$.position') AS POSITION, json_extract(a.value, '$.position') + 1 AS SEQUENCE, "
    "0 AS DATA_LEVEL, NULL AS DATA_TYPE, NULL AS DEFAULT_VALUE, NULL AS DEFAULT_LENGTH, "
    "json_extract(a.value, '$.mode') AS IN_OUT, NULL AS DATA_LENGTH, NULL AS DATA_PRECISION, "
    "NULL AS DATA_SCALE, NULL AS RADIX "
    "FROM gxoci_procedure_rows p, json_each(p.value, '$.arguments') a",

    "CREATE TEMP VIEW all_tab_privs AS "
    "SELECT coalesce(upper(g.grantor), gxoci_user()) AS GRANTOR, upper(g.grantee) AS GRANTEE, "
    "gxoci_user() AS TABLE_SCHEMA, upper(g.table_name) AS TABLE_NAME, upper(g.privilege) AS PRIVILEGE, g.grantable AS GRANTABLE "
    "FROM main.gxoci_grants g WHERE g.column_name IS NULL",
    "CREATE TEMP VIEW all_col_privs AS "
    "SELECT coalesce(upper(g.grantor), gxoci_user()) AS GRANTOR, upper(g.grantee) AS GRANTEE, "
    "gxoci_user() AS TABLE_SCHEMA, upper(g.table_name) AS TABLE_NAME, upper(g.column_name) AS COLUMN_NAME, upper(g.privilege) AS PRIVILEGE, "
    "g.grantable AS GRANTABLE FROM main.gxoci_grants g WHERE g.column_name IS NOT NULL",

    // keys: primary keys from table_info, unique keys from unique indexes,
    // foreign keys from foreign_key_list (one row per column)
    "CREATE TEMP VIEW gxoci_pk_columns AS "
    "SELECT m.name AS tbl, p.name AS col, p.pk AS position FROM main.sqlite_schema m "
    "JOIN pragma_table_info(m.name, 'main') p WHERE p.pk > 0 AND " GXOCI_USER_TABLE,
    "CREATE TEMP VIEW gxoci_unique_keys AS "
    "SELECT m.name AS tbl, i.name AS idx, i.origin AS origin, "
    "CASE WHEN i.origin = 'pk' THEN " GXOCI_PK_NAME("m.name") " ELSE " GXOCI_UK_NAME("i.name") " END AS cname, "
    "(SELECT group_concat(c, ',') FROM (SELECT upper(x.name) AS c FROM pragma_index_info(i.name, 'main') x "
    "ORDER BY x.seqno)) AS cols "
    "FROM main.sqlite_schema m JOIN pragma_index_list(m.name, 'main') i "
    "WHERE i.\"unique\" AND i.origin IN ('u', 'pk') AND " GXOCI_USER_TABLE,
    "CREATE TEMP VIEW gxoci_foreign_keys AS "
    "SELECT m.name AS tbl, f.id AS id, f.seq AS seq, f.\"table\" AS parent, f.\"from\" AS col, f.\"to\" AS ref, "
    "f.on_delete AS on_delete, 'FK_' || upper(m.name) || '_' || (f.id + 1) AS cname "
    "FROM main.sqlite_schema m JOIN pragma_foreign_key_list(m.name, 'main') f WHERE " GXOCI_USER_TABLE,
    // the key a foreign key refers to: the parent's primary key when it names
    // no columns or the primary key's, else a unique key of those columns
    "CREATE TEMP VIEW gxoci_foreign_key_refs AS "
    "SELECT k.tbl, k.id, k.parent, k.cname, k.on_delete, "
    "(SELECT group_concat(c, ',') FROM (SELECT upper(x.ref) AS c FROM gxoci_foreign_keys x "
    "WHERE x.tbl = k.tbl AND x.id = k.id ORDER BY x.seq)) AS ref_cols, "
    "(SELECT group_concat(c, ',') FROM (SELECT upper(x.col) AS c FROM gxoci_pk_columns x "
    "WHERE x.tbl = k.parent COLLATE NOCASE ORDER BY x.position)) AS pk_cols "
    "FROM gxoci_foreign_keys k WHERE k.seq = 0",
    "CREATE TEMP VIEW all_constraints AS "
    "SELECT gxoci_user() AS OWNER, " GXOCI_PK_NAME("tbl") " AS CONSTRAINT_NAME, 'P' AS CONSTRAINT_TYPE, "
    "upper(tbl) AS TABLE_NAME, NULL AS SEARCH_CONDITION, NULL AS R_OWNER, NULL AS R_CONSTRAINT_NAME, "
    "NULL AS DELETE_RULE, 'ENABLED' AS STATUS FROM gxoci_pk_columns WHERE position = 1 "
    "UNION ALL SELECT gxoci_user(), cname, 'U', upper(tbl), NULL, NULL, NULL, NULL, 'ENABLED' "
    "FROM gxoci_unique_keys WHERE origin = 'u' "
    "UNION ALL SELECT gxoci_user(), r.cname, 'R', upper(r.tbl), NULL, gxoci_user(), "
    "CASE WHEN r.ref_cols IS NULL OR r.ref_cols = r.pk_cols THEN " GXOCI_PK_NAME("r.parent") " "
    "ELSE (SELECT u.cname FROM gxoci_unique_keys u WHERE u.tbl = r.parent COLLATE NOCASE AND u.cols = r.ref_cols "
    "LIMIT 1) END, "
    "CASE upper(r.on_delete) WHEN 'CASCADE' THEN 'CASCADE' WHEN 'SET NULL' THEN 'SET NULL' ELSE 'NO ACTION' END, "
    "'ENABLED' FROM gxoci_foreign_key_refs r",
    "CREATE TEMP VIEW all_cons_columns AS "
    "SELECT gxoci_user() AS OWNER, " GXOCI_PK_NAME("tbl") " AS CONSTRAINT_NAME, upper(tbl) AS TABLE_NAME, "
    "upper(col) AS COLUMN_NAME, position AS POSITION FROM gxoci_pk_columns "
    "UNION ALL SELECT gxoci_user(), u.cname, upper(u.tbl), upper(x.name), x.seqno + 1 "
    "FROM gxoci_unique_keys u JOIN pragma_index_info(u.idx, 'main') x WHERE u.origin = 'u' "
    "UNION ALL SELECT gxoci_user(), cname, upper(tbl), upper(col), seq + 1 FROM gxoci_foreign_keys",

    // indexes, with the primary key's (also of a rowid table, which SQLite keeps without one)
    "CREATE TEMP VIEW gxoci_indexes AS "
    "SELECT m.name AS tbl, i.name AS idx, i.\"unique\" AS is_unique, "
    "CASE i.origin WHEN 'pk' THEN " GXOCI_PK_NAME("m.name") " WHEN 'u' THEN " GXOCI_UK_NAME("i.name") " "
    "ELSE upper(i.name) END AS iname "
    "FROM main.sqlite_schema m JOIN pragma_index_list(m.name, 'main') i WHERE " GXOCI_USER_TABLE,
    "CREATE TEMP VIEW all_indexes AS "
    "SELECT gxoci_user() AS OWNER, iname AS INDEX_NAME, 'NORMAL' AS INDEX_TYPE, gxoci_user() AS TABLE_OWNER, "
    "upper(tbl) AS TABLE_NAME, 'TABLE' AS TABLE_TYPE, CASE WHEN is_unique THEN 'UNIQUE' ELSE 'NONUNIQUE' END "
    "AS UNIQUENESS, NULL AS DISTINCT_KEYS, NULL AS LEAF_BLOCKS, 'VALID' AS STATUS FROM gxoci_indexes "
    "UNION ALL SELECT gxoci_user(), " GXOCI_PK_NAME("p.tbl") ", 'NORMAL', gxoci_user(), upper(p.tbl), 'TABLE', "
    "'UNIQUE', NULL, NULL, 'VALID' FROM gxoci_pk_columns p WHERE p.position = 1 AND NOT EXISTS "
    "(SELECT 1 FROM gxoci_unique_keys u WHERE u.tbl = p.tbl AND u.origin = 'pk')",
    "CREATE TEMP VIEW all_ind_columns AS "
    "SELECT gxoci_user() AS INDEX_OWNER, i.iname AS INDEX_NAME, gxoci_user() AS TABLE_OWNER, "
    "upper(i.tbl) AS TABLE_NAME, upper(x.name) AS COLUMN_NAME, x.seqno + 1 AS COLUMN_POSITION, "
    "NULL AS COLUMN_LENGTH, 'ASC' AS DESCEND FROM gxoci_indexes i JOIN pragma_index_info(i.idx, 'main') x "
    "UNION ALL SELECT gxoci_user(), " GXOCI_PK_NAME("p.tbl") ", gxoci_user(), upper(p.tbl), upper(p.col), "
    "p.position, NULL, 'ASC' FROM gxoci_pk_columns p WHERE NOT EXISTS "
    "(SELECT 1 FROM gxoci_unique_keys u WHERE u.tbl = p.tbl AND u.origin = 'pk')",
    "CREATE TEMP VIEW all_type_attrs AS "
    "SELECT NULL AS OWNER, NULL AS TYPE_NAME, NULL AS ATTR_NAME, NULL AS ATTR_TYPE_MOD, NULL AS ATTR_TYPE_OWNER, "
    "NULL AS ATTR_TYPE_NAME, NULL AS LENGTH, NULL AS PRECISION, NULL AS SCALE, NULL AS CHARACTER_SET_NAME, "
    "NULL AS ATTR_NO WHERE 0",
};

// Appends `s` to `out` as a quoted JSON string. Bytes from 0x80 up are copied unchanged, so UTF-8
// text stays as it was, and an empty string gives just the two quotes.
void append_json_string(std::string& out, const std::string& s) {
  out += '"';
  // The loop variable is unsigned because plain char may be signed: a UTF-8 byte would then be
  // negative and pass the test for control characters below.
  for (unsigned char c : s) {
    // A bare quote would end the string early and a bare backslash would start an escape, so both
    // get a backslash in front.
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      // JSON forbids raw control characters inside strings. Each becomes a four-digit escape whose
      // first two digits are zero, since the value is below 0x20: a line feed, 0x0a, gives the
      // digits 0 and a after them.
      static const char kHex[] = "0123456789abcdef";
      out += "\\u00";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  out += '"';
}

// The text reaches the IN_OUT column of all_arguments unchanged. Any mode other than InOut and Out
// reads as IN.
const char* mode_text(gxoci_test::Mode m) {
  return m == gxoci_test::InOut ? "IN/OUT" : m == gxoci_test::Out ? "OUT" : "IN";
}

}  // namespace

// Call once per connection: the statements have no IF NOT EXISTS, so a second call fails at the
// first view. Being TEMP, the views belong to this connection alone and vanish when it closes,
// which leaves the database file untouched. SQLite does not look up a view's tables and functions
// at creation, so a misspelt name in the SQL shows only when the view is queried.
int create_dictionary_views(sqlite3* db) {
  // Stops at the first failure and returns its code. The views made before it stay, as no
  // transaction is opened here to undo them.
  for (const char* sql : kViews)
    if (int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr)) return rc;
  return SQLITE_OK;
}

// Answers the SQL function without looking at its arguments. The array is built anew at each call,
// so a query on gxoci_procedure_rows sees the procedures registered at that moment. With none
// registered the result is an empty array, from which json_each yields no rows.
void procedures_json(sqlite3_context* ctx, int, sqlite3_value**) {
  std::string out = "[";
  for (const auto& p : all_procedures()) {
    // The last dot splits the name: "billing.post" gives package "billing" and name "post", while
    // "a.b.c" gives package "a.b" and name "c". A name without a dot is a standalone procedure.
    const size_t dot = p->name.rfind('.');
    const std::string name = dot == std::string::npos ? p->name : p->name.substr(dot + 1);
    // A length above 1 means that an object already follows the opening bracket, so the next one
    // needs a comma first.
    if (out.size() > 1) out += ',';
    out += "{\"name\":";
    append_json_string(out, name);
    out += ",\"package\":";
    // This must be the JSON null and not an empty string: json_extract turns it into an SQL NULL,
    // and user_objects tells standalone procedures from packaged ones by package IS NULL.
    if (dot == std::string::npos) out += "null";
    else append_json_string(out, p->name.substr(0, dot));
    out += p->is_function ? ",\"type\":\"FUNCTION\",\"arguments\":[" : ",\"type\":\"PROCEDURE\",\"arguments\":[";
    // A function's return value comes first, as a nameless OUT argument at position 0, so the
    // declared parameters of functions and procedures alike start at position 1.
    if (p->is_function) out += "{\"name\":null,\"position\":0,\"mode\":\"OUT\"}";
    for (size_t a = 0; a < p->modes.size(); ++a) {
      // The comma is needed before the first parameter too when the return value was written ahead
      // of it.
      if (a || p->is_function) out += ',';
      // Only the modes of the parameters are used, so the names are made from the positions. A
      // function with the modes In and Out lists the nameless entry at 0, then P1 as IN and P2 as
      // OUT.
      out += "{\"name\":\"P" + std::to_string(a + 1) + "\",\"position\":" + std::to_string(a + 1) + ",\"mode\":\"" +
             mode_text(p->modes[a]) + "\"}";
    }
    out += "]}";
  }
  out += ']';
  // SQLITE_TRANSIENT makes SQLite take its own copy before returning; `out` is destroyed when this
  // function ends, so a static pointer would dangle.
  sqlite3_result_text(ctx, out.data(), static_cast<int>(out.size()), SQLITE_TRANSIENT);
}

}  // namespace gxoci
