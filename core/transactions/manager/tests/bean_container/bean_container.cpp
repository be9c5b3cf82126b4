// The test bean container (bean_container.h).
#include "bean_container.h"

#include <cstdlib>
#include <cstring>

namespace beantest {

// Looks up by key alone; the three numbers are ignored. A null key is answered like an unknown
// one, with *out null. On success the caller owns a reference and must release it.
HRESULT MetaMgr::FindDeployment(const char* key, unsigned long, unsigned long, unsigned long,
                                IGXEBMetaDeployment** out) {
  *out = nullptr;
  auto found = key ? m_deployments.find(std::string_view(key)) : m_deployments.end();
  if (found == m_deployments.end()) return GXE_NOTAVAILABLE;
  *out = found->second.get();
  (*out)->AddRef();
  return GX_OK;
}

// Rebuilds every deployment from the current table. Each is handed a pointer to its row, so the
// rows must not move afterwards; that is why Add changes a copy and not the table in place.
void MetaMgr::MakeDeployments() {
  m_deployments.clear();
  for (const BeanRow& bean : *m_table) {
    IGXEBMetaDeployment* d = nullptr;
    if (bean.type == GX_EB_ENTITY)
      d = new Deployment<IGXEBMetaEntity>(m_table, &bean);
    else
      d = new Deployment<IGXEBMetaSession>(m_table, &bean);
    // If two rows share a key, the later one replaces the earlier.
    m_deployments[bean.key] = GXPtr<IGXEBMetaDeployment>::Adopt(d);
  }
}

// Adds a row or replaces the one with the same key; a replacement moves to the end. The
// deployments are rebuilt last because they have to point into the new table.
void MetaMgr::Add(BeanRow bean) {
  auto table = std::make_shared<Table>(*m_table);
  std::erase_if(*table, [&](const BeanRow& b) { return b.key == bean.key; });
  table->push_back(std::move(bean));
  m_table = std::move(table);
  MakeDeployments();
}

// Sets *out to 1 if the method's row has the bit: with bits 6, bit 2 gives 1 and bit 1 gives 0. An
// unknown bean or method is a plain 0 with GX_OK; only a target that yields no deployment key is
// an error.
HRESULT MetaMgr::Test(IGXObjectId* target, const char* method, unsigned long bit, char* out) {
  *out = 0;
  GXPtr<IGXEBObjectId> id;
  const char* key = nullptr;
  if (!target || target->QueryInterface(IID_IGXEBObjectId, id.put_void()) || id->GetDeploymentKey(&key))
    return GXE_POINTER;
  const BeanRow* bean = FindBean(*m_table, key);
  const MethodRow* m = bean ? FindMethod(*bean, method) : nullptr;
  *out = m && (m->bits & bit) ? 1 : 0;
  return GX_OK;
}

// A slot is held either as a live object or as bytes. Bytes are turned into an object on first
// request, and later requests get that same object. An id found in neither map returns GX_OK with
// *out null, so callers must check the pointer too.
HRESULT Call::GetServiceContext(unsigned long id, IGXObjectFactory* factory, IGXSerializable** out) {
  *out = nullptr;
  if (auto o = m_objects.find(id); o != m_objects.end()) {
    *out = GXPtr<IGXSerializable>(o->second).detach();
    return GX_OK;
  }
  auto b = m_bytes.find(id);
  if (b == m_bytes.end()) return GX_OK;
  // The factory matters only for a slot still in bytes; a live object is returned without one.
  if (!factory) return GXE_POINTER;
  GXPtr<IGXSerializable> object;
  if (HRESULT hr = factory->CreateInstance(nullptr, IID_IGXSerializable, object.put_void())) return hr;
  auto in = GXPtr<GXBufferInputStream>::Adopt(
      new GXBufferInputStream(b->second.data(), b->second.size()));
  if (HRESULT hr = object->Unserialize(in.get())) return hr;
  // Dropped only after Unserialize has succeeded, so a failed attempt leaves the bytes for another
  // try.
  m_bytes.erase(b);
  m_objects[id] = object;
  *out = object.detach();
  return GX_OK;
}

HRESULT Call::SetServiceContext(unsigned long id, IGXSerializable* context) {
  // Old bytes must go even when the context is null, or the next GetServiceContext would bring the
  // cleared slot back.
  m_bytes.erase(id);
  if (context)
    m_objects[id] = GXPtr<IGXSerializable>::Share(context);
  else
    m_objects.erase(id);
  return GX_OK;
}

// Turns live objects into bytes, so that the other side has to unserialize its own copies. Slots
// already in bytes stay as they are. The objects are dropped only once all of them have been
// serialized.
HRESULT Call::Marshal() {
  for (auto& [id, object] : m_objects) {
    auto out = GXPtr<GXBufferOutputStream>::Adopt(new GXBufferOutputStream());
    if (HRESULT hr = object->Serialize(out.get())) return hr;
    m_bytes[id] = std::string(out->bytes.begin(), out->bytes.end());
  }
  m_objects.clear();
  return GX_OK;
}

// Copies the slots only, not status, error or arg. Live objects are shared by both calls, which is
// how a local call passes them on without serializing.
void Call::CopySlots(const Call& from) {
  m_objects = from.m_objects;
  m_bytes = from.m_bytes;
}

// The name and flags are recorded in clients, while the hooks go into m_clients. Send and Receive
// run the hooks in order of registration and do not consult the flags.
HRESULT InterceptorMgr::RegisterClientInterceptor(const char* name, IGXEBClientInterceptor* hooks, char onLocal,
                                                  char onRemote, char enabled) {
  if (!name || !hooks) return GXE_POINTER;
  clients.push_back({name, onLocal, onRemote, enabled});
  m_clients.push_back(GXPtr<IGXEBClientInterceptor>::Share(hooks));
  return GX_OK;
}

HRESULT InterceptorMgr::RegisterServerInterceptor(const char* name, IGXEBServerInterceptor* hooks, char onLocal,
                                                  char onRemote, char enabled) {
  if (!name || !hooks) return GXE_POINTER;
  servers.push_back({name, onLocal, onRemote, enabled});
  m_servers.push_back(GXPtr<IGXEBServerInterceptor>::Share(hooks));
  return GX_OK;
}

bool InterceptorMgr::Send(Call* call, bool local, IGXEBClosure* closure) {
  const char isLocal = local ? 1 : 0;
  for (auto& c : m_clients) c->SendRequestPreMarshal(call, isLocal, closure);
  // A pre-marshal hook can stop the call by changing its status. The post-marshal hooks are then
  // skipped and the caller goes straight to Receive.
  if (call->status != GX_EB_CALL_OK) return false;
  // The serving side gets its own call; a remote one only the bytes.
  if (!local && call->Marshal() != GX_OK) call->status = GX_EB_CALL_FAILED;
  for (auto& c : m_clients) c->SendRequestPostMarshal(call, isLocal, closure);
  return true;
}

void InterceptorMgr::Serve(Call* served, bool local, const Bean& bean, Outcome* outcome) {
  const char isLocal = local ? 1 : 0;
  if (onArrival) onArrival(served);
  // One closure lasts from ReceiveRequest to the reply hooks, so server hooks can carry state
  // across the bean's run. It is separate from the client's closure.
  auto closure = GXPtr<Closure>::Adopt(new Closure());
  for (auto& s : m_servers) {
    const HRESULT hr = s->ReceiveRequest(served, isLocal, closure.get());
    // Every hook runs, but the first result other than GX_OK is the one kept.
    if (outcome->receive == GX_OK) outcome->receive = hr;
  }
  // A hook that changes the status keeps the bean from running; the reply hooks below still run.
  if (served->status == GX_EB_CALL_OK) {
    outcome->ran = true;
    if (bean) bean(served);
  }
  for (auto& s : m_servers) s->SendReplyPreMarshal(served, isLocal, closure.get());
  if (!local && served->Marshal() != GX_OK) served->status = GX_EB_CALL_FAILED;
  for (auto& s : m_servers) s->SendReplyPostMarshal(served, isLocal, closure.get());
}

// Runs on every path, even when Send stopped the call, so each client hook gets its ReceiveReply.
// The first result other than GX_OK is kept here too.
void InterceptorMgr::Receive(Call* reply, bool local, IGXEBClosure* closure, Outcome* outcome) {
  for (auto& c : m_clients) {
    const HRESULT hr = c->ReceiveReply(reply, local ? 1 : 0, closure);
    if (outcome->reply == GX_OK) outcome->reply = hr;
  }
  outcome->status = reply->status;
  outcome->error = reply->error;
}

// Plays both sides in one process, with separate Call objects for request, serving and reply, so
// only what is copied between them gets across. If Send stops the call, Receive is given the
// original call with the status the hook set.
Outcome InterceptorMgr::Invoke(IGXObjectId* target, const char* method, bool local, const Bean& bean) {
  Outcome outcome;
  auto call = GXPtr<Call>::Adopt(new Call(target, method));
  auto closure = GXPtr<Closure>::Adopt(new Closure());
  if (Send(call.get(), local, closure.get())) {
    auto served = GXPtr<Call>::Adopt(new Call(target, method));
    served->CopySlots(*call.get());
    Serve(served.get(), local, bean, &outcome);
    // The reply: status, error and the reply's slots.
    call = GXPtr<Call>::Adopt(new Call(target, method));
    call->CopySlots(*served.get());
    call->status = served->status;
    call->error = served->error;
  }
  Receive(call.get(), local, closure.get(), &outcome);
  return outcome;
}

// Client side only: the bean and server hooks are up to send, so the outcome's ran and receive
// fields are not set here. send must fill the second list in the form WriteCall produces.
Outcome InterceptorMgr::InvokeRemote(ObjectId* target, const char* method, const std::string& arg,
                                     const Transport& send) {
  Outcome outcome;
  auto call = GXPtr<Call>::Adopt(new Call(target, method));
  call->arg = arg;
  auto closure = GXPtr<Closure>::Adopt(new Closure());
  if (Send(call.get(), false, closure.get())) {
    auto in = GXPtr<IGXValList>::Adopt(GXCreateValList());
    auto out = GXPtr<IGXValList>::Adopt(GXCreateValList());
    WriteCall(*call.get(), *target, in.get());
    GXPtr<ObjectId> replied;
    // A failed transport and a reply that ReadCall rejects both end up as an empty pointer.
    GXPtr<Call> reply = send(in.get(), out.get()) == GX_OK ? ReadCall(out.get(), &replied) : GXPtr<Call>();
    if (reply) {
      call = reply;
    } else {
      // Nothing came back: the reply hooks still run (the thread goes back
      // into its transaction), on a call without slots.
      call = GXPtr<Call>::Adopt(new Call(target, method));
      call->status = GX_EB_CALL_FAILED;
    }
  }
  Receive(call.get(), false, closure.get(), &outcome);
  return outcome;
}

// Writes only slots held as bytes, so the call must have been through Marshal first; live objects
// would be left out. Slot 7 is stored under the name "slot7".
void WriteCall(const Call& call, const ObjectId& target, IGXValList* out) {
  GXSetValListString(out, "target", target.Text().c_str());
  GXSetValListString(out, "key", target.Key().c_str());
  GXSetValListInt(out, "type", static_cast<int32_t>(target.Type()));
  const char* method = nullptr;
  const_cast<Call&>(call).GetMethodName(&method);
  GXSetValListString(out, "method", method ? method : "");
  GXSetValListString(out, "arg", call.arg.c_str());
  GXSetValListInt(out, "status", static_cast<int32_t>(call.status));
  GXSetValListInt(out, "error", static_cast<int32_t>(call.error));
  for (const auto& [id, bytes] : call.Bytes())
    GXSetValListBLOB(out, ("slot" + std::to_string(id)).c_str(), bytes.data(), bytes.size());
}

// Reverse of WriteCall. Returns an empty pointer if target, key or method is missing or a slot is
// malformed; in the slot case *target has already been set.
GXPtr<Call> ReadCall(IGXValList* in, GXPtr<ObjectId>* target) {
  auto text = [&](const char* name, std::string* value) {
    const char* t = nullptr;
    if (GXGetValListString(in, name, &t) != GX_OK || !t) return false;
    *value = t;
    return true;
  };
  std::string targetText, key, method, arg;
  if (!text("target", &targetText) || !text("key", &key) || !text("method", &method)) return {};
  // The argument is optional: if it is missing, arg stays empty.
  text("arg", &arg);
  *target = GXPtr<ObjectId>::Adopt(
      new ObjectId(targetText, key, static_cast<unsigned long>(GXGetValListInt(in, "type"))));
  auto call = GXPtr<Call>::Adopt(new Call(target->get(), method));
  call->arg = arg;
  call->status = static_cast<unsigned long>(GXGetValListInt(in, "status"));
  call->error = static_cast<unsigned long>(GXGetValListInt(in, "error"));
  // The walk below has to start at the first key to see every slot.
  in->ResetPosition();
  for (char name[64] = {}; in->GetNextKey(name, sizeof name) == GX_OK;) {
    if (std::strncmp(name, "slot", 4) != 0) continue;
    char* end = nullptr;
    const unsigned long id = std::strtoul(name + 4, &end, 10);
    const uint8_t* bytes = nullptr;
    unsigned long length = 0;
    // The id must be digits to the end of the name: "slot12" gives 12, while "slot" and "slot7x"
    // make the whole call unreadable.
    if (name[4] == 0 || *end != 0 || GXGetValListBLOB(in, name, &bytes, &length) != GX_OK) return {};
    call->SetBytes(id, std::string(reinterpret_cast<const char*>(bytes), length));
  }
  return call;
}

}  // namespace beantest
