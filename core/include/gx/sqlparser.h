// The SQL parser (libsqlparser): IGXSQLParser, which turns statements of the
// server's portable SQL into the dialect of a named database, and the holder
// IGXSQLParserClient through which a data source driver receives it from the
// context ("IID_IGXSQLParser").
//
// The portable dialect writes an outer join with the marker "(+)" after the
// column of the table whose rows may be missing (a = b(+), a(+) = b). The
// database name picks the rewrite, by case-sensitive searches:
//   "SQL Server", "SQLServer", "Sybase"  a *= b, a =* b
//   "Informix"                          OUTER before the marked table
//   "db2", "DB2"                        a LEFT OUTER JOIN … ON for each marked table
// and "sql server", "sqlserver", "sybase" or "db2" drop the keyword AS.
// Comments are removed; quoted literals and ODBC escapes are kept.
#pragma once

#include "gx/module.h"
#include "gx/results.h"
#include "gx/types.h"

// {F4877330-20B5-11D1-BC42-0060082DACD5}
inline constexpr GUID CLSID_GXSQLParser_Basic =
    GX_GUID(0xF4877330, 0x20B5, 0x11D1, 0xBC, 0x42, 0x00, 0x60, 0x08, 0x2D, 0xAC, 0xD5);

// Context name of the parser.
inline constexpr char GX_SQLPARSER_NAME[] = "IID_IGXSQLParser";

// The converted statement is longer than the caller's output size; the
// caller's buffer is left as it was.
constexpr HRESULT GXE_SQLPARSER_NOROOM = 0x80240006;
// The statement's outer joins cannot be written in the target's form
// without changing what it selects: the caller's buffer is left as it was,
// and the statement must not run.
constexpr HRESULT GXE_SQLPARSER_NOREWRITE = 0x80240007;

struct IGXSQLParser : IGXModule {
  // Converts the C string `in` for the database named `dbName` (null: none)
  // and copies the result into `out`, which has room for `size` characters
  // and a terminating zero after them; `in` and `out` may be the same buffer.
  // `dbVersion` is not read. The rest of `size` after the result is filled
  // with zero bytes. A statement the grammar refuses comes back unchanged
  // except that its comments go. 0; GXE_POINTER for a null `in`;
  // GXE_OUTOFMEMORY; GXE_SQLPARSER_NOROOM when the result is longer than
  // `size`, GXE_SQLPARSER_NOREWRITE when its outer joins cannot be written
  // faithfully for the database (nothing written in either case). With a
  // null `out` nothing is copied and the result is 0 (or the refusal).
  virtual HRESULT TavoSQLToNativeSQL(char* dbName, char* dbVersion, char* in, char* out, unsigned long size) = 0;
  // The same conversion: there is no way back to the portable dialect.
  virtual HRESULT NativeSQLToTavoSQL(char* dbName, char* dbVersion, char* in, char* out, unsigned long size) = 0;

 protected:
  ~IGXSQLParser() = default;
};

// The driver's holder of the parser: SetObject asks the object for
// IGXSQLParser and keeps it; GetObject hands it back with a reference.
struct IGXSQLParserClient : IGXObjectClient {
 protected:
  ~IGXSQLParserClient() = default;
};
