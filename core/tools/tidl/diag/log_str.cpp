/*
 * Gathers the written texts end to end in one string: WriteLog appends without a separator and
 * ignores severity and flag, and Initialize empties the string again.
 */
#include "diag/log_str.h"

#include "gx/iids.h"

namespace tidl {

HRESULT C_LogStr::QueryInterface(const GUID& iid, void** out) {
  return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXEventLog, this}});
}

HRESULT C_LogStr::Initialize() {
  m_text = "";
  return GX_OK;
}

HRESULT C_LogStr::SetSchedule(unsigned long, unsigned long) { return GX_OK; }

HRESULT C_LogStr::WriteLog(long, unsigned long, const char* text) {
  m_text.concat(text);
  return GX_OK;
}

HRESULT C_LogStr::Flush() { return GX_OK; }

}  // namespace tidl
