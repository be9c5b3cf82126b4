// PoolElement: the place in a pool that holds one pooled object.
//
// An element is unreserved (idle: on the pool's list of idle elements in
// the order they were returned, and on its hint's list of idle elements in
// the order the elements were made) or reserved (lent out, or being filled;
// on neither list). The pool counts four references for every element it
// holds (two for each list the element belongs to while idle, kept while it
// is lent out), so an element nobody else holds has the count 4. The pool
// lock guards the links and flags; the object slot changes under the
// element's own mutex.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "gx/basic.h"
#include "gx/module_glue.h"
#include "gx/objpool.h"
#include "pool_internal.h"

struct HintHead;

class PoolElement final : public IGXPoolElement, public IMYPoolElement {
 public:
  PoolElement(std::string hint, uint64_t sequence, long timeReturned);

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  unsigned long AddRef() override { return m_ref.IncrRefCount(); }
  unsigned long Release() override;

  HRESULT ElemGetPoolObject(IGXPoolObject** out) override;
  HRESULT ElemSetPoolObject(IGXPoolObject* object, IGXPoolObject** old) override;
  HRESULT ElemGetTimeReturned(long* out) override;
  HRESULT ElemGetHint(char* buffer, unsigned long length) override;
  HRESULT GetImpl(PoolElement** out) override;

  const std::string& Hint() const { return m_hint; }
  unsigned long RefCount() const { return m_ref.RefCount(); }
  // The object, counted, or null.
  IGXPoolObject* Object();
  // The object without a reference, for the holder of the pool lock while
  // the element is idle in the pool (nothing replaces it then).
  IGXPoolObject* PeekObject() const { return m_object.load(std::memory_order_acquire); }
  // Attaches `object` (the caller's reference passes to the element, or
  // null) and gives back the one it replaces with its reference. The new
  // object is told this element, the old one that it has none.
  IGXPoolObject* Swap(IGXPoolObject* object);
  long TimeReturned() const { return m_timeReturned.load(std::memory_order_relaxed); }

 private:
  friend class PoolHash;
  ~PoolElement();

  GXBasic m_ref;
  GXDllLock m_lock;
  const std::string m_hint;
  const uint64_t m_sequence;  // the order elements were made in

  std::mutex m_objectMutex;  // serialises Swap
  std::atomic<IGXPoolObject*> m_object{nullptr};
  std::atomic<long> m_timeReturned;

  // Written under the pool lock; a return reads them under the pool's set
  // mutex alone (and marks the element as coming back).
  std::atomic<bool> m_reserved{false};
  std::atomic<bool> m_returning{false};  // a return of its object is under way
  // Guarded by the pool lock.
  HintHead* m_head = nullptr;
  PoolElement* m_hintNext = nullptr;  // idle elements of the hint
  PoolElement* m_hintPrev = nullptr;
  PoolElement* m_freeNext = nullptr;  // idle elements of the pool
  PoolElement* m_freePrev = nullptr;
};
