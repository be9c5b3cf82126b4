// Transaction completion passed on to the Java layer.
#include "txn_listener.h"

#include <cstdint>

#include "gx/log_args.h"
#include "gxjvm.h"

namespace {

// A transaction id as Java's int carries it.
int JavaTid(unsigned long tid) { return static_cast<int>(static_cast<uint32_t>(tid)); }

}  // namespace

GXData2TxnListener::GXData2TxnListener(IGXEventLog* log, IGXMsgDB* database)
    : m_log(GXPtr<IGXEventLog>::Share(log)), m_database(GXPtr<IGXMsgDB>::Share(database)) {}

HRESULT GXData2TxnListener::QueryInterface(const GUID& iid, void** out) {
  return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXTxnResource, this}},
                      GXCodeSet{GXE_POINTER, GXE_CF_NOINTERFACE, GXE_NOTAVAILABLE});
}

// Shared path of the three events. It returns true only if the Java method ran without an
// exception, and `result` means something only then. A false return needs `noVM` to tell a process
// without Java from a failed call.
bool GXData2TxnListener::Call(const char* method, const char* signature, unsigned long tid, bool committed,
                              long* result, bool* noVM) {
  *noVM = false;
  ExecEnv* ee = EE();
  if (!ee) {
    *noVM = true;
    // The atomic exchange lets exactly one caller see false, so the message is logged once per
    // listener even when several threads arrive together.
    if (!m_noVMLogged.exchange(true)) GXLogMsg(m_log.get(), m_database.get(), GXM_DA2_LISTENER_NOVM, GX_SEV_INFO, 1);
    return false;
  }
  ClassClass* listener = FindClass(ee, GX_LOCAL_TXN_LISTENER_CLASS, 1);
  // The flag is passed for every method, though only the signature (IZ)V declares a second
  // parameter.
  if (listener) *result = execute_java_static_method(ee, listener, method, signature, JavaTid(tid), committed ? 1 : 0);
  char text[512] = "the class could not be found";
  // Taking the exception clears it: nothing is left pending on this thread.
  const bool thrown = GXJvmTakeException(ee, text, sizeof text);
  // `result` cannot show a failure, since 0 is also a valid answer, so the class and the exception
  // decide.
  if (listener && !thrown) return true;
  GXLogMsg(m_log.get(), m_database.get(), GXM_DA2_LISTENER_JAVAFAIL, GX_SEV_ERROR, 1, method, JavaTid(tid), text);
  return false;
}

HRESULT GXData2TxnListener::BeforeCompletion(unsigned long tid, char* ok) {
  if (!ok) return GXE_POINTER;
  long result = 0;
  bool noVM = false;
  if (Call("beforeCompletion", "(I)Z", tid, false, &result, &noVM)) {
    *ok = result ? 1 : 0;
    return GX_OK;
  }
  // `ok` is not touched here: the caller's preset decides the transaction.
  if (noVM) return GX_OK;
  *ok = 0;  // a synchronisation that failed rolls the transaction back
  return GXE_NOTAVAILABLE;
}

HRESULT GXData2TxnListener::AfterCompletion(unsigned long tid, char committed) {
  long result = 0;
  bool noVM = false;
  // Nothing is read from `result`, as the Java method is void.
  if (Call("afterCompletion", "(IZ)V", tid, committed != 0, &result, &noVM) || noVM) return GX_OK;
  return GXE_NOTAVAILABLE;
}

HRESULT GXData2TxnListener::AfterFinish(unsigned long tid) {
  long result = 0;
  bool noVM = false;
  // A Java answer of 5, for example, becomes GXE_NOTAVAILABLE although the call itself succeeded.
  if (Call("afterFinish", "(I)I", tid, false, &result, &noVM)) return result == 0 ? GX_OK : GXE_NOTAVAILABLE;
  return noVM ? GX_OK : GXE_NOTAVAILABLE;
}
