/*
 * Finds, creates, deletes and counts one application's sessions as children of its state node.
 * Each of these operations gets the node from Root, which keeps it between calls, and tries once
 * more on a freshly looked-up node when the first attempt fails. Found and created nodes are
 * wrapped in a GXSession2core that holds a reference to this group. The kept node is the state
 * that changes after construction, and m_rootMutex guards it.
 */
#include <cstring>
#include <new>

#include "gx/iids.h"
#include "gx/object.h"
#include "gx/results.h"
#include "session.h"
#include "session_module.h"

// Both members point at the same module: m_module holds the reference that keeps the plain pointer
// m_owner valid.
GXSessionGroup::GXSessionGroup(GXSessionModule* module, std::string application)
    : m_module(GXPtr<IGXModuleSession>::Share(module)), m_owner(module), m_application(std::move(application)) {}

HRESULT GXSessionGroup::QueryInterface(const GUID& iid, void** out) {
  return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXSessionGroup, this}});
}

unsigned long GXSessionGroup::Release() {
  unsigned long n = m_ref.DecrRefCount();
  if (n == 0) delete this;
  return n;
}

// The mutex is not held during the look-up, so a slow one does not block threads that can use the
// kept node. Two threads may look up at once; the later one to finish sets the kept node, and each
// returns the node it found.
HRESULT GXSessionGroup::Root(GXPtr<IGXState2>* out, bool fresh) {
  {
    std::lock_guard<std::mutex> hold(m_rootMutex);
    if (m_root && !fresh) {
      *out = m_root;
      return GX_OK;
    }
  }
  GXPtr<IGXState2> root;
  HRESULT hr = m_owner->GetAppSessRoot(m_application.c_str(), &root);
  // Success without a node is turned into an error, so callers can use the node whenever they get
  // GX_OK.
  if (hr != GX_OK || !root) return hr == GX_OK ? GXE_NOTAVAILABLE : hr;
  std::lock_guard<std::mutex> hold(m_rootMutex);
  m_root = root;
  *out = root;
  return GX_OK;
}

// A session that does not exist is not an error: the result is GX_OK with a null *out, so callers
// must test the pointer.
HRESULT GXSessionGroup::GetSession(const char* id, IGXSessionIDGen* generator, unsigned long, IGXSession** out) {
  if (!out || !id) return GXE_POINTER;
  *out = nullptr;
  char mapped[100];
  const char* name = id;
  if (generator) {
    if (generator->MapToBaseID(id, 0, sizeof mapped, mapped) != GX_OK) return GX_OK;
    // Ensures termination even if the generator filled the whole buffer; at most 99 characters
    // remain.
    mapped[sizeof mapped - 1] = '\0';
    name = mapped;
  }
  // An id of another form names no session: it never reaches the tree.
  if (!GXSessionIdFits(name)) return GX_OK;
  GXPtr<IGXState2> state;
  // The first pass uses the kept node, the second a fresh one. A missing child and a removed node
  // look alike here, so an unknown id costs both passes.
  for (bool fresh : {false, true}) {
    GXPtr<IGXState2> root;
    if (HRESULT hr = Root(&root, fresh); hr != GX_OK) return hr;
    IGXState2* found = nullptr;
    root->GetStateChild(name, &found);
    state = GXPtr<IGXState2>::Adopt(found);
    if (state) break;
  }
  if (!state) return GX_OK;  // no such session
  // No event and false: the new handle reads the event from the stored contents when it first
  // needs it.
  GXSession2core* session =
      new (std::nothrow) GXSession2core(m_owner, this, m_application, state.get(), std::nullopt, false);
  if (!session) return GXE_OUTOFMEMORY;
  *out = session;
  return GX_OK;
}

HRESULT GXSessionGroup::CreateSession(unsigned long flags, unsigned long timeout, IGXSessionIDGen* generator,
                                      const char* id, IGXSession** out) {
  return CreateSessionWithCB(flags, timeout, generator, id, nullptr, 0, out);
}

HRESULT GXSessionGroup::CreateSessionWithCB(unsigned long flags, unsigned long timeout, IGXSessionIDGen* generator,
                                            const char* id, const char* eventName, unsigned long cbWhenFlag,
                                            IGXSession** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  // Overlong event names and ids are refused before the node is looked up or an id is made.
  if (eventName && std::strlen(eventName) > GXSESSION_ID_MAX) return GXE_POINTER;
  if (id && std::strlen(id) > GXSESSION_ID_MAX) return GXE_POINTER;
  GXPtr<IGXState2> root;
  if (HRESULT hr = Root(&root); hr != GX_OK) return hr;
  char sessionId[100];
  if (HRESULT hr = m_owner->NewSessionId(generator, id, sessionId); hr != GX_OK) return hr;
  GXPtr<IGXValList> data;
  char service[sizeof GX_SESSION_MODULE_NAME];
  // A writable copy of the name; sizeof counts the terminating zero, so the copy is a complete
  // string.
  std::memcpy(service, GX_SESSION_MODULE_NAME, sizeof service);
  // Without an event name, both the data list and the service name are passed as null.
  if (eventName) {
    data = GXPtr<IGXValList>::Adopt(GXCreateValList());
    if (!data) return GXE_OUTOFMEMORY;
    GXSetValListString(data.get(), GX_SESSION_CB_AE_KEY, eventName);
  }
  IGXState2* made = nullptr;
  HRESULT hr = root->CreateStateChildWithCBService(sessionId, timeout, GXSessionToStateFlags(flags), data.get(),
                                                   eventName ? service : nullptr, cbWhenFlag, &made);
  // Any failure leads to one retry with the same id and data. If no fresh node can be had, the
  // first error is the one returned.
  if (hr != GX_OK && Root(&root, true) == GX_OK)
    hr = root->CreateStateChildWithCBService(sessionId, timeout, GXSessionToStateFlags(flags), data.get(),
                                             eventName ? service : nullptr, cbWhenFlag, &made);
  GXPtr<IGXState2> state = GXPtr<IGXState2>::Adopt(made);
  if (hr != GX_OK || !state) return hr == GX_OK ? GXE_NOTAVAILABLE : hr;
  std::optional<std::string> event;
  if (eventName) event = eventName;
  // True marks the event as known even when there is none, so the handle's first save skips the
  // look-up.
  GXSession2core* session = new (std::nothrow) GXSession2core(m_owner, this, m_application, state.get(), event, true);
  if (!session) return GXE_OUTOFMEMORY;
  *out = session;
  return GX_OK;
}

HRESULT GXSessionGroup::DestroySession(const char* id, IGXSessionIDGen*) {
  if (!id) return GXE_POINTER;
  // The module's own mapping gives the id unchanged, whichever generator is given.
  if (!GXSessionIdFits(id)) return GXE_NOTAVAILABLE;
  GXPtr<IGXState2> root;
  if (HRESULT hr = Root(&root); hr != GX_OK) return hr;
  HRESULT hr = root->DeleteStateChild(id);
  // The second result replaces the first, so deleting an id that is on neither node returns the
  // fresh node's error.
  if (hr != GX_OK && Root(&root, true) == GX_OK) hr = root->DeleteStateChild(id);
  return hr;
}

// Enumeration is not offered; the caller's pointer is still cleared, so it holds no stale value.
HRESULT GXSessionGroup::EnumSessions(IGXEnumObject** out) {
  if (out) *out = nullptr;
  return GXE_NOTAVAILABLE;
}

HRESULT GXSessionGroup::GetGroupApp(char* buffer, unsigned long length) {
  return GXCopyNameOut(m_application, buffer, length);
}

// The flags go to the node unconverted, unlike those given at creation.
HRESULT GXSessionGroup::GetSessionCount(unsigned long flags, unsigned long* out) {
  if (!out) return GXE_POINTER;
  GXPtr<IGXState2> root;
  if (HRESULT hr = Root(&root); hr != GX_OK) return hr;
  HRESULT hr = root->GetStateChildCount(flags, out);
  if (hr != GX_OK && Root(&root, true) == GX_OK) hr = root->GetStateChildCount(flags, out);
  return hr;
}
