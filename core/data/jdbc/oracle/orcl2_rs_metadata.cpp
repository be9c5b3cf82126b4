#include "orcl2_rs_metadata.h"

#include <cstring>

#include "orcl2_result_set.h"

namespace {

struct TypeCode {
  int16_t type;
  unsigned long code;  // 0: none
  const char* name;
};
constexpr TypeCode kTypes[] = {
    {1, 1, "VARCHAR2"}, {2, 3, "NUMBER"},         {4, 3, "NUMBER"},
    {8, GX_JDBC_LONGVARCHAR, "LONG"}, {11, 1111, "ROWID"},      {12, 93, "DATE"},
    {23, 10002, "RAW"},               {24, 10004, "LONG RAW"},  {96, 0, "CHAR"},
    {105, 1, "MLSLABEL"},
};

const TypeCode* FindType(int16_t type) {
  for (const TypeCode& t : kTypes)
    if (t.type == type) return &t;
  return nullptr;
}

}  // namespace

GXORCL2ResultSetMetaData::GXORCL2ResultSetMetaData(GXORCL2ResultSet* resultSet)
    : m_resultSet(GXPtr<GXORCL2ResultSet>::Share(resultSet)),
      m_error(GXPtr<GXJDBCDataError>::Adopt(new (std::nothrow) GXJDBCDataError())) {}

HRESULT GXORCL2ResultSetMetaData::QueryInterface(const GUID& iid, void** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  IUnknown* found = nullptr;
  if (iid == IID_IUnknown || iid == IID_IGXObject || iid == IID_IGXDBResultSetMetaData) found = this;
  else if ((iid == IID_IGXDBError || iid == IID_IGXError) && m_error) found = m_error.get();
  if (!found) return GXE_NOINTERFACE;
  found->AddRef();
  *out = found;
  return GX_OK;
}

unsigned long GXORCL2ResultSetMetaData::Release() {
  const unsigned long n = m_ref.DecrRefCount();
  if (n == 0) delete this;
  return n;
}

const GXORCL2Column* GXORCL2ResultSetMetaData::Column(unsigned long column, const void* out, const char* function,
                                                      HRESULT* hr) {
  *hr = GX_OK;
  if (!out || column == 0 || column > m_resultSet->ColumnCount()) {
    m_resultSet->Module()->LogNonDBError(m_error.get(), GXM_ORCL2_BADARGUMENT, GX_ORCL2_ERROR, GX_MSGARG_STRING,
                                         function, GX_MSGARG_END);
    *hr = GXE_POINTER;
    return nullptr;
  }
  return &m_resultSet->Columns()[column];
}

HRESULT GXORCL2ResultSetMetaData::Empty(const void* out, const char* function) {
  if (out) return GX_OK;
  m_resultSet->Module()->LogNonDBError(m_error.get(), GXM_ORCL2_BADARGUMENT, GX_ORCL2_ERROR, GX_MSGARG_STRING,
                                       function, GX_MSGARG_END);
  return GXE_POINTER;
}

HRESULT GXORCL2ResultSetMetaData::Flag(unsigned long column, char* out, const char* function,
                                       bool (*test)(int16_t type)) {
  HRESULT hr;
  const GXORCL2Column* c = Column(column, out, function, &hr);
  if (!c) return hr;
  *out = test(c->type) ? 1 : 0;
  return GX_OK;
}

template <class Read>
HRESULT GXORCL2ResultSetMetaData::Number(unsigned long column, unsigned long* out, const char* function, Read read) {
  HRESULT hr;
  const GXORCL2Column* c = Column(column, out, function, &hr);
  if (!c) return hr;
  *out = read(c);
  return GX_OK;
}

HRESULT GXORCL2ResultSetMetaData::GetColumnCount(unsigned long* out) {
  if (HRESULT hr = Empty(out, "GXORCL2ResultSetMetaData::GetColumnCount"); hr != GX_OK) return hr;
  *out = m_resultSet->ColumnCount();
  return GX_OK;
}

HRESULT GXORCL2ResultSetMetaData::IsAutoIncrement(unsigned long, char* out) {
  if (HRESULT hr = Empty(out, "GXORCL2ResultSetMetaData::IsAutoIncrement"); hr != GX_OK) return hr;
  *out = 0;
  return GX_OK;
}

HRESULT GXORCL2ResultSetMetaData::IsCaseSensitive(unsigned long column, char* out) {
  return Flag(column, out, "GXORCL2ResultSetMetaData::IsCaseSensitive",
              [](int16_t t) { return t == 1 || t == 9 || t == 8; });
}

HRESULT GXORCL2ResultSetMetaData::IsSearchable(unsigned long column, char* out) {
  return Flag(column, out, "GXORCL2ResultSetMetaData::IsSearchable", [](int16_t t) { return t != 8 && t != 24; });
}

HRESULT GXORCL2ResultSetMetaData::IsCurrency(unsigned long, char* out) {
  if (HRESULT hr = Empty(out, "GXORCL2ResultSetMetaData::IsCurrency"); hr != GX_OK) return hr;
  *out = 0;
  return GX_OK;
}

HRESULT GXORCL2ResultSetMetaData::IsNullable(unsigned long column, unsigned long* out) {
  return Number(column, out, "GXORCL2ResultSetMetaData::IsNullable",
                [](const GXORCL2Column* c) { return static_cast<unsigned long>(static_cast<uint16_t>(c->nullable)); });
}

HRESULT GXORCL2ResultSetMetaData::IsSigned(unsigned long column, char* out) {
  return Flag(column, out, "GXORCL2ResultSetMetaData::IsSigned", [](int16_t t) { return t == 3 || t == 4; });
}

HRESULT GXORCL2ResultSetMetaData::GetColumnDisplaySize(unsigned long column, unsigned long* out) {
  return Number(column, out, "GXORCL2ResultSetMetaData::GetColumnDisplaySize",
                [](const GXORCL2Column* c) { return c->width; });
}

HRESULT GXORCL2ResultSetMetaData::Text(unsigned long column, char* buffer, unsigned long size, const char* function,
                                       bool name) {
  HRESULT hr;
  const GXORCL2Column* c = Column(column, buffer && size ? buffer : nullptr, function, &hr);
  if (!c) return hr;
  const char* text = name ? c->name.c_str() : nullptr;
  if (!name) {
    const TypeCode* t = FindType(c->type);
    text = t ? t->name : "";
  }
  // Terminated within the caller's size, however long the text.
  const size_t n = strnlen(text, size - 1);
  std::memcpy(buffer, text, n);
  buffer[n] = 0;
  return GX_OK;
}

HRESULT GXORCL2ResultSetMetaData::GetColumnLabel(unsigned long column, char* buffer, unsigned long size) {
  return Text(column, buffer, size, "GXORCL2ResultSetMetaData::GetColumnLabel", true);
}

HRESULT GXORCL2ResultSetMetaData::GetColumnName(unsigned long column, char* buffer, unsigned long size) {
  return Text(column, buffer, size, "GXORCL2ResultSetMetaData::GetColumnName", true);
}

HRESULT GXORCL2ResultSetMetaData::GetColumnTypeName(unsigned long column, char* buffer, unsigned long size) {
  return Text(column, buffer, size, "GXORCL2ResultSetMetaData::GetColumnTypeName", false);
}

static HRESULT EmptyText(char* buffer, unsigned long size) {
  if (buffer && size) buffer[0] = 0;
  return buffer ? GX_OK : GXE_POINTER;
}

HRESULT GXORCL2ResultSetMetaData::GetSchemaName(unsigned long, char* buffer, unsigned long size) {
  if (HRESULT hr = Empty(buffer, "GXORCL2ResultSetMetaData::GetSchemaName"); hr != GX_OK) return hr;
  return EmptyText(buffer, size);
}

HRESULT GXORCL2ResultSetMetaData::GetTableName(unsigned long, char* buffer, unsigned long size) {
  if (HRESULT hr = Empty(buffer, "GXORCL2ResultSetMetaData::GetTableName"); hr != GX_OK) return hr;
  return EmptyText(buffer, size);
}

HRESULT GXORCL2ResultSetMetaData::GetCatalogName(unsigned long, char* buffer, unsigned long size) {
  if (HRESULT hr = Empty(buffer, "GXORCL2ResultSetMetaData::GetCatalogName"); hr != GX_OK) return hr;
  return EmptyText(buffer, size);
}

HRESULT GXORCL2ResultSetMetaData::GetPrecision(unsigned long column, unsigned long* out) {
  return Number(column, out, "GXORCL2ResultSetMetaData::GetPrecision",
                [](const GXORCL2Column* c) { return static_cast<unsigned long>(c->precision); });
}

HRESULT GXORCL2ResultSetMetaData::GetScale(unsigned long column, unsigned long* out) {
  return Number(column, out, "GXORCL2ResultSetMetaData::GetScale",
                [](const GXORCL2Column* c) { return static_cast<unsigned long>(c->scale); });
}

HRESULT GXORCL2ResultSetMetaData::GetColumnType(unsigned long column, unsigned long* out) {
  HRESULT hr;
  const GXORCL2Column* c = Column(column, out, "GXORCL2ResultSetMetaData::GetColumnType", &hr);
  if (!c) return hr;
  const TypeCode* t = FindType(c->type);
  if (!t || t->code == 0) {
    m_resultSet->Module()->LogNonDBError(m_error.get(), GXM_ORCL2_NOTYPECODE, GX_ORCL2_ERROR, GX_MSGARG_NUMBER,
                                         static_cast<long>(c->type), GX_MSGARG_END);
    return GX_OK;
  }
  *out = t->code;
  return GX_OK;
}

HRESULT GXORCL2ResultSetMetaData::IsReadOnly(unsigned long, char* out) {
  if (HRESULT hr = Empty(out, "GXORCL2ResultSetMetaData::IsReadOnly"); hr != GX_OK) return hr;
  *out = 0;
  return GX_OK;
}

HRESULT GXORCL2ResultSetMetaData::IsWritable(unsigned long, char* out) {
  if (HRESULT hr = Empty(out, "GXORCL2ResultSetMetaData::IsWritable"); hr != GX_OK) return hr;
  *out = 1;
  return GX_OK;
}

HRESULT GXORCL2ResultSetMetaData::IsDefinitelyWritable(unsigned long, char* out) {
  if (HRESULT hr = Empty(out, "GXORCL2ResultSetMetaData::IsDefinitelyWritable"); hr != GX_OK) return hr;
  *out = 0;
  return GX_OK;
}
