// GXSQLParser: the conversion entry points.
#include "sql_parser_module.h"

#include <cstring>
#include <new>
#include <string>

#include "sql_convert.h"

HRESULT GXSQLParser::TavoSQLToNativeSQL(char* dbName, char*, char* in, char* out, unsigned long size) {
  return Convert(dbName, in, out, size);
}

HRESULT GXSQLParser::NativeSQLToTavoSQL(char* dbName, char*, char* in, char* out, unsigned long size) {
  return Convert(dbName, in, out, size);
}

// The input is read whole before the output is written, so the drivers can
// convert in place. A result longer than `size` is never cut: the caller's
// buffer stays as it was and the caller sends its statement unconverted.
HRESULT GXSQLParser::Convert(const char* dbName, const char* in, char* out, unsigned long size) {
  if (!in) return GXE_POINTER;
  std::string result;
  bool refused = false;
  try {
    result = gx::sqlparse::ConvertStatement(dbName ? dbName : "", in, &refused);
  } catch (const std::bad_alloc&) {
    return GXE_OUTOFMEMORY;
  }
  if (refused) return GXE_SQLPARSER_NOREWRITE;
  if (!out) return GX_OK;
  if (result.size() > size) return GXE_SQLPARSER_NOROOM;
  std::memcpy(out, result.data(), result.size());
  std::memset(out + result.size(), 0, size - result.size());
  if (result.size() == size) out[size] = '\0';
  return GX_OK;
}
