/*
 * Answers metadata questions about one column from the ColumnInfo it was constructed with, so it
 * needs neither the statement nor the rows behind it. Make builds one for a caller, and the
 * getters check their pointer before writing through it.
 */
#include "sqlite_column.h"

#include <cstring>
#include <new>

#include "gx/object.h"

namespace gx::testdriver {

HRESULT GXTestSqliteColumn::QueryInterface(const GUID& iid, void** out) {
  return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXColumn, this}});
}

HRESULT GXTestSqliteColumn::GetTable(IGXTable** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  return GXE_NOTAVAILABLE;
}

HRESULT GXTestSqliteColumn::GetName(char* buffer, unsigned long size) {
  if (!buffer || size == 0) return GXE_POINTER;
  // strncpy adds no zero when the name fills its limit, so the last byte is set by hand: with size
  // 4, "price" comes back as "pri".
  std::strncpy(buffer, m_info.name.c_str(), size - 1);
  buffer[size - 1] = '\0';
  return GX_OK;
}

HRESULT GXTestSqliteColumn::GetType(unsigned long* out) {
  if (!out) return GXE_POINTER;
  *out = m_info.type;
  return GX_OK;
}

HRESULT GXTestSqliteColumn::GetSize(unsigned long* out) {
  if (!out) return GXE_POINTER;
  *out = m_info.size;
  return GX_OK;
}

HRESULT GXTestSqliteColumn::GetScale(unsigned long* out) {
  if (!out) return GXE_POINTER;
  *out = 0;
  return GX_OK;
}

HRESULT GXTestSqliteColumn::GetPrecision(unsigned long* out) {
  if (!out) return GXE_POINTER;
  *out = m_info.size;
  // Precision is the same number that GetSize gives.
  return GX_OK;
}

HRESULT GXTestSqliteColumn::GetNullsAllowed(char* out) {
  if (!out) return GXE_POINTER;
  *out = 1;
  return GX_OK;
}

HRESULT GXTestSqliteColumn::Make(const ColumnInfo& info, IGXColumn** out) {
  if (!out) return GXE_POINTER;
  *out = new (std::nothrow) GXTestSqliteColumn(info);
  return *out ? GX_OK : GXE_OUTOFMEMORY;
}

}  // namespace gx::testdriver
