/*
 * Keeps the registered protocols and offers each received record to those of its kind, newest
 * registration first, until one takes it or fails. Connections and listeners come in as
 * notifications and are passed to GXRunConn and GXRunConnAccept to start receiving or accepting.
 * The protocol list is never changed in place: adding or removing builds a new list and swaps it
 * in under the list lock, while readers walk a snapshot, so protocols are called without that
 * lock. The notify and hand-off faces share the manager's reference count.
 */
#include "prot_mgr.h"

#include "gx/admin_codec.h"
#include "gx/connmgr.h"
#include "gx/iids.h"
#include "gx/object.h"
#include "prot_messages.h"
#include "prot_module.h"
#include "run_conn.h"

// --- the notify face ---------------------------------------------------------

HRESULT GXProtMgrN::QueryInterface(const GUID& iid, void** out) {
  if (iid == IID_IGXNotify || iid == IID_IUnknown || iid == IID_IGXObject) {
    if (!out) return GXE_CF_POINTER;
    *out = static_cast<IGXNotify*>(this);
    AddRef();
    return GX_OK;
  }
  return m_owner->QueryInterface(iid, out);
}
// The face is a member of the manager and has no count of its own: a reference to it keeps the
// whole manager alive.
unsigned long GXProtMgrN::AddRef() { return m_owner->AddRef(); }
unsigned long GXProtMgrN::Release() { return m_owner->Release(); }
HRESULT GXProtMgrN::OnNotify(IGXObject*, unsigned long kind, unsigned long object, unsigned long,
                             unsigned long) {
  // The notice carries its object as an integer. Whether a reference comes with it depends on the
  // kind, which OnConnNotify sorts out.
  return m_owner->OnConnNotify(kind, reinterpret_cast<IGXObject*>(object));
}

// --- the hand-off face ---------------------------------------------------------

HRESULT GXProtMgrHandOff::QueryInterface(const GUID& iid, void** out) {
  if (iid == IID_IGXProtHandOff) {
    if (!out) return GXE_CF_POINTER;
    *out = static_cast<IGXProtHandOff*>(this);
    AddRef();
    return GX_OK;
  }
  return m_owner->QueryInterface(iid, out);
}
unsigned long GXProtMgrHandOff::AddRef() { return m_owner->AddRef(); }
unsigned long GXProtMgrHandOff::Release() { return m_owner->Release(); }
HRESULT GXProtMgrHandOff::HandOff(IGXConn* connection) { return GXRunConn::HandOff(connection); }

// --- administration ----------------------------------------------------------

namespace {
constexpr uint16_t kStatProtocols = 10;
}

GXProtMgrAdmin::GXProtMgrAdmin(GXProtMgr* owner)
    : GXAdmin("ProtMgr Basic", "manages a set of protocols", static_cast<IGXProtMgr*>(owner), nullptr),
      m_manager(owner) {}

// Answers the statistics command itself when the specific flag is clear; everything else goes to
// the base class.
HRESULT GXProtMgrAdmin::ExecuteCmd(unsigned long command, unsigned long flags, IGXValList* in,
                                   IGXValList* out, IGXContext* context) {
  if (!in || !out || !context || !Owner()) return GXE_NOTAVAILABLE;
  if (command == 140 && !(flags & GXADMIN_FLAG_SPECIFIC)) {
    GXPtr<IGXProtMgr> hold = GXPtr<IGXProtMgr>::Share(m_manager);  // for the call
    return GXAdminEncodeStats(in, [this](uint16_t id, int32_t* value) -> HRESULT {
      // The protocol count is the one statistic served; another id gets GXE_NOTAVAILABLE.
      if (id != kStatProtocols) return GXE_NOTAVAILABLE;
      *value = static_cast<int32_t>(m_manager->ProtocolCount());
      return GX_OK;
    });
  }
  return GXAdmin::ExecuteCmd(command, flags, in, out, context);
}

// --- the manager -------------------------------------------------------------

GXProtMgr::GXProtMgr(GXProtMgrModule* module)
    : m_module(GXPtr<GXProtMgrModule>::Share(module)), m_admin(this) {
  m_listLock.Init(module->Context().get());
  if (m_admin) {
    m_admin->AddRel(IID_IGXModuleThreadClient, IID_IGXModuleThread, 0, "for thread creating services");
    m_admin->AddRel(IID_IGXEventLogClient, IID_IGXEventLog, 0, "for error logging");
    m_admin->AddRel(IID_IGXNotify, IID_IGXNotifySource, 0x30000, "for conn manager notifications");
  }
}

GXProtMgr::~GXProtMgr() {
  m_logClient.Detach();
  m_threadClient.Detach();
  m_listLock.Lock(1);
  // Drops the manager's own hold on the list; a snapshot still held elsewhere would keep its
  // protocols alive.
  m_list.reset();
  m_listLock.Unlock(1);
}

HRESULT GXProtMgr::QueryInterface(const GUID& iid, void** out) {
  return GXQueryTable(iid, out,
                      {{&IID_IUnknown, static_cast<IGXProtMgr*>(this)},
                       {&IID_IGXObject, static_cast<IGXProtMgr*>(this)},
                       {&IID_IGXProtMgr, static_cast<IGXProtMgr*>(this)},
                       {&IID_IGXNotify, &m_notify},
                       {&IID_IGXProtHandOff, &m_handOff},
                       {&IID_IGXModuleThreadClient, &m_threadClient},
                       {&IID_IGXEventLogClient, &m_logClient},
                       {&IID_IGXAdmin, m_admin.get()}},
                      GX_CFDLL_CODES);
}

// The last release through the notify or hand-off face ends here too, and destroys the face along
// with the manager.
unsigned long GXProtMgr::Release() {
  unsigned long n = m_ref.DecrRefCount();
  if (n == 0) delete this;
  return n;
}

IGXMsgDB* GXProtMgr::Messages() const { return m_module->MsgDB(); }

IGXContext* GXProtMgr::Context() const { return m_module->Context().get(); }

// Builds the whole new list before swapping it in, so running out of memory leaves the old one in
// force and the cookie at 0.
HRESULT GXProtMgr::AddProt(IGXProt* protocol, unsigned long kind, unsigned long, unsigned long value,
                           unsigned long* cookie) {
  if (!cookie) return GXE_CF_POINTER;
  *cookie = 0;
  if (!protocol) return GXE_CF_POINTER;
  unsigned long made;
  // Writers lock with 1, Snapshot with 0. No guard object is used, so each way out must unlock by
  // hand.
  m_listLock.Lock(1);
  try {
    auto list = std::make_shared<List>();
    // With room for all nodes reserved, the inserts below need no further memory for the list, and
    // a cookie is used up only once this has succeeded.
    list->reserve(m_list->size() + 1);
    made = m_nextCookie++;
    // The new protocol goes in front: with B, A registered, adding C makes Dispatch ask C, then B,
    // then A.
    list->push_back({GXPtr<IGXProt>::Share(protocol), kind, value, made});
    list->insert(list->end(), m_list->begin(), m_list->end());
    Replace(std::move(list));
  } catch (const std::bad_alloc&) {
    m_listLock.Unlock(1);
    return GXE_CF_FAIL;
  }
  m_listLock.Unlock(1);
  *cookie = made;
  LogMsg(GXMSG_PROT_ADDED, GX_SEV_INFO, kind, made);
  return GX_OK;
}

// An unknown cookie is no error: an equal list is swapped in and GX_OK returned. A dispatch that
// took its snapshot earlier may still call the removed protocol after this returns.
HRESULT GXProtMgr::DelProt(unsigned long cookie) {
  std::shared_ptr<const List> old;  // its protocols are released outside the lock
  m_listLock.Lock(1);
  auto list = std::make_shared<List>();
  for (const Node& node : *m_list)
    if (node.cookie != cookie) list->push_back(node);
  old = m_list;
  Replace(std::move(list));
  m_listLock.Unlock(1);
  LogMsg(GXMSG_PROT_REMOVED, GX_SEV_INFO, cookie);
  return GX_OK;
}

// Call with the list lock held for writing: that makes the plain load and store of the version
// enough. Every swap must pass through here, since caches notice a new list by its version alone.
void GXProtMgr::Replace(std::shared_ptr<const List> list) {
  m_list = std::move(list);
  m_version.store(m_version.load(std::memory_order_relaxed) + 1, std::memory_order_release);
}

// With a cache whose version is current, gives the list without taking the lock. The cache holds
// it weakly, so an idle connection does not keep removed protocols alive.
std::shared_ptr<const GXProtMgr::List> GXProtMgr::Snapshot(SnapshotCache* cache) {
  if (cache && cache->version == m_version.load(std::memory_order_acquire)) {
    // Still the list of that version; it lives while the manager holds it.
    if (std::shared_ptr<const List> list = cache->list.lock()) return list;
  }
  m_listLock.Lock(0);
  std::shared_ptr<const List> list = m_list;
  // Read under the same lock as the list, so the two belong together; a newer version paired with
  // an older list would make the cache serve that list on.
  const uint64_t version = m_version.load(std::memory_order_relaxed);
  m_listLock.Unlock(0);
  if (cache) {
    cache->version = version;
    cache->list = list;
  }
  return list;
}

size_t GXProtMgr::ProtocolCount() { return Snapshot()->size(); }

// GX_OK ends the search, GXE_PROT_NOTMINE passes the record to the next protocol of its kind, and
// any other result is logged and ends it too, with no further protocol tried.
void GXProtMgr::Dispatch(IGXConn* conn, unsigned long first, unsigned long type, unsigned long key,
                         IGXBuffer* buffer, SnapshotCache* cache) {
  const unsigned long kind = GXProtKindOf(type);
  std::shared_ptr<const List> list = Snapshot(cache);
  bool found = false;
  for (const Node& node : *list) {
    if (node.kind != kind) continue;
    found = true;
    HRESULT hr = node.protocol->OnRecvBuffer(conn, first, type, key, buffer, 0);
    if (hr == GX_OK) return;
    if (hr == GXE_PROT_NOTMINE) continue;
    LogMsg(GXMSG_PROT_FAILED, GX_SEV_WARNING, kind, type, hr);
    return;
  }
  // A peer that proved the key may still send kinds nobody serves, fast:
  // a few records a minute, with the count of those held back.
  unsigned long held = 0;
  // Only a kind without a protocol counts here: when protocols exist but all decline, `found` is
  // set and nothing is logged. The limiter is asked last, so other records do not use up its
  // allowance.
  if (!found && m_unknownKinds.Allow(&held)) LogMsg(GXMSG_PROT_NO_PROTOCOL, GX_SEV_WARNING, kind, type, held);
}

// Unlike Dispatch, tells every protocol of this kind, whatever the earlier ones answered.
void GXProtMgr::TellConnBroken(IGXConn* conn, unsigned long first, unsigned long key, IGXBuffer* buffer) {
  std::shared_ptr<const List> list = Snapshot();
  for (const Node& node : *list)
    if (node.kind == GXPROT_KIND_DSYNC) node.protocol->OnRecvBuffer(conn, first, GXPROT_CONN_BROKEN, key, buffer, 0);
}

HRESULT GXProtMgr::OnConnNotify(unsigned long kind, IGXObject* object) {
  if (kind == GXCONN_NOTIFY_CONN) {
    // The notice hands over one reference, released here whatever happens.
    auto handed = GXPtr<IGXObject>::Adopt(object);
    GXPtr<IGXConn> conn = handed.as<IGXConn>(IID_IGXConn);
    // An object without IGXConn is reported and logged just like a failed Fork.
    HRESULT hr = conn ? GXRunConn::Fork(this, conn.get()) : GXE_CF_FAIL;
    if (hr == GX_OK)
      LogMsg(GXMSG_PROT_RECV_STARTED, GX_SEV_INFO);
    else
      LogMsg(GXMSG_PROT_RECV_NOT_STARTED, GX_SEV_ERROR, hr);
    return hr;
  }
  if (kind == GXCONN_NOTIFY_LISTENER) {
    // Shared, not adopted: the listener's reference stays with the caller, unlike the connection's
    // above.
    GXPtr<IGXConnAccept> listener = GXPtr<IGXObject>::Share(object).as<IGXConnAccept>(IID_IGXConnAccept);
    HRESULT hr = listener ? GXRunConnAccept::Fork(this, listener.get()) : GXE_CF_FAIL;
    if (hr == GX_OK)
      LogMsg(GXMSG_PROT_ACCEPT_STARTED, GX_SEV_INFO);
    else
      LogMsg(GXMSG_PROT_ACCEPT_NOT_STARTED, GX_SEV_ERROR, hr);
    return hr;
  }
  // Other kinds of notice are accepted and ignored.
  return GX_OK;
}
