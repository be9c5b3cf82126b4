// Errors, cells and column types of the SQLite test driver.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "gx/value.h"
#include "sqlite_driver.h"

// Each counter is loaded on its own, so while other threads work the figures may not belong to one
// instant.
extern "C" void GXTestSqliteCounters(GXTestSqliteCountsRec* out) {
  if (!out) return;
  auto& c = gx::testdriver::Count();
  *out = {c.inits.load(), c.connections.load(), c.alive.load(), c.queries.load()};
}

namespace gx::testdriver {
namespace {

// Cuts the text to fit and always terminates it when size is not 0: "42S02" into 4 bytes gives
// "42S". A size of 0 succeeds and writes nothing.
HRESULT CopyText(const std::string& text, char* buffer, unsigned long size) {
  if (!buffer) return GXE_POINTER;
  if (size == 0) return GX_OK;
  size_t n = std::min<size_t>(text.size(), size - 1);
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return GX_OK;
}

bool Contains(const char* declared, const char* word) { return strcasestr(declared, word) != nullptr; }

}  // namespace

// The local static is built on first use, and C++ makes that thread-safe.
Counters& Count() {
  static Counters counters;
  return counters;
}

HRESULT ErrorFace::GetErrorCode(char* buffer, unsigned long size) { return CopyText(m_code, buffer, size); }

// Reads leading digits only: "2067" gives 2067, "42S02" gives 42, and an empty code gives 0.
HRESULT ErrorFace::GetErrorCodeNum(unsigned long* out) {
  if (!out) return GXE_POINTER;
  *out = std::strtoul(m_code.c_str(), nullptr, 10);
  return GX_OK;
}

HRESULT ErrorFace::GetErrorMessage(char*, char* buffer, unsigned long size) {
  return CopyText(m_message, buffer, size);
}

HRESULT ErrorFace::GetErrorFacility(char* buffer, unsigned long size) { return CopyText("SQLITE", buffer, size); }

// Returns hr unchanged so that a caller can record the error and return in one statement.
HRESULT ErrorFace::Fail(HRESULT hr, const std::string& code, const std::string& message) {
  m_code = code;
  m_message = message;
  return hr;
}

// Call it before anything else uses the connection, since a later call can replace SQLite's error.
// The extended code becomes decimal text, such as "2067" for a broken UNIQUE constraint.
HRESULT ErrorFace::FailSqlite(sqlite3* db) {
  return Fail(GXE_NOTAVAILABLE, std::to_string(sqlite3_extended_errcode(db)), sqlite3_errmsg(db));
}

void ErrorFace::ClearError() {
  m_code.clear();
  m_message.clear();
}

// A declared type decides alone; the storage class counts only when there is none, as for an
// expression. Words match anywhere in any case, so "varchar(20)" is text.
unsigned long TypeOfDeclared(const char* declared, int storageClass) {
  if (declared && *declared) {
    // The order matters: DATETIME contains both DATE and TIME, and TIMESTAMP contains TIME, so the
    // longer words are tested first.
    if (Contains(declared, "TIMESTAMP") || Contains(declared, "DATETIME")) return GXDT_DATETIME;
    if (Contains(declared, "DATE")) return GXDT_DATE;
    if (Contains(declared, "TIME")) return GXDT_TIME;
    if (Contains(declared, "INT")) return GXDT_INT;
    if (Contains(declared, "CHAR") || Contains(declared, "TEXT") || Contains(declared, "CLOB")) return GXDT_TEXT;
    if (Contains(declared, "BLOB")) return GXDT_BINARY;
    return GXDT_DOUBLE;  // REAL, FLOAT, DOUBLE, NUMERIC, DECIMAL
  }
  switch (storageClass) {
    case SQLITE_INTEGER: return GXDT_INT;
    case SQLITE_FLOAT: return GXDT_DOUBLE;
    case SQLITE_BLOB: return GXDT_BINARY;
    default: return GXDT_TEXT;
  }
}

// Takes a date, a date with a time, or a time alone; parts not found stay 0. "2024-03-05" matches
// three fields and leaves the time at 0.
tagGXDATETIME ParseDateText(const std::string& text) {
  tagGXDATETIME d{};
  int y = 0, mo = 0, da = 0, h = 0, mi = 0, s = 0;
  if (std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d", &y, &mo, &da, &h, &mi, &s) >= 3) {
    d.year = static_cast<int16_t>(y);
    d.month = static_cast<int16_t>(mo);
    d.day = static_cast<int16_t>(da);
  } else if (std::sscanf(text.c_str(), "%d:%d:%d", &h, &mi, &s) != 3) {
    h = mi = s = 0;
  }
  d.hour = static_cast<int16_t>(h);
  d.minute = static_cast<int16_t>(mi);
  d.second = static_cast<int16_t>(s);
  return d;
}

// Fills a cell in two forms, raw bytes in the layout of the type and readable text. The requested
// type, not the stored one, picks the conversion. An SQL NULL returns before either is filled.
Cell ReadCell(sqlite3_stmt* stmt, int index, unsigned long type) {
  Cell cell;
  if (sqlite3_column_type(stmt, index) == SQLITE_NULL) return cell;
  cell.null = false;
  auto rawOf = [&cell](const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    cell.raw.assign(b, b + n);
  };
  switch (type) {
    case GXDT_INT: {
      int32_t v = sqlite3_column_int(stmt, index);
      rawOf(&v, sizeof v);
      cell.text = std::to_string(v);
      break;
    }
    case GXDT_DOUBLE: {
      double v = sqlite3_column_double(stmt, index);
      rawOf(&v, sizeof v);
      char text[64];
      // Fifteen digits hide binary rounding noise: 0.1 prints as 0.1, not 0.10000000000000001.
      std::snprintf(text, sizeof text, "%.15g", v);
      cell.text = text;
      break;
    }
    case GXDT_BINARY:
      rawOf(sqlite3_column_blob(stmt, index), static_cast<size_t>(sqlite3_column_bytes(stmt, index)));
      cell.text.assign(cell.raw.begin(), cell.raw.end());
      break;
    case GXDT_DATETIME:
    case GXDT_DATE:
    case GXDT_TIME: {
      cell.text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, index));
      tagGXDATETIME d = ParseDateText(cell.text);
      // The raw form is the parsed structure, while the text stays as SQLite gave it.
      rawOf(&d, sizeof d);
      break;
    }
    default: {
      const auto* t = sqlite3_column_text(stmt, index);
      // The length is asked for after the text, since fetching the text may convert the value and
      // change its byte count.
      cell.text.assign(reinterpret_cast<const char*>(t), static_cast<size_t>(sqlite3_column_bytes(stmt, index)));
      // The raw form includes the terminator, so "abc" takes 4 bytes.
      rawOf(cell.text.c_str(), cell.text.size() + 1);
      break;
    }
  }
  return cell;
}

// The smart pointer holds the new buffer until detach hands it to the caller, so a failed Alloc
// leaves *out null.
HRESULT MakeTextBuffer(const void* bytes, size_t length, bool terminate, IGXBuffer** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  GXPtr<IGXBuffer> buffer = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
  if (!buffer) return GXE_OUTOFMEMORY;
  HRESULT hr = buffer->Alloc(static_cast<unsigned long>(length + (terminate ? 1 : 0)));
  if (hr != GX_OK) return hr;
  // With length 0 nothing is copied, so bytes may then be null.
  if (length) std::memcpy(buffer->GetAddress(), bytes, length);
  *out = buffer.detach();
  return GX_OK;
}

}  // namespace gx::testdriver
