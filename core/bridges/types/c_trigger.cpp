// CTrigger: its count and the call of clearAllNow at its end.
#include "c_trigger.h"

#include <cstdio>
#include <string>

#include "gx/eventlog.h"
#include "gx/iids.h"
#include "gx/ptr.h"
#include "gxjvm.h"
#include "jxhelper.h"

// Counts the references to a trigger; the Release that brings the count to zero runs Fire and then
// deletes the object. The global reference taken here keeps the cleaner reachable until the
// destructor drops it, so Fire can still call it.
CTrigger::CTrigger(JNIEnv* env, jobject cleaner) : m_cleaner(env->NewGlobalRef(cleaner)) {}

CTrigger::~CTrigger() {
  if (JNIEnv* env = GXJvmCurrentEnv(); env && m_cleaner) env->DeleteGlobalRef(m_cleaner);
}

HRESULT CTrigger::QueryInterface(const GUID& iid, void** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  if (iid != IID_IUnknown) return GXE_CF_NOINTERFACE;
  AddRef();
  *out = static_cast<IUnknown*>(this);
  return GX_OK;
}

unsigned long CTrigger::AddRef() { return m_count.IncrRefCount(); }

unsigned long CTrigger::Release() {
  const unsigned long n = m_count.DecrRefCount();
  if (n == 0) {
    // Fire uses m_cleaner, which the destructor gives up, so it has to run before the delete.
    Fire();
    delete this;
  }
  return n;
}

void CTrigger::Fire() {
  JNIEnv* env = GXJvmCurrentEnv();
  if (!env || !m_cleaner) return;
  GXJvmCallScope scope(env);
  // An exception of the releasing thread's own is kept for it.
  jthrowable pending = env->ExceptionOccurred();
  // Java code must not be called with an exception pending, so it is set aside here and thrown
  // again last.
  if (pending) env->ExceptionClear();
  execute_java_dynamic_method(reinterpret_cast<ExecEnv*>(env), GXJvmHandle<HObject>(m_cleaner), "clearAllNow", "()I");
  char text[512];
  if (GXJvmTakeException(reinterpret_cast<ExecEnv*>(env), text, sizeof text)) {
    const std::string line = std::string("JavaCleaner.clearAllNow failed: ") + text;
    if (GXPtr<IGXEventLog> log = GXPtr<IGXEventLog>::Adopt(GXGetDefaultEventLog()))
      log->WriteLog(GX_SEV_ERROR, 0, line.c_str());
    else
      std::fprintf(stderr, "%s\n", line.c_str());
  }
  if (pending) env->Throw(pending);
}
