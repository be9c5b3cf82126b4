// PoolElement: its object slot and what it tells of itself.
#include "pool_element.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "gx/object.h"

PoolElement::PoolElement(std::string hint, uint64_t sequence, long timeReturned)
    : m_hint(std::move(hint)), m_sequence(sequence), m_timeReturned(timeReturned) {}

PoolElement::~PoolElement() {
  // Swap tells the object that it has no element before the element's reference is dropped, so it
  // keeps no pointer to freed memory.
  if (IGXPoolObject* object = Swap(nullptr)) object->Release();
}

HRESULT PoolElement::QueryInterface(const GUID& iid, void** out) {
  return GXQueryTable(iid, out,
                      {{&IID_IUnknown, static_cast<IGXPoolElement*>(this)},
                       {&IID_IGXObject, static_cast<IGXPoolElement*>(this)},
                       {&IID_IGXPoolElement, static_cast<IGXPoolElement*>(this)},
                       {&IID_IMYPoolElement, static_cast<IMYPoolElement*>(this)}},
                      kPoolCodes);
}

unsigned long PoolElement::Release() {
  unsigned long n = m_ref.DecrRefCount();
  if (n == 0) delete this;
  return n;
}

IGXPoolObject* PoolElement::Object() {
  // Load and AddRef happen under one lock; otherwise a Swap in between could let the object's last
  // reference go before it is counted here.
  std::lock_guard<std::mutex> hold(m_objectMutex);
  IGXPoolObject* object = m_object.load(std::memory_order_acquire);
  if (object) object->AddRef();
  return object;
}

IGXPoolObject* PoolElement::Swap(IGXPoolObject* object) {
  IGXPoolObject* old;
  {
    std::lock_guard<std::mutex> hold(m_objectMutex);
    old = m_object.exchange(object, std::memory_order_acq_rel);
  }
  // The objects are called after the mutex is released, so one that calls back into Object() does
  // not deadlock.
  if (object) object->SetPoolElement(static_cast<IGXPoolElement*>(this));
  if (old) old->SetPoolElement(nullptr);
  return old;
}

HRESULT PoolElement::ElemGetPoolObject(IGXPoolObject** out) {
  if (!out) return GXE_POINTER;
  *out = Object();
  return GX_OK;
}

HRESULT PoolElement::ElemSetPoolObject(IGXPoolObject* object, IGXPoolObject** old) {
  // Swap takes over a reference, so the caller's own is left untouched by adding one first. The
  // replaced object's reference goes to `old`, or is released here when the caller passes none.
  if (object) object->AddRef();
  IGXPoolObject* previous = Swap(object);
  if (old)
    *old = previous;
  else if (previous)
    previous->Release();
  return GX_OK;
}

HRESULT PoolElement::ElemGetTimeReturned(long* out) {
  if (!out) return GXE_POINTER;
  *out = TimeReturned();
  return GX_OK;
}

HRESULT PoolElement::ElemGetHint(char* buffer, unsigned long length) {
  if (!buffer || length == 0) return GXE_POINTER;
  // A long hint is cut, not refused: "tenant" with length 4 gives "ten" and GX_OK.
  const size_t n = std::min<size_t>(m_hint.size(), length - 1);
  std::memcpy(buffer, m_hint.data(), n);
  buffer[n] = '\0';
  return GX_OK;
}

HRESULT PoolElement::GetImpl(PoolElement** out) {
  if (!out) return GXE_POINTER;
  // The caller receives a counted reference and has to release it.
  AddRef();
  *out = this;
  return GX_OK;
}
