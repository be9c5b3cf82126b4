// GXOrder: the base completion object.
#include "gx/order.h"

#include <utility>

#include "gx/iids.h"
#include "gx/object.h"
#include "gx/results.h"

GXOrder::GXOrder(IGXContext* context) : m_context(context) {}

GXOrder::~GXOrder() {
  // Clients of an order that never completed are let go untold.
  for (Client& c : m_clients) c.notify->Release();
}

HRESULT GXOrder::QueryInterface(const GUID& iid, void** out) {
  return GXQueryTable(iid, out,
                      {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXOrder, this}});
}

unsigned long GXOrder::AddRef() { return m_ref.IncrRefCount(); }

unsigned long GXOrder::Release() {
  unsigned long n = m_ref.DecrRefCount();
  if (n == 0) Delete();
  return n;
}

void GXOrder::Delete() { delete this; }

HRESULT GXOrder::GetState(unsigned long* state, unsigned long* status) {
  if (!state) return GXE_POINTER;
  std::lock_guard lock(m_mutex);
  *state = m_done ? GXORDER_DONE : GXORDER_PENDING;
  if (status) *status = m_status;
  return GX_OK;
}

HRESULT GXOrder::AddClient(IGXNotify* client, unsigned long value) {
  if (!client) return GXE_POINTER;
  unsigned long status = 0;
  {
    std::lock_guard lock(m_mutex);
    if (!m_done) {
      client->AddRef();
      m_clients.push_back({client, value});
      return GX_OK;
    }
    status = m_status;
  }
  // Completed already: told at once, so a late client never waits for nothing.
  client->OnNotify(this, GXORDER_NOTIFY_DONE, status, 0, value);
  return GX_OK;
}

HRESULT GXOrder::Cancel() {
  HRESULT hr = Done(GXE_NOTAVAILABLE);
  return hr == GX_OK ? GX_OK : GXE_NOTAVAILABLE;
}

HRESULT GXOrder::Done(unsigned long status) {
  {
    std::lock_guard lock(m_mutex);
    if (m_done) return GXE_NOTAVAILABLE;
    m_done = true;
    m_status = status;
  }
  // Keeps the order alive while its clients run, even when one of them drops
  // the last other reference.
  AddRef();
  HRESULT hr = Notify(status);
  Release();
  return hr;
}

HRESULT GXOrder::Notify(unsigned long status) {
  std::vector<Client> clients;
  {
    std::lock_guard lock(m_mutex);
    clients.swap(m_clients);
  }
  // Outside the mutex: a client may read the state or add another client.
  for (Client& c : clients) {
    c.notify->OnNotify(this, GXORDER_NOTIFY_DONE, status, 0, c.value);
    c.notify->Release();
  }
  return GX_OK;
}
