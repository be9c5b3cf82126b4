// C_LogStr: an event log that collects what is written to it in memory, so a
// generator can take the formatted text of a database message.
#pragma once

#include "base/gx_string.h"
#include "gx/basic.h"
#include "gx/eventlog.h"
#include "gx/object.h"

namespace tidl {

class C_LogStr final : public IGXEventLog {
 public:
  // On the stack, or with new when the last Release is to delete it.
  explicit C_LogStr(const char* text = "") : m_text(text) {}
  ~C_LogStr() = default;

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  // The last Release deletes the object.
  GX_REFCOUNTED_IMPL(m_ref)
  HRESULT Initialize() override;
  HRESULT SetSchedule(unsigned long, unsigned long) override;
  HRESULT WriteLog(long severity, unsigned long flag, const char* text) override;
  HRESULT Flush() override;

  GXString& Text() { return m_text; }

 private:
  GXBasic m_ref;
  GXString m_text;
};

}  // namespace tidl
