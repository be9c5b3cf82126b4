// GXData2TxnListener: the completion listener that the front end registers
// with the transaction manager. Each completion event goes to a static method
// of the Java class that keeps the application's local transactions in step:
//
//   BeforeCompletion(tid, ok)        LocalTxnLstnr.beforeCompletion(int) boolean   -> *ok
//   AfterCompletion(tid, committed)  LocalTxnLstnr.afterCompletion(int, boolean)
//   AfterFinish(tid)                 LocalTxnLstnr.afterFinish(int) int            0: success
//
// In a process without a Java VM there is nothing to keep in step: each call
// answers 0 (`ok` as preset) and the first one logs that. A missing class or
// method, or a Java exception, is logged and cleared, never left pending:
// BeforeCompletion then sets `ok` to 0 (the transaction rolls back) and each
// call answers GXE_NOTAVAILABLE.
#pragma once

#include <atomic>

#include "gx/basic.h"
#include "gx/eventlog.h"
#include "gx/msgdb.h"
#include "gx/object.h"
#include "gx/ptr.h"
#include "gx/trans.h"

inline constexpr const char* GX_LOCAL_TXN_LISTENER_CLASS = "com/brevanta/server/jdbc/LocalTxnLstnr";

// Message ids of "gxdata".
constexpr unsigned long GXM_DA2_LISTENER_NOVM = 0x801600E0;     // no values
constexpr unsigned long GXM_DA2_LISTENER_JAVAFAIL = 0x801600E1;  // method, tid, the Java failure's text

class GXData2TxnListener final : public IGXTxnResource {
 public:
  // Logs to `log` with `database` (either may be null).
  GXData2TxnListener(IGXEventLog* log, IGXMsgDB* database);

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  GX_REFCOUNTED_IMPL(m_ref)

  // GXE_POINTER for a null `ok`.
  HRESULT BeforeCompletion(unsigned long tid, char* ok) override;
  HRESULT AfterCompletion(unsigned long tid, char committed) override;
  HRESULT AfterFinish(unsigned long tid) override;

 private:
  ~GXData2TxnListener() = default;
  // Calls the method; false (logged, exception cleared) when it could not
  // be called or threw. *noVM when the process has no VM.
  bool Call(const char* method, const char* signature, unsigned long tid, bool committed, long* result, bool* noVM);

  GXBasic m_ref;
  GXPtr<IGXEventLog> m_log;
  GXPtr<IGXMsgDB> m_database;
  std::atomic<bool> m_noVMLogged{false};
};
