// The test bean container (bean_container.h).
#include "bean_container.h"

namespace beantest {

HRESULT MetaMgr::FindDeployment(const char* key, unsigned long, unsigned long, unsigned long,
                                IGXEBMetaDeployment** out) {
  *out = nullptr;
  const BeanRow* bean = key ? FindBean(*m_table, key) : nullptr;
  if (!bean) return GXE_NOTAVAILABLE;
  if (bean->type == GX_EB_ENTITY)
    *out = new Deployment<IGXEBMetaEntity>(m_table, bean);
  else
    *out = new Deployment<IGXEBMetaSession>(m_table, bean);
  return GX_OK;
}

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

HRESULT Call::GetServiceContext(unsigned long id, IGXObjectFactory* factory, IGXSerializable** out) {
  *out = nullptr;
  if (auto o = m_objects.find(id); o != m_objects.end()) {
    *out = GXPtr<IGXSerializable>(o->second).detach();
    return GX_OK;
  }
  auto b = m_bytes.find(id);
  if (b == m_bytes.end()) return GX_OK;
  if (!factory) return GXE_POINTER;
  GXPtr<IGXSerializable> object;
  if (HRESULT hr = factory->CreateInstance(nullptr, IID_IGXSerializable, object.put_void())) return hr;
  auto in = GXPtr<GXBufferInputStream>::Adopt(
      new GXBufferInputStream(b->second.data(), b->second.size()));
  if (HRESULT hr = object->Unserialize(in.get())) return hr;
  m_bytes.erase(b);
  m_objects[id] = object;
  *out = object.detach();
  return GX_OK;
}

HRESULT Call::SetServiceContext(unsigned long id, IGXSerializable* context) {
  m_bytes.erase(id);
  if (context)
    m_objects[id] = GXPtr<IGXSerializable>::Share(context);
  else
    m_objects.erase(id);
  return GX_OK;
}

HRESULT Call::Marshal() {
  for (auto& [id, object] : m_objects) {
    auto out = GXPtr<GXBufferOutputStream>::Adopt(new GXBufferOutputStream());
    if (HRESULT hr = object->Serialize(out.get())) return hr;
    m_bytes[id] = std::string(out->bytes.begin(), out->bytes.end());
  }
  m_objects.clear();
  return GX_OK;
}

void Call::CopySlots(const Call& from) {
  m_objects = from.m_objects;
  m_bytes = from.m_bytes;
}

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

Outcome InterceptorMgr::Invoke(IGXObjectId* target, const char* method, bool local, const Bean& bean) {
  Outcome outcome;
  const char isLocal = local ? 1 : 0;
  auto call = GXPtr<Call>::Adopt(new Call(target, method));
  auto clientClosure = GXPtr<Closure>::Adopt(new Closure());
  for (auto& c : m_clients) c->SendRequestPreMarshal(call.get(), isLocal, clientClosure.get());
  if (call->status == GX_EB_CALL_OK) {
    // The serving side gets its own call; a remote one only the bytes.
    if (!local && call->Marshal() != GX_OK) call->status = GX_EB_CALL_FAILED;
    for (auto& c : m_clients) c->SendRequestPostMarshal(call.get(), isLocal, clientClosure.get());
    auto served = GXPtr<Call>::Adopt(new Call(target, method));
    served->CopySlots(*call.get());
    if (onArrival) onArrival(served.get());
    auto serverClosure = GXPtr<Closure>::Adopt(new Closure());
    for (auto& s : m_servers) {
      const HRESULT hr = s->ReceiveRequest(served.get(), isLocal, serverClosure.get());
      if (outcome.receive == GX_OK) outcome.receive = hr;
    }
    if (served->status == GX_EB_CALL_OK) {
      outcome.ran = true;
      if (bean) bean(served.get());
    }
    for (auto& s : m_servers) s->SendReplyPreMarshal(served.get(), isLocal, serverClosure.get());
    if (!local && served->Marshal() != GX_OK) served->status = GX_EB_CALL_FAILED;
    for (auto& s : m_servers) s->SendReplyPostMarshal(served.get(), isLocal, serverClosure.get());
    // The reply: status, error and the reply's slots.
    call = GXPtr<Call>::Adopt(new Call(target, method));
    call->CopySlots(*served.get());
    call->status = served->status;
    call->error = served->error;
  }
  for (auto& c : m_clients) {
    const HRESULT hr = c->ReceiveReply(call.get(), isLocal, clientClosure.get());
    if (outcome.reply == GX_OK) outcome.reply = hr;
  }
  outcome.status = call->status;
  outcome.error = call->error;
  return outcome;
}

}  // namespace beantest
