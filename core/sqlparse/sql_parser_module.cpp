// GXSQLParser: Init, Uninit and the conversion entry points.
#include "sql_parser_module.h"

#include <cstring>
#include <new>
#include <string>

#include "gx/context_functions.h"
#include "gx/iids.h"
#include "gx/object.h"
#include "sql_convert.h"

HRESULT GXSQLParser::QueryInterface(const GUID& iid, void** out) {
  return GXQueryTable(iid, out,
                      {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXModule, this}, {&IID_IGXSQLParser, this}});
}

unsigned long GXSQLParser::Release() {
  unsigned long n = m_ref.DecrRefCount();
  if (n == 0) delete this;
  return n;
}

HRESULT GXSQLParser::Init(IGXObject* argument) {
  GXPtr<IGXContext> context;
  {
    std::lock_guard<std::mutex> hold(m_mutex);
    if (m_initCount++ > 0) return GX_OK;
    m_context = GXPtr<IGXContext>::Adopt(GXGetContext(argument));
    context = m_context;
  }
  if (context) context->SetObject(GX_SQLPARSER_NAME, 0, 0, 0, static_cast<IGXSQLParser*>(this), 0, 0, 0);
  return GX_OK;
}

HRESULT GXSQLParser::Uninit(IGXObject*) {
  std::lock_guard<std::mutex> hold(m_mutex);
  if (m_initCount > 0) --m_initCount;
  return GX_OK;
}

uint32_t GXSQLParser::InitCount() const {
  std::lock_guard<std::mutex> hold(m_mutex);
  return m_initCount;
}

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
  try {
    result = gx::sqlparse::ConvertStatement(dbName ? dbName : "", in);
  } catch (const std::bad_alloc&) {
    return GXE_OUTOFMEMORY;
  }
  if (!out) return GX_OK;
  if (result.size() > size) return GXE_SQLPARSER_NOROOM;
  std::memcpy(out, result.data(), result.size());
  std::memset(out + result.size(), 0, size - result.size());
  if (result.size() == size) out[size] = '\0';
  return GX_OK;
}
