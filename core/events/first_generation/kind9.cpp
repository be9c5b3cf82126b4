// Calls between engines (kind 9): the payload of a request and of a reply is
// a marshalled value list. A set received from another engine runs on a
// thread of the thread service, which replies when its actions are done, so
// the connection's later messages do not wait behind them.
#include <new>
#include <string>
#include <vector>

#include "appevent_service.h"
#include "event_list.h"
#include "gx/iids.h"
#include "ae_actions.h"
#include "val_list_copy.h"

namespace gx::ae1 {
namespace {

gx::ae::ReplyBody ListInto(GXPtr<IGXValList>* out) {
  return [out](const uint8_t* bytes, size_t size) {
    GXAEHeldList held;
    const HRESULT r = GXAEHeldList::Unmarshal(bytes, static_cast<unsigned long>(size), held);
    if (r == GX_OK) *out = std::move(held.list);
    return r;
  };
}

HRESULT Reply(IGXConn* connection, unsigned long key, unsigned long type, HRESULT result, IGXObject* object = nullptr) {
  return gx::ae::SendReply(connection, key, type, result, object, false);
}

// One forwarded set, run on its own thread.
struct SetJob {
  GXPtr<GXAppEvent> service;
  GXPtr<IGXConn> connection;
  unsigned long key, type;
  std::string name;
  unsigned long flags;
  GXPtr<IGXValList> values;
};

}  // namespace

// -------------------------------------------------------- forwarding engine

HRESULT GXAppEvent::ForwardSet(const char* name, unsigned long flags, IGXValList* values) {
  // The flags travel in the values as ORFlag, taken out again afterwards.
  GXPtr<IGXValList> list = values ? GXPtr<IGXValList>::Share(values) : GXPtr<IGXValList>::Adopt(GXCreateValList());
  if (!list) return GXE_OUTOFMEMORY;
  if (HRESULT r = GXSetValList(list.get(), GXAE1_ORFLAG, GXVT_UI4, GXVALUE{.ulVal = static_cast<uint32_t>(flags)}))
    return r;
  const HRESULT r = m_forward.Call(m_connMgr.Get().get(), name, kSubSet, list.get());
  list->RemoveVal(GXAE1_ORFLAG);
  return r;
}

HRESULT GXAppEvent::ForwardQuery(const char* name, IGXValList** out) {
  GXPtr<IGXValList> list;
  const HRESULT r = m_forward.Call(m_connMgr.Get().get(), name, kSubQuery, nullptr, ListInto(&list));
  if (r != GX_OK) return r;
  if (!list) return GXE_AE1_UNKNOWN;
  *out = list.detach();
  return GX_OK;
}

HRESULT GXAppEvent::ForwardEnum(IGXEnumObject** out) {
  std::vector<GXPtr<IGXValList>> lists;
  const HRESULT r = m_forward.Enumerate(m_connMgr.Get().get(), kSubEnum, [&](const uint8_t* bytes, size_t size) {
    GXPtr<IGXValList> list;
    if (HRESULT u = ListInto(&list)(bytes, size)) return u;
    try {
      lists.push_back(std::move(list));
    } catch (const std::bad_alloc&) {
      return GXE_OUTOFMEMORY;
    }
    return GX_OK;
  });
  if (r != GX_OK) return r;
  std::vector<IGXObject*> objects;
  for (const GXPtr<IGXValList>& l : lists) objects.push_back(l.get());
  *out = GXCreateEnumObject(objects.data(), objects.size());
  return *out ? GX_OK : GXE_OUTOFMEMORY;
}

// -------------------------------------------------------------- main engine

HRESULT GXAppEvent::OnRecvBuffer(IGXConn* connection, unsigned long type, unsigned long requestKey,
                                 IGXBuffer* buffer) {
  if (GXProtKindOf(type) != kForwardKind.kind || !connection) return GX_OK;
  if (!m_main || m_stopped) return Reply(connection, requestKey, type, GXE_NOTAVAILABLE), GX_OK;
  if (!m_peers.Allowed(connection, m_parts.log.get(), m_parts.msgDB.get()))
    return Reply(connection, requestKey, type, GXE_NOTAVAILABLE), GX_OK;
  gx::ae::ForwardedRequest request;
  if (HRESULT r = gx::ae::ParseRequest(type, buffer, &request)) return Reply(connection, requestKey, type, r), GX_OK;
  const char* name = request.name.c_str();
  GXAEHeldList payload;
  if (request.payloadSize) {
    if (HRESULT r = GXAEHeldList::Unmarshal(request.payload, static_cast<unsigned long>(request.payloadSize), payload))
      return Reply(connection, requestKey, type, r), GX_OK;
  }
  switch (request.subtype) {
    case kSubRegister:
      Reply(connection, requestKey, type, payload ? RegisterEvent(name, payload.list.get()) : GXE_NOTAVAILABLE);
      return GX_OK;
    case kSubSet:
      ServeSet(connection, requestKey, type, std::move(request.name), std::move(payload.list));
      return GX_OK;
    case kSubEnable:
    case kSubDisable:
      Reply(connection, requestKey, type, SetEnable(name, request.subtype == kSubEnable ? 1 : 0));
      return GX_OK;
    case kSubDelete:
      Reply(connection, requestKey, type, DeleteEvent(name));
      return GX_OK;
    case kSubQuery: {
      // Answered without a log line: an unknown name is the asker's to report.
      EventRef event = gx::ae::GXAEValidName(name) ? Find(name) : EventRef();
      GXPtr<IGXValList> copy = event ? event->Copy() : GXPtr<IGXValList>();
      Reply(connection, requestKey, type, !event ? GXE_AE1_UNKNOWN : copy ? GX_OK : GXE_OUTOFMEMORY, copy.get());
      return GX_OK;
    }
    case kSubEnum:
      return ServeEnum(connection, requestKey, type);
    default:
      Reply(connection, requestKey, type, GX_OK);
      return GX_OK;
  }
}

void GXAppEvent::ServeSet(IGXConn* connection, unsigned long requestKey, unsigned long type, std::string name,
                          GXPtr<IGXValList> values) {
  // A set without its flags is refused: the sender is no engine of ours.
  int64_t flags = 0;
  if (!values || !NumberOf(values.get(), GXAE1_ORFLAG, &flags)) {
    Reply(connection, requestKey, type, GXE_NOTAVAILABLE);
    return;
  }
  values->RemoveVal(GXAE1_ORFLAG);
  if (m_runningSets.fetch_add(1) >= kMaxForwardedSets) {
    m_runningSets.fetch_sub(1);
    Reply(connection, requestKey, type, GXE_NOTAVAILABLE);
    return;
  }
  auto* job = new (std::nothrow) SetJob{GXPtr<GXAppEvent>::Share(this), GXPtr<IGXConn>::Share(connection), requestKey,
                                        type, std::move(name), static_cast<unsigned long>(flags), std::move(values)};
  auto run = [](void* argument) -> unsigned long {
    std::unique_ptr<SetJob> job(static_cast<SetJob*>(argument));
    const HRESULT r = job->service->SetEvent(job->name.c_str(), job->flags, job->values.get());
    Reply(job->connection.get(), job->key, job->type, r);
    job->service->m_runningSets.fetch_sub(1);
    return 0;
  };
  GXPtr<IGXModuleThread> threads = m_parts.threads;
  GXPtr<IGXThread> thread;
  if (job && (threads || GXCreateModuleThread(threads.put()) == GX_OK) &&
      threads->CreateThread(thread.put(), run, job) == GX_OK && thread && thread->Start() == GX_OK)
    return;
  if (thread) thread->Abandon();
  delete job;
  m_runningSets.fetch_sub(1);
  Reply(connection, requestKey, type, GXE_NOTAVAILABLE);
}

HRESULT GXAppEvent::ServeEnum(IGXConn* connection, unsigned long requestKey, unsigned long type) {
  std::vector<EventRef> events;
  try {
    std::shared_lock<std::shared_mutex> hold(m_tableLock);
    for (const auto& [name, event] : m_table) events.push_back(event);
  } catch (const std::bad_alloc&) {
    return Reply(connection, requestKey, type, GXE_OUTOFMEMORY);
  }
  if (events.empty()) return Reply(connection, requestKey, type, GX_OK);
  HRESULT sent = GX_OK;
  for (size_t i = 0; i < events.size(); ++i) {
    const bool more = i + 1 < events.size();
    GXPtr<IGXValList> copy = events[i]->Copy();
    sent = copy ? gx::ae::SendReply(connection, requestKey, type, GX_OK, copy.get(), more) : GXE_OUTOFMEMORY;
    if (sent != GX_OK) {
      if (more) Reply(connection, requestKey, type, sent);
      break;
    }
  }
  return sent;
}

}  // namespace gx::ae1
