/*
 * Answers questions about a result set's columns from the driver's virtual methods, a table of
 * native types and fixed empty texts. The public operations are thin: they pass their own name,
 * used only in messages, to a shared helper, which picks the driver's answer by a Question value.
 * Answers that depend on a column go through Checked first, so Describe and Answer see only column
 * numbers within 1..Count(). Refusals are logged through the driver's Log into one error object,
 * which callers reach through QueryInterface.
 */
#include "jdbc/common/rs_metadata.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

// The codes are copied, but className inside them stays a pointer, so its text must outlive the
// object as the type table must. The error object may be null after a failed allocation;
// QueryInterface then refuses the error interfaces and Log is handed a null error.
GXDriverResultSetMetaData::GXDriverResultSetMetaData(const GXJDBCMetaDataCodes& codes, const GXJDBCTypeName* types,
                                                 size_t typeCount)
    : m_codes(codes),
      m_types(types),
      m_typeCount(typeCount),
      m_error(GXPtr<GXJDBCDataError>::Adopt(new (std::nothrow) GXJDBCDataError())) {}

GXDriverResultSetMetaData::~GXDriverResultSetMetaData() = default;

HRESULT GXDriverResultSetMetaData::QueryInterface(const GUID& iid, void** out) {
  if (!out) return m_codes.badArgument;
  *out = nullptr;
  IUnknown* found = nullptr;
  if (iid == IID_IUnknown || iid == IID_IGXObject || iid == IID_IGXDBResultSetMetaData) found = this;
  else if ((iid == IID_IGXDBError || iid == IID_IGXError) && m_error) found = m_error.get();
  if (!found) return m_codes.noInterface;
  // The reference is taken on the object handed out, which for the error interfaces is the error
  // object and not this one.
  found->AddRef();
  *out = found;
  return GX_OK;
}

unsigned long GXDriverResultSetMetaData::Release() {
  // The count is kept in a local because no member may be touched after the delete.
  const unsigned long n = m_ref.DecrRefCount();
  if (n == 0) delete this;
  return n;
}

void GXDriverResultSetMetaData::LogNamed(uint32_t id, const char* function) {
  // A qualified name longer than 127 characters is cut, since snprintf keeps the last byte for the
  // terminator.
  char qualified[128];
  std::snprintf(qualified, sizeof qualified, "%s::%s", m_codes.className, function);
  Log(m_error.get(), id, qualified, 0);
}

const GXJDBCTypeName* GXDriverResultSetMetaData::FindType(int type) const {
  // The first match wins, so a second entry for the same type would never be reached.
  for (size_t i = 0; i < m_typeCount; ++i)
    if (m_types[i].type == type) return &m_types[i];
  return nullptr;
}

bool GXDriverResultSetMetaData::Checked(unsigned long column, const void* out, const char* function, int* type,
                                      std::string_view* name, HRESULT* hr) {
  *hr = GX_OK;
  // Columns count from 1: with Count() at 3, columns 1 to 3 pass while 0 and 4 are refused. This
  // has to come before Describe, which is promised a column in that range.
  if (!out || column == 0 || column > Count()) {
    LogBadArgument(function);
    *hr = m_codes.badArgument;
    return false;
  }
  if (!Describe(column, type, name)) {
    LogNamed(m_codes.noRecordMessage, function);
    *hr = m_codes.noRecord;
    return false;
  }
  return true;
}

HRESULT GXDriverResultSetMetaData::Flag(unsigned long column, char* out, const char* function, Question question) {
  unsigned long answer = 0;
  // Constant is asked before any column check, so a question it answers succeeds even for column 0
  // or an empty entry. Otherwise the column must pass Checked, because Answer expects a described
  // one.
  if (Constant(question, &answer)) {
    if (!out) {
      LogBadArgument(function);
      return m_codes.badArgument;
    }
    *out = answer ? 1 : 0;
    return GX_OK;
  }
  int type = 0;
  std::string_view name;
  HRESULT hr;
  if (!Checked(column, out, function, &type, &name, &hr)) return hr;
  *out = Answer(column, question) ? 1 : 0;
  return GX_OK;
}

// Unlike Flag, this never asks Constant, so a numeric answer needs a valid, described column even
// where the driver gives the same number for all of them.
HRESULT GXDriverResultSetMetaData::Number(unsigned long column, unsigned long* out, const char* function,
                                        Question question) {
  int type = 0;
  std::string_view name;
  HRESULT hr;
  if (!Checked(column, out, function, &type, &name, &hr)) return hr;
  *out = Answer(column, question);
  return GX_OK;
}

HRESULT GXDriverResultSetMetaData::Name(unsigned long column, char* buffer, unsigned long size,
                                      const char* function) {
  int type = 0;
  std::string_view name;
  HRESULT hr;
  // A size of 0 is turned into a null output so that Checked refuses it; without that, size - 1
  // below would wrap to a huge value.
  if (!Checked(column, buffer && size ? buffer : nullptr, function, &type, &name, &hr)) return hr;
  // Terminated within the caller's size, however long the name.
  const size_t n = std::min<size_t>(strnlen(name.data(), name.size()), size - 1);
  // The view need not be terminated: n stops at its end, at a zero byte inside it or at size - 1,
  // whichever comes first. With size 5, the name ORDER_ID becomes ORDE plus the terminator.
  std::memcpy(buffer, name.data(), n);
  buffer[n] = 0;
  return GX_OK;
}

HRESULT GXDriverResultSetMetaData::EmptyText(char* buffer, unsigned long size, const char* function) {
  if (!buffer || !size) {
    LogBadArgument(function);
    return m_codes.badArgument;
  }
  buffer[0] = 0;
  return GX_OK;
}

HRESULT GXDriverResultSetMetaData::GetColumnCount(unsigned long* out) {
  if (!out) {
    LogBadArgument("GetColumnCount");
    return m_codes.badArgument;
  }
  *out = Count();
  return GX_OK;
}

HRESULT GXDriverResultSetMetaData::IsAutoIncrement(unsigned long column, char* out) {
  return Flag(column, out, "IsAutoIncrement", kAutoIncrement);
}
HRESULT GXDriverResultSetMetaData::IsCaseSensitive(unsigned long column, char* out) {
  return Flag(column, out, "IsCaseSensitive", kCaseSensitive);
}
HRESULT GXDriverResultSetMetaData::IsSearchable(unsigned long column, char* out) {
  return Flag(column, out, "IsSearchable", kSearchable);
}
HRESULT GXDriverResultSetMetaData::IsCurrency(unsigned long column, char* out) {
  return Flag(column, out, "IsCurrency", kCurrency);
}
// The output is a whole number, so the driver's answer passes unchanged instead of being reduced
// to 0 or 1 as Flag does.
HRESULT GXDriverResultSetMetaData::IsNullable(unsigned long column, unsigned long* out) {
  return Number(column, out, "IsNullable", kNullable);
}
HRESULT GXDriverResultSetMetaData::IsSigned(unsigned long column, char* out) {
  return Flag(column, out, "IsSigned", kSigned);
}
HRESULT GXDriverResultSetMetaData::GetColumnDisplaySize(unsigned long column, unsigned long* out) {
  return Number(column, out, "GetColumnDisplaySize", kDisplaySize);
}
HRESULT GXDriverResultSetMetaData::GetColumnLabel(unsigned long column, char* buffer, unsigned long size) {
  return Name(column, buffer, size, "GetColumnLabel");
}
HRESULT GXDriverResultSetMetaData::GetColumnName(unsigned long column, char* buffer, unsigned long size) {
  return Name(column, buffer, size, "GetColumnName");
}
HRESULT GXDriverResultSetMetaData::GetSchemaName(unsigned long, char* buffer, unsigned long size) {
  return EmptyText(buffer, size, "GetSchemaName");
}
HRESULT GXDriverResultSetMetaData::GetPrecision(unsigned long column, unsigned long* out) {
  return Number(column, out, "GetPrecision", kPrecision);
}
HRESULT GXDriverResultSetMetaData::GetScale(unsigned long column, unsigned long* out) {
  return Number(column, out, "GetScale", kScale);
}
HRESULT GXDriverResultSetMetaData::GetTableName(unsigned long, char* buffer, unsigned long size) {
  return EmptyText(buffer, size, "GetTableName");
}
HRESULT GXDriverResultSetMetaData::GetCatalogName(unsigned long, char* buffer, unsigned long size) {
  return EmptyText(buffer, size, "GetCatalogName");
}

HRESULT GXDriverResultSetMetaData::GetColumnType(unsigned long column, unsigned long* out) {
  int type = 0;
  std::string_view name;
  HRESULT hr;
  if (!Checked(column, out, "GetColumnType", &type, &name, &hr)) return hr;
  const GXJDBCTypeName* t = FindType(type);
  // An entry with code 0 counts as having no code. As the result is still GX_OK, a caller can
  // recognise this case only by presetting the output.
  if (!t || t->code == 0) {
    Log(m_error.get(), m_codes.noTypeMessage, nullptr, type);
    return GX_OK;
  }
  *out = t->code;
  return GX_OK;
}

HRESULT GXDriverResultSetMetaData::GetColumnTypeName(unsigned long column, char* buffer, unsigned long size) {
  int type = 0;
  std::string_view name;
  HRESULT hr;
  if (!Checked(column, buffer && size ? buffer : nullptr, "GetColumnTypeName", &type, &name, &hr)) return hr;
  const GXJDBCTypeName* t = FindType(type);
  // Only the name matters here, so an entry with code 0 still gives its name, and one with a null
  // name still gives its code in GetColumnType.
  if (!t || !t->name) {
    Log(m_error.get(), m_codes.noTypeMessage, nullptr, type);
    return GX_OK;
  }
  const size_t n = std::min<size_t>(std::strlen(t->name), size - 1);
  std::memcpy(buffer, t->name, n);
  buffer[n] = 0;
  return GX_OK;
}

// Read-only, writable and definitely writable are three separate questions; nothing here derives
// one from another, so the driver has to keep its answers consistent.
HRESULT GXDriverResultSetMetaData::IsReadOnly(unsigned long column, char* out) {
  return Flag(column, out, "IsReadOnly", kReadOnly);
}
HRESULT GXDriverResultSetMetaData::IsWritable(unsigned long column, char* out) {
  return Flag(column, out, "IsWritable", kWritable);
}
HRESULT GXDriverResultSetMetaData::IsDefinitelyWritable(unsigned long column, char* out) {
  return Flag(column, out, "IsDefinitelyWritable", kDefinitelyWritable);
}
