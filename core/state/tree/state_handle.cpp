/*
 * Gives callers a reference-counted view of one synchroniser node: its contents are read into a
 * cached list, edited by the caller and written back as a whole by a save. The name of the node's
 * application event lives in the same data under a hidden key, so a read takes it out and a save
 * puts it back. Children are looked up or created through the node and wrapped in new handles that
 * share the module. A save writes only after a read or a set has filled the cache.
 */
#include "state_handle.h"

#include <cstring>
#include <new>

#include "gx/iids.h"
#include "gx/object.h"
#include "gx/results.h"
#include "state_module.h"

bool GXStateNameFits(const char* name) { return name && std::strlen(name) <= GXSTATE_NAME_MAX; }


GXState2* GXState2::Make(GXStateModule2* module, IGXDSyncNode* node, const char* name) {
  try {
    // The nothrow form covers the object itself; building the std::string argument can still
    // throw, which the catch turns into the same null.
    return new (std::nothrow) GXState2(module, node, name ? name : "");
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// The reference in m_module keeps the module alive as long as the handle, which is what makes the
// plain m_owner pointer to the same object valid.
GXState2::GXState2(GXStateModule2* module, IGXDSyncNode* node, std::string name)
    : m_module(GXPtr<IGXModuleState2>::Share(module)),
      m_owner(module),
      m_node(GXPtr<IGXDSyncNode>::Share(node)),
      m_name(std::move(name)) {}

// IUnknown and IGXObject go out through the IGXState2 base, so a query for identity yields one
// pointer although the class has two interface bases.
HRESULT GXState2::QueryInterface(const GUID& iid, void** out) {
  return GXQueryTable(iid, out,
                      {{&IID_IUnknown, static_cast<IGXState2*>(this)},
                       {&IID_IGXObject, static_cast<IGXState2*>(this)},
                       {&IID_IGXState2, static_cast<IGXState2*>(this)},
                       {&IID_IGXLock, static_cast<IGXLock*>(this)}});
}

unsigned long GXState2::Release() {
  unsigned long n = m_ref.DecrRefCount();
  if (n == 0) delete this;
  return n;
}

void GXState2::LookUpEvent(IGXValList* list) {
  GXLookUpHidden(list, GX_STATE_CB_AE_KEY, &m_event, &m_eventLookedUp);
}

HRESULT GXState2::GetStateContents(IGXValList** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  // Dropping the cache first means a failed read leaves nothing for SaveState to write.
  m_cache.reset();
  IGXValList* read = nullptr;
  HRESULT hr = m_node->GetData(nullptr, &read);
  if (hr != GX_OK) {
    if (read) read->Release();
    return hr;
  }
  GXPtr<IGXValList> list =
      GXPtr<IGXValList>::Adopt(GXContentsWithoutKey(read, GX_STATE_CB_AE_KEY, &m_event, &m_eventLookedUp));
  if (!list) return GXE_OUTOFMEMORY;
  // Cache and caller share one list: what the caller changes in it after this call is what
  // SaveState writes, with no SetStateContents needed.
  m_cache = list;
  *out = list.detach();
  return GX_OK;
}

HRESULT GXState2::SetStateContents(IGXValList* list) {
  m_cache = GXPtr<IGXValList>::Share(list);
  return GX_OK;
}

HRESULT GXState2::SaveState(unsigned long) {
  if (!m_cache) return GX_OK;
  // A handle that has not read the node yet must fetch the event name now, since the write below
  // replaces the node's data and would otherwise drop the key that GXStateModule2::Execute needs.
  if (!m_eventLookedUp) {
    IGXValList* read = nullptr;
    m_node->GetData(nullptr, &read);
    GXPtr<IGXValList> current = GXPtr<IGXValList>::Adopt(read);
    LookUpEvent(current.get());
  }
  if (m_event) GXSetValListString(m_cache.get(), GX_STATE_CB_AE_KEY, m_event->c_str());
  return m_node->SetData(m_cache.get(), GXDSYNC_SETDATA_REPLACE);
}

HRESULT GXState2::ChildHandle(const char* name, GXPtr<IGXState2>* out) {
  IGXDSyncNode* found = nullptr;
  HRESULT hr = m_node->GetNode(name, 0, &found);
  GXPtr<IGXDSyncNode> child = GXPtr<IGXDSyncNode>::Adopt(found);
  if (hr != GX_OK || !child) return hr;
  GXState2* handle = Make(m_owner, child.get(), name);
  if (!handle) return GXE_OUTOFMEMORY;
  *out = GXPtr<IGXState2>::Adopt(handle);
  return GX_OK;
}

HRESULT GXState2::GetStateChild(const char* name, IGXState2** out) {
  if (!out || !name) return GXE_POINTER;
  *out = nullptr;
  if (!GXStateNameFits(name)) return GXE_POINTER;
  GXPtr<IGXState2> child;
  HRESULT hr = ChildHandle(name, &child);
  *out = child.detach();
  return hr;
}

HRESULT GXState2::CreateStateChild(const char* name, unsigned long timeout, unsigned long flags, IGXState2** out) {
  return CreateStateChildWithCBService(name, timeout, flags, nullptr, nullptr, 0, out);
}

HRESULT GXState2::CreateStateChildWithCB(const char* name, unsigned long timeout, unsigned long flags,
                                         char* eventName, unsigned long cbWhenFlag, IGXState2** out) {
  if (!out || !name) return GXE_POINTER;
  *out = nullptr;
  if (eventName && !GXStateNameFits(eventName)) return GXE_POINTER;
  GXPtr<IGXValList> data;
  // The callee takes a writable char*, so the constant is copied to a local array; sizeof counts
  // its closing NUL.
  char service[sizeof GX_MODULESTATE2_NAME];
  std::memcpy(service, GX_MODULESTATE2_NAME, sizeof service);
  if (eventName) {
    data = GXPtr<IGXValList>::Adopt(GXCreateValList());
    if (!data) return GXE_OUTOFMEMORY;
    GXSetValListString(data.get(), GX_STATE_CB_AE_KEY, eventName);
  }
  // Without an event name both data and service are null, so the node is made with no callback
  // service.
  return CreateStateChildWithCBService(name, timeout, flags, data.get(), eventName ? service : nullptr, cbWhenFlag,
                                       out);
}

HRESULT GXState2::CreateStateChildWithCBService(const char* name, unsigned long timeout, unsigned long flags,
                                                IGXValList* data, char* service, unsigned long cbWhenFlag,
                                                IGXState2** out) {
  if (!out || !name) return GXE_POINTER;
  *out = nullptr;
  if (!GXStateNameFits(name)) return GXE_POINTER;
  IGXDSyncNode* made = nullptr;
  HRESULT hr = m_node->CreateChildNodeWithCB(name, data, timeout, GXStateFlagsToOptions(flags), service, cbWhenFlag,
                                             &made);
  GXPtr<IGXDSyncNode> node = GXPtr<IGXDSyncNode>::Adopt(made);
  if (hr == GX_OK && node) {
    GXState2* handle = Make(m_owner, node.get(), name);
    if (!handle) return GXE_OUTOFMEMORY;
    *out = handle;
    return GX_OK;
  }
  m_owner->Log(GXE_STATE_NOCHILD, name, m_name.c_str());
  // A creation that reports success but hands back no node still becomes an error, so GX_OK from
  // this method means *out is set.
  return hr == GX_OK ? GXE_NOTAVAILABLE : hr;
}

HRESULT GXState2::DeleteStateChild(const char* name) {
  // A null name means this handle's own node.
  if (!name) return m_node->RemoveNode();
  if (!GXStateNameFits(name)) return GXE_POINTER;
  GXPtr<IGXState2> child;
  HRESULT hr = ChildHandle(name, &child);
  if (!child) return hr;
  // The downcast holds because ChildHandle wraps nodes in GXState2 and nothing else.
  return static_cast<GXState2*>(child.get())->Node()->RemoveNode();
}

HRESULT GXState2::EnumStateChildren(IGXEnumObject** out) {
  if (out) *out = nullptr;
  return GXE_NOTAVAILABLE;
}

HRESULT GXState2::GetStateTimeout(unsigned long* out) {
  if (!out) return GXE_POINTER;
  return m_node->GetTimeout(out);
}

HRESULT GXState2::GetStateFlags(unsigned long* out) {
  if (!out) return GXE_POINTER;
  unsigned long options = 0;
  HRESULT hr = m_node->GetOptions(&options);
  if (hr != GX_OK) return hr;
  *out = GXStateOptionsToFlags(options);
  return GX_OK;
}

HRESULT GXState2::GetStateName(char* buffer, unsigned long length) { return GXCopyNameOut(m_name, buffer, length); }

HRESULT GXState2::GetStateChildCount(unsigned long flags, unsigned long* out) {
  if (!out) return GXE_POINTER;
  return m_node->GetChildCount(flags, out);
}

HRESULT GXState2::Lock(unsigned long mode, uint8_t* data, unsigned long length) {
  // The lock is the node's, so two handles on the same node act on one lock; the handle keeps no
  // lock state.
  return GXForwardLock(m_node.get(), [&](IGXLock* lock) { return lock->Lock(mode, data, length); });
}

HRESULT GXState2::Unlock(unsigned long mode, uint8_t* data, unsigned long length) {
  return GXForwardLock(m_node.get(), [&](IGXLock* lock) { return lock->Unlock(mode, data, length); });
}

HRESULT GXState2::ChangeMode(unsigned long from, unsigned long to, uint8_t* data, unsigned long length) {
  return GXForwardLock(m_node.get(), [&](IGXLock* lock) { return lock->ChangeMode(from, to, data, length); });
}
