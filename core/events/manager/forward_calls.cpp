// Calls between engines (kind 11): what a forwarding engine makes of a
// reply, and how the main engine serves each request. Requests are served on
// the protocol manager's receive thread, except triggers: an asynchronous
// one is queued and its worker replies when it takes it; a synchronous one
// runs in place of an idle worker on the receive thread, once another thread
// receives on the connection, or else is queued, and its worker replies when
// it has run it.
#include <new>
#include <vector>

#include "appevent_mgr.h"
#include "gx/iids.h"
#include "gx/log_args.h"
#include "trigger_msg.h"

namespace gx::ae2 {
namespace {

// A received event object, unmarshalled from the reply's rest.
gx::ae::ReplyBody EventInto(GXPtr<GXAppEventObj>* out) {
  return [out](const uint8_t* bytes, size_t size) {
    return GXAppEventObj::UnmarshalFrom(bytes, static_cast<unsigned long>(size), out->put());
  };
}

}  // namespace

// -------------------------------------------------------- forwarding engine

HRESULT GXAppEventMgr::ForwardGet(const char* name, IGXAppEventObj** out) {
  GXPtr<GXAppEventObj> event;
  const HRESULT r = m_forward.Call(m_connMgr.Get().get(), name, kSubGet, nullptr, EventInto(&event));
  if (r != GX_OK) return r;
  if (!event) return GXE_AE2_UNKNOWN;  // a reply of 0 without its event
  *out = event.detach();
  return GX_OK;
}

HRESULT GXAppEventMgr::ForwardEnum(IGXEnumObject** out) {
  std::vector<GXPtr<GXAppEventObj>> events;
  const HRESULT r = m_forward.Enumerate(m_connMgr.Get().get(), kSubEnum, [&](const uint8_t* bytes, size_t size) {
    GXPtr<GXAppEventObj> event;
    if (HRESULT u = GXAppEventObj::UnmarshalFrom(bytes, static_cast<unsigned long>(size), event.put())) return u;
    try {
      events.push_back(std::move(event));
    } catch (const std::bad_alloc&) {
      return GXE_OUTOFMEMORY;
    }
    return GX_OK;
  });
  if (r != GX_OK) return r;
  std::vector<IGXObject*> objects;
  try {
    for (const GXPtr<GXAppEventObj>& e : events) objects.push_back(static_cast<IGXAppEventObj*>(e.get()));
  } catch (const std::bad_alloc&) {
    return GXE_OUTOFMEMORY;
  }
  *out = GXCreateEnumObject(objects.data(), objects.size());
  return *out ? GX_OK : GXE_OUTOFMEMORY;
}

// -------------------------------------------------------------- main engine

HRESULT GXAppEventMgr::OnRecvBuffer(IGXConn* connection, unsigned long type, unsigned long requestKey,
                                    IGXBuffer* buffer) {
  if (GXProtKindOf(type) != kForwardKind.kind) return GX_OK;
  auto reply = [&](HRESULT result, IGXObject* object = nullptr) {
    return gx::ae::SendReply(connection, requestKey, type, result, object, false);
  };
  if (!connection) return GX_OK;
  if (!m_main || m_stopped) return reply(GXE_NOTAVAILABLE), GX_OK;
  // Only the engines of this instance may change or run its events.
  if (!m_peers.Allowed(connection, m_services.log.get(), m_services.msgDB.get()))
    return reply(GXE_NOTAVAILABLE), GX_OK;
  gx::ae::ForwardedRequest request;
  if (HRESULT r = gx::ae::ParseRequest(type, buffer, &request)) return reply(r), GX_OK;
  const char* name = request.name.c_str();
  switch (request.subtype) {
    case kSubRegister: {
      GXPtr<GXAppEventObj> event;
      HRESULT r = GXAppEventObj::UnmarshalFrom(request.payload, static_cast<unsigned long>(request.payloadSize),
                                               event.put());
      if (r == GX_OK) r = RegisterEvent(static_cast<IGXAppEventObj*>(event.get()));
      reply(r);
      return GX_OK;
    }
    case kSubTriggerSync:
    case kSubTriggerAsync:
      ServeTrigger(connection, requestKey, type, request);
      return GX_OK;
    case kSubEnable:
    case kSubDisable:
      reply(SetEnable(name, request.subtype == kSubEnable ? 1 : 0));
      return GX_OK;
    case kSubDelete:
      reply(DeleteEvent(name));
      return GX_OK;
    case kSubGet: {
      GXPtr<IGXAppEventObj> copy;
      const HRESULT r = GetEvent(name, copy.put());
      reply(r, r == GX_OK ? copy.get() : nullptr);
      return GX_OK;
    }
    case kSubEnum:
      return ServeEnum(connection, requestKey, type);
    default:
      reply(GX_OK);
      return GX_OK;
  }
}

HRESULT GXAppEventMgr::ServeTrigger(IGXConn* connection, unsigned long requestKey, unsigned long type,
                                    const gx::ae::ForwardedRequest& request) {
  if (!GXAEValidName(request.name.c_str()))
    return gx::ae::SendReply(connection, requestKey, type, GXE_NOTAVAILABLE, nullptr, false);
  GXAEHeldList values;
  if (request.payloadSize &&
      GXAEHeldList::Unmarshal(request.payload, static_cast<unsigned long>(request.payloadSize), values) != GX_OK) {
    // Values that do not read as a list are left out: the trigger runs without them.
    Log(GXE_AE2_BADVALUES, GX_SEV_WARNING, request.name);
    values = GXAEHeldList();
  }
  EventRef event = Find(request.name.c_str());
  if (!event) {
    Log(GXE_AE2_UNKNOWN, GX_SEV_WARNING, GXAEShownName(request.name.c_str()));
    return gx::ae::SendReply(connection, requestKey, type, GXE_AE2_UNKNOWN, nullptr, false);
  }
  // An asynchronous one is answered when a worker takes it; a synchronous
  // one when it has run, here in place of an idle worker or by a worker.
  const bool synchronous = (type & 0xFFFFu) == kSubTriggerSync;
  if (!synchronous || !RunRemoteHere(event, values.list.get(), connection, requestKey, type))
    EnqueueRemote(event, std::move(values.list), synchronous, connection, requestKey, type);
  return GX_OK;
}

HRESULT GXAppEventMgr::ServeEnum(IGXConn* connection, unsigned long requestKey, unsigned long type) {
  std::vector<EventRef> events;
  if (HRESULT r = Snapshot(&events)) return gx::ae::SendReply(connection, requestKey, type, r, nullptr, false);
  if (events.empty()) return gx::ae::SendReply(connection, requestKey, type, GX_OK, nullptr, false);
  HRESULT sent = GX_OK;
  for (size_t i = 0; i < events.size(); ++i) {
    const bool more = i + 1 < events.size();
    sent = gx::ae::SendReply(connection, requestKey, type, GX_OK,
                             static_cast<IGXAppEventObj*>(events[i]->object.get()), more);
    if (sent != GX_OK) {
      // The requester waits for a last reply: it gets the failure.
      if (more) gx::ae::SendReply(connection, requestKey, type, sent, nullptr, false);
      break;
    }
  }
  return sent;
}

}  // namespace gx::ae2
