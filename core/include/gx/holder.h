// Service slots and client holders: how an object keeps the services that the
// context hands it.
//
// An owner keeps each service in a GXServiceSlot, all guarded by one mutex of
// its own, and answers the service's client interface through a GXHolder face:
//
//   class GXReqMgr : public IGXRequestMgr {
//     ...
//     HRESULT SetEventLog(IGXObject* o) { return m_eventLog.Set(o); }
//     HRESULT GetEventLog(IGXObject** out) { return m_eventLog.GetObject(out); }
//
//     mutex_t m_serviceMutex;
//     GXServiceSlot<IGXEventLog> m_eventLog{IID_IGXEventLog, m_serviceMutex};
//     GXHolder<GXReqMgr, IGXEventLogClient, &GXReqMgr::SetEventLog, &GXReqMgr::GetEventLog> m_ec{this};
//   };
//
// and its QueryInterface answers IID_IGXEventLogClient with &m_ec. A setter
// may do more than store (create something the first time a service comes).
#pragma once

#include "gx/object.h"
#include "gx/ptr.h"
#include "gx/results.h"
#include "gx/sync.h"
#include "gx/unknown.h"

// One counted service pointer of an owner. Set and Get take the owner's mutex
// (through GXSYNC_SET and gxmutex_lock), and every reader gets its own
// reference, so a service can be replaced while others still use the old one.
// A slot being destroyed releases its service without the mutex: its owner is
// going, nothing else reaches the slot any more, and the owner may already
// have destroyed the mutex in its destructor's body.
template <class Service>
class GXServiceSlot {
 public:
  GXServiceSlot(const GUID& serviceIid, mutex_t& mutex) : m_iid(serviceIid), m_mutex(mutex) {}
  GXServiceSlot(const GXServiceSlot&) = delete;
  GXServiceSlot& operator=(const GXServiceSlot&) = delete;
  ~GXServiceSlot() {
    IGXObject* old = static_cast<IGXObject*>(m_object);
    m_object = nullptr;
    if (old) old->Release();
  }

  // Given an object: asks it for the service interface; on failure returns
  // that result and keeps the current service; on success swaps it in and
  // releases the one it replaced. Given null: clears the slot.
  HRESULT Set(IGXObject* object) {
    if (!object) {
      Store(nullptr);
      return GX_OK;
    }
    void* service = nullptr;
    HRESULT hr = object->QueryInterface(m_iid, &service);
    if (hr != GX_OK) return hr;
    if (!service) return GXE_NOINTERFACE;
    Store(static_cast<Service*>(service));
    return GX_OK;
  }

  // The current service with one reference of the caller's, or empty.
  GXPtr<Service> Get() const {
    GXMutexGuard lock(m_mutex);
    return GXPtr<Service>::Share(static_cast<Service*>(static_cast<IGXObject*>(m_object)));
  }

  // The holder's GetObject: *out is the service with one more reference, or
  // null when the slot is empty; 0.
  HRESULT GetObject(IGXObject** out) const {
    if (!out) return GXE_POINTER;
    *out = Get().detach();
    return GX_OK;
  }

 private:
  // Takes over `service`'s reference; the replaced pointer is released after
  // the mutex is given back, so its destructor never runs under the lock.
  void Store(Service* service) {
    IGXObject* old = GXSYNC_SET(&m_object, service, &m_mutex);
    if (old) old->Release();
  }

  const GUID m_iid;
  mutex_t& m_mutex;
  void* m_object = nullptr;  // an IGXObject* of the Service, as GXSYNC_SET stores it
};

// A client face: no count of its own, a plain pointer to its owner, to which
// it forwards QueryInterface, AddRef and Release. SetObject goes to the
// owner's setter, GetObject to its getter. After Detach (the owner is going)
// every operation answers the not-available code of the set, AddRef and
// Release answer 0.
template <class Owner, class Client, HRESULT (Owner::*Setter)(IGXObject*),
          HRESULT (Owner::*Getter)(IGXObject**), const GXCodeSet& Codes = GX_PLAIN_CODES>
class GXHolder final : public Client {
 public:
  explicit GXHolder(Owner* owner) : m_owner(owner) {}
  GXHolder(const GXHolder&) = delete;
  GXHolder& operator=(const GXHolder&) = delete;
  ~GXHolder() = default;

  void Detach() { m_owner = nullptr; }

  HRESULT QueryInterface(const GUID& iid, void** out) override {
    if (!m_owner) {
      if (out) *out = nullptr;
      return Codes.notAvailable;
    }
    return m_owner->QueryInterface(iid, out);
  }
  unsigned long AddRef() override { return m_owner ? m_owner->AddRef() : 0; }
  unsigned long Release() override { return m_owner ? m_owner->Release() : 0; }

  HRESULT SetObject(IGXObject* service) override {
    if (!m_owner) return Codes.notAvailable;
    return (m_owner->*Setter)(service);
  }
  HRESULT GetObject(IGXObject** out) override {
    if (!out) return Codes.nullPointer;
    *out = nullptr;
    if (!m_owner) return Codes.notAvailable;
    return (m_owner->*Getter)(out);
  }

 private:
  Owner* m_owner;
};
