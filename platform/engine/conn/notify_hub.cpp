/*
 * Keeps the registered clients under a mutex and calls them with the mutex released.
 */
#include "notify_hub.h"

#include "gx/results.h"

namespace gx::conn {

HRESULT NotifyHub::Add(IGXNotify* client, unsigned long value, unsigned long* cookie) {
  if (!client || !cookie) return GXE_POINTER;
  std::lock_guard<std::mutex> hold(m_mutex);
  *cookie = m_nextCookie++;
  m_clients.push_back({GXPtr<IGXNotify>::Share(client), value, *cookie});
  return GX_OK;
}

HRESULT NotifyHub::Remove(unsigned long cookie) {
  // Must stay declared before the lock: locals are destroyed in reverse order, so the mutex is
  // free when the client's reference goes.
  GXPtr<IGXNotify> gone;  // released outside the mutex
  std::lock_guard<std::mutex> hold(m_mutex);
  for (auto it = m_clients.begin(); it != m_clients.end(); ++it) {
    if (it->cookie != cookie) continue;
    gone = std::move(it->client);
    m_clients.erase(it);
    break;
  }
  return GX_OK;
}

void NotifyHub::Notify(IGXObject* source, unsigned long kind, IGXObject* object, bool handOver) {
  std::vector<Client> snapshot;
  {
    std::lock_guard<std::mutex> hold(m_mutex);
    snapshot = m_clients;
  }
  // A client removed after the copy was made still gets this notice; the copy's reference keeps it
  // alive for the call.
  for (const Client& c : snapshot) {
    if (handOver) object->AddRef();
    c.client->OnNotify(source, kind, reinterpret_cast<unsigned long>(object), 0, c.value);
  }
}

}  // namespace gx::conn
