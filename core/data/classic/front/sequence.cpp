/*
 * Passes sequence calls to a driver's sequence and copies the driver's error into the wrapper when
 * one fails. The manager half creates and finds sequences through the logical connection, which it
 * knows only by an uncounted pointer. The connection must call Detach before it goes; from then on
 * the manager answers GXE_NOTAVAILABLE.
 */
#include "sequence.h"

#include <new>

#include "data_conn.h"
#include "data_module.h"
#include "gx/object.h"

GXSequence* GXSequence::Make(GXDataModule* module, IGXSequence* driverSequence) {
  auto* sequence = new (std::nothrow) GXSequence(module, driverSequence);
  if (sequence && !sequence->m_error) {
    sequence->Release();
    return nullptr;
  }
  return sequence;
}

GXSequence::GXSequence(GXDataModule* module, IGXSequence* driverSequence)
    : m_module(GXPtr<GXDataModule>::Share(module)), m_driver(GXPtr<IGXSequence>::Share(driverSequence)) {}

GXSequence::~GXSequence() { m_error.reset(); }

HRESULT GXSequence::QueryInterface(const GUID& iid, void** out) {
  return GXQueryTable(iid, out,
                      {{&IID_IUnknown, static_cast<IGXSequence*>(this)},
                       {&IID_IGXObject, static_cast<IGXSequence*>(this)},
                       {&IID_IGXSequence, static_cast<IGXSequence*>(this)},
                       {&IID_IGXError, m_error.get()}});
}

unsigned long GXSequence::Release() {
  unsigned long n = m_ref.DecrRefCount();
  if (n == 0) delete this;
  return n;
}

template <class Op>
HRESULT GXSequence::Forward(Op op) {
  // The dropped test comes first, so after Drop no call reaches the driver, even though m_driver
  // stays referenced until the wrapper is destroyed.
  if (m_dropped) return GXE_NOTAVAILABLE;
  if (!m_driver) return GXE_DA_NOPHYSCONN;
  HRESULT hr = op(m_driver.get());
  if (GXFailed(hr)) GXSaveError(m_driver.get(), m_error.get());
  return hr;
}

HRESULT GXSequence::GetNext(unsigned long* out) {
  return Forward([&](IGXSequence* s) { return s->GetNext(out); });
}

HRESULT GXSequence::GetCurrent(unsigned long* out) {
  return Forward([&](IGXSequence* s) { return s->GetCurrent(out); });
}

HRESULT GXSequence::Drop() {
  HRESULT hr = Forward([](IGXSequence* s) { return s->Drop(); });
  // Set after the forward, because Forward refuses a dropped sequence. A second Drop therefore
  // gives GXE_NOTAVAILABLE.
  m_dropped = true;
  return hr;
}

HRESULT GXDataSequenceMgr::QueryInterface(const GUID& iid, void** out) {
  return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXSequenceMgr, this}});
}

unsigned long GXDataSequenceMgr::Release() {
  unsigned long n = m_ref.DecrRefCount();
  if (n == 0) delete this;
  return n;
}

void GXDataSequenceMgr::Detach() {
  // Waits for a CreateSequence or GetSequence still running on another thread, so the connection
  // outlives that call.
  std::lock_guard lock(m_mutex);
  m_conn = nullptr;
}

HRESULT GXDataSequenceMgr::CreateSequence(const char* name, const char* column, unsigned long start,
                                          unsigned long increment, const char* options, IGXSequence** out) {
  // Held until the connection's call returns, not just while the pointer is read. The mutex is not
  // recursive, so nothing called from here may re-enter this manager on the same thread.
  std::lock_guard lock(m_mutex);
  return m_conn ? m_conn->CreateSequence(name, column, start, increment, options, out) : GXE_NOTAVAILABLE;
}

HRESULT GXDataSequenceMgr::GetSequence(const char* name, const char* column, IGXSequence** out) {
  std::lock_guard lock(m_mutex);
  return m_conn ? m_conn->GetSequence(name, column, out) : GXE_NOTAVAILABLE;
}
