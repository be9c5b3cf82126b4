/*
 * Serves one session through its state node: the id, timeout, flags and locks are passed on to the
 * node, while the data goes through a list cached in the handle. Reading fetches the contents
 * anew, takes the event entry out and caches the rest; setting replaces just the cached list.
 * Nothing reaches the node until SaveSession puts the event entry back and writes the list. The
 * event and its looked-up flag link these steps, so a save needs no earlier read.
 */
#include <cstring>

#include "gx/iids.h"
#include "gx/object.h"
#include "gx/results.h"
#include "session.h"
#include "session_module.h"

// Shares the module, group and state, so they stay alive as long as this handle does.
GXSession2core::GXSession2core(GXSessionModule* module, IGXSessionGroup* group, std::string application,
                               IGXState2* state, std::optional<std::string> event, bool lookedUp)
    : m_module(GXPtr<IGXModuleSession>::Share(module)),
      m_group(GXPtr<IGXSessionGroup>::Share(group)),
      m_application(std::move(application)),
      m_state(GXPtr<IGXState2>::Share(state)),
      m_event(std::move(event)),
      m_eventLookedUp(lookedUp) {}

// With two interface bases, each entry names its cast. IUnknown goes through IGXSession whichever
// interface is asked, so callers can compare identities.
HRESULT GXSession2core::QueryInterface(const GUID& iid, void** out) {
  return GXQueryTable(iid, out,
                      {{&IID_IUnknown, static_cast<IGXSession*>(this)},
                       {&IID_IGXObject, static_cast<IGXSession*>(this)},
                       {&IID_IGXSession, static_cast<IGXSession*>(this)},
                       {&IID_IGXLock, static_cast<IGXLock*>(this)}});
}

// The count is kept in a local because the object may be gone by the return.
unsigned long GXSession2core::Release() {
  unsigned long n = m_ref.DecrRefCount();
  if (n == 0) delete this;
  return n;
}

void GXSession2core::LookUpEvent(IGXValList* list) {
  GXLookUpHidden(list, GX_SESSION_CB_AE_KEY, &m_event, &m_eventLookedUp);
}

HRESULT GXSession2core::GetSessionData(IGXValList** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  // Dropped before the read, so a failed read leaves no earlier list in the cache.
  m_cache.reset();
  IGXValList* read = nullptr;
  HRESULT hr = m_state->GetStateContents(&read);
  if (hr != GX_OK) {
    // A failing read may still have handed over a list, which is released here.
    if (read) read->Release();
    return hr;
  }
  GXPtr<IGXValList> list =
      GXPtr<IGXValList>::Adopt(GXContentsWithoutKey(read, GX_SESSION_CB_AE_KEY, &m_event, &m_eventLookedUp));
  if (!list) return GXE_OUTOFMEMORY;
  // The cache and the caller hold the same list, so changes the caller makes to it are written by
  // the next SaveSession.
  m_cache = list;
  *out = list.detach();
  return GX_OK;
}

HRESULT GXSession2core::SetSessionData(IGXValList* data) {
  m_cache = GXPtr<IGXValList>::Share(data);
  return GX_OK;
}

HRESULT GXSession2core::SaveSession(unsigned long) {
  // A handle on a found session may save without having read. The event is then fetched from the
  // stored contents, so that it can go into the list being saved.
  if (!m_eventLookedUp) {
    IGXValList* read = nullptr;
    m_state->GetStateContents(&read);
    GXPtr<IGXValList> current = GXPtr<IGXValList>::Adopt(read);
    LookUpEvent(current.get());
  }
  if (m_cache && m_event) GXSetValListString(m_cache.get(), GX_SESSION_CB_AE_KEY, m_event->c_str());
  // The contents go to the node first; if that fails, SaveState is not called.
  if (HRESULT hr = m_state->SetStateContents(m_cache.get()); hr != GX_OK) return hr;
  return m_state->SaveState(0);
}

HRESULT GXSession2core::GetSessionID(char* buffer, unsigned long length) {
  return m_state->GetStateName(buffer, length);
}

HRESULT GXSession2core::GetSessionTimeout(unsigned long* out) { return m_state->GetStateTimeout(out); }

HRESULT GXSession2core::GetSessionFlags(unsigned long* out) {
  if (!out) return GXE_POINTER;
  // Read into a local, so the caller's value is untouched when the node fails, and state flags are
  // never returned unconverted.
  unsigned long state = 0;
  HRESULT hr = m_state->GetStateFlags(&state);
  if (hr != GX_OK) return hr;
  *out = GXStateToSessionFlags(state);
  return GX_OK;
}

HRESULT GXSession2core::GetSessionApp(char* buffer, unsigned long length) {
  return GXCopyNameOut(m_application, buffer, length);
}

HRESULT GXSession2core::Lock(unsigned long mode, uint8_t* data, unsigned long length) {
  return GXForwardLock(m_state.get(), [&](IGXLock* lock) { return lock->Lock(mode, data, length); });
}

HRESULT GXSession2core::Unlock(unsigned long mode, uint8_t* data, unsigned long length) {
  return GXForwardLock(m_state.get(), [&](IGXLock* lock) { return lock->Unlock(mode, data, length); });
}

HRESULT GXSession2core::ChangeMode(unsigned long from, unsigned long to, uint8_t* data, unsigned long length) {
  return GXForwardLock(m_state.get(), [&](IGXLock* lock) { return lock->ChangeMode(from, to, data, length); });
}
