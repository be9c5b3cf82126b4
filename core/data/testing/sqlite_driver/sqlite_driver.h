// The SQLite test driver: a data-access driver module over libsqlite3 for the
// tests of the front end and of the modules above it (hierarchical queries,
// query files). It serves every driver id it is asked for.
//
// Connection properties: "DB" the database file (made when missing), "DSN"
// not read; "FAIL" = "connect" refuses the connection (code "08001").
// Queries run their SQL text, or SELECT fields FROM tables WHERE ... GROUP
// BY ... HAVING ... ORDER BY ... built from the clauses; a join text is
// and-ed into the WHERE (around SQL text: SELECT * FROM (text) WHERE join).
// Result sets hold every row, are handed out on their first row, and
// FetchNext and MoveTo answer 38 past the last. Values are handed out raw, as
// the ODBC driver does: integers as 4 bytes, doubles as 8, text with its NUL,
// dates (declared DATE, TIME, DATETIME or TIMESTAMP) as a tagGXDATETIME.
//
// Class ids: the plain driver, one whose Init fails, and one whose Init
// takes "InitDelayMs" (under "DAE\SQLITETEST", default 200) milliseconds.
// GXTestSqliteCounters tells how many connections and queries it served.
#pragma once

#include <sqlite3.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "gx/basic.h"
#include "gx/dataaccess.h"
#include "gx/module_glue.h"
#include "gx/object.h"
#include "gx/ptr.h"

// {5A3E1601-1111-2222-3344-556677881601}
inline constexpr GUID CLSID_GXTestSqliteDriver =
    GX_GUID(0x5A3E1601, 0x1111, 0x2222, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x16, 0x01);
// {5A3E1602-1111-2222-3344-556677881602}
inline constexpr GUID CLSID_GXTestSqliteDriver_FailInit =
    GX_GUID(0x5A3E1602, 0x1111, 0x2222, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x16, 0x02);
// {5A3E1603-1111-2222-3344-556677881603}
inline constexpr GUID CLSID_GXTestSqliteDriver_SlowInit =
    GX_GUID(0x5A3E1603, 0x1111, 0x2222, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x16, 0x03);

// Counts of the whole library, since it was loaded.
struct GXTestSqliteCountsRec {
  unsigned long inits;        // successful Init calls
  unsigned long connections;  // physical connections made
  unsigned long alive;        // physical connections not yet released
  unsigned long queries;      // ExecuteQuery calls that ran a statement
};
extern "C" GX_EXPORT void GXTestSqliteCounters(GXTestSqliteCountsRec* out);

namespace gx::testdriver {

struct Counters {
  std::atomic<unsigned long> inits{0}, connections{0}, alive{0}, queries{0};
  std::atomic<unsigned long> uninits{0};  // Uninit calls
};
Counters& Count();

// The error of an object's last failed operation, answered as IGXError.
class ErrorFace : public IGXError {
 public:
  HRESULT GetErrorCode(char* buffer, unsigned long size) override;
  HRESULT GetErrorCodeNum(unsigned long* out) override;
  HRESULT GetErrorMessage(char* code, char* buffer, unsigned long size) override;
  HRESULT GetErrorFacility(char* buffer, unsigned long size) override;

  // Keeps the error and returns `hr`, so a failing call reads
  // `return Fail(GXE_NOTAVAILABLE, "42000", "no such table")`.
  HRESULT Fail(HRESULT hr, const std::string& code, const std::string& message);
  // SQLite's last error of `db`: code its number, message its text.
  HRESULT FailSqlite(sqlite3* db);
  void ClearError();

 protected:
  ~ErrorFace() = default;

 private:
  std::string m_code, m_message;
};

// One cell: raw bytes as handed out, the text form, and whether it is null.
struct Cell {
  bool null = true;
  std::vector<unsigned char> raw;
  std::string text;
};

struct ColumnInfo {
  std::string name;
  unsigned long type = GXDT_TEXT;
  unsigned long size = 0;
};

// What SQLite's declared type of a column means as a column data type.
unsigned long TypeOfDeclared(const char* declared, int storageClass);
// A cell of the current row of `stmt`, read as a column of `type`.
Cell ReadCell(sqlite3_stmt* stmt, int index, unsigned long type);
// "YYYY-MM-DD HH:MM:SS", "YYYY-MM-DD" or "HH:MM:SS"; unread fields are 0.
tagGXDATETIME ParseDateText(const std::string& text);

// A copy of the text in a buffer, with its terminating zero.
HRESULT MakeTextBuffer(const void* bytes, size_t length, bool terminate, IGXBuffer** out);

}  // namespace gx::testdriver
