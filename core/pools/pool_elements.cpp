// PoolHash: the element bookkeeping (the idle elements in the order they
// were returned, each hint's idle elements in the order they were made, the
// counts) and the cursor over them.
//
// Every change is made by the holder of the pool lock, so the cursor (the
// holder's alone) is moved on whenever the element it would give next
// leaves the list it follows.
#include <new>

#include "pool_element.h"
#include "pool_hash.h"

namespace {

constexpr uint64_t kReservedUnit = uint64_t{1} << 32;

}  // namespace

void PoolHash::AddCounts(long reserved, long unreserved) {
  const int64_t delta = static_cast<int64_t>(reserved) * static_cast<int64_t>(kReservedUnit) + unreserved;
  m_counts.fetch_add(static_cast<uint64_t>(delta), std::memory_order_acq_rel);
}

void PoolHash::Counts(unsigned long* reserved, unsigned long* unreserved) const {
  const uint64_t counts = m_counts.load(std::memory_order_acquire);
  *reserved = static_cast<unsigned long>(counts >> 32);
  *unreserved = static_cast<unsigned long>(counts & 0xFFFFFFFFu);
}

unsigned long PoolHash::Total() const {
  unsigned long reserved, unreserved;
  Counts(&reserved, &unreserved);
  return reserved + unreserved;
}

PoolElement* PoolHash::ElementOf(IGXPoolElement* element) const {
  // Only a pointer this pool keeps is taken for one of its elements.
  if (!element || !m_elements.count(element)) return nullptr;
  return static_cast<PoolElement*>(element);
}

void PoolHash::LinkIdle(PoolElement* e) {
  e->m_freePrev = m_freeTail;
  e->m_freeNext = nullptr;
  (m_freeTail ? m_freeTail->m_freeNext : m_freeHead) = e;
  m_freeTail = e;
  // The hint's idle elements stay in the order they were made: an element
  // goes in after the last one made before it.
  HintHead* head = e->m_head;
  PoolElement* before = head->last;
  while (before && before->m_sequence > e->m_sequence) before = before->m_hintPrev;
  e->m_hintPrev = before;
  e->m_hintNext = before ? before->m_hintNext : head->first;
  (e->m_hintNext ? e->m_hintNext->m_hintPrev : head->last) = e;
  (before ? before->m_hintNext : head->first) = e;
}

void PoolHash::UnlinkIdle(PoolElement* e) {
  if (m_cursorNext == e) {
    m_cursorNext = m_cursorMode == Cursor::Hint  ? e->m_hintNext
                   : m_cursorMode == Cursor::LRU ? e->m_freeNext
                                                 : e->m_freePrev;
  }
  (e->m_freePrev ? e->m_freePrev->m_freeNext : m_freeHead) = e->m_freeNext;
  (e->m_freeNext ? e->m_freeNext->m_freePrev : m_freeTail) = e->m_freePrev;
  e->m_freeNext = e->m_freePrev = nullptr;
  HintHead* head = e->m_head;
  (e->m_hintPrev ? e->m_hintPrev->m_hintNext : head->first) = e->m_hintNext;
  (e->m_hintNext ? e->m_hintNext->m_hintPrev : head->last) = e->m_hintPrev;
  e->m_hintNext = e->m_hintPrev = nullptr;
}

PoolElement* PoolHash::InsertLocked(const char* hint, bool reserved) {
  PoolElement* e = nullptr;
  bool madeHead = false;
  try {
    e = new PoolElement(hint, m_nextSequence++, Now());
    auto* head = static_cast<HintHead*>(m_hints.lookup(hint));
    if (!head) {
      head = new HintHead(hint);
      m_hints.insert(head);
      madeHead = true;
    }
    {
      std::lock_guard<std::mutex> set(m_setMutex);
      m_elements.insert(static_cast<IGXPoolElement*>(e));
    }
    e->m_head = head;
  } catch (const std::bad_alloc&) {
    if (madeHead) delete m_hints.remove(hint);
    if (e) e->Release();
    return nullptr;
  }
  ++e->m_head->elements;
  for (int i = 0; i < 4; ++i) e->AddRef();  // the two lists' references
  if (reserved) {
    e->m_reserved.store(true, std::memory_order_release);
    AddCounts(1, 0);
  } else {
    LinkIdle(e);
    AddCounts(0, 1);
  }
  return e;  // with the creation reference
}

void PoolHash::RemoveLocked(PoolElement* e) {
  if (e->m_reserved.load(std::memory_order_relaxed))
    AddCounts(-1, 0);
  else {
    UnlinkIdle(e);
    AddCounts(0, -1);
  }
  // A hint without elements goes, so that hints that come and go (one per
  // user, say) do not pile up.
  if (--e->m_head->elements == 0) delete m_hints.remove(e->Hint().c_str());
  e->m_head = nullptr;
  {
    std::lock_guard<std::mutex> set(m_setMutex);
    m_elements.erase(static_cast<IGXPoolElement*>(e));
    e->m_reserved.store(false, std::memory_order_release);
    e->m_returning.store(false, std::memory_order_release);
  }
  for (int i = 0; i < 4; ++i) e->Release();  // the caller still holds its own
}

void PoolHash::ReserveLocked(PoolElement* e) {
  if (e->m_reserved.load(std::memory_order_relaxed)) return;
  UnlinkIdle(e);
  e->m_reserved.store(true, std::memory_order_release);
  AddCounts(1, -1);
}

void PoolHash::UnreserveLocked(PoolElement* e, long now) {
  if (!e->m_reserved.load(std::memory_order_relaxed)) return;
  e->m_timeReturned.store(now, std::memory_order_relaxed);
  LinkIdle(e);
  e->m_returning.store(false, std::memory_order_relaxed);
  e->m_reserved.store(false, std::memory_order_release);
  AddCounts(-1, 1);
}

void PoolHash::Unreserve(PoolElement* e) {
  const long now = Now();
  ResourceHold pool(m_poolLock);
  UnreserveLocked(e, now);
}

HRESULT PoolHash::PoolInsert(IGXPoolObject* object, const char* hint, IGXPoolElement** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  ResourceHold pool(m_poolLock);
  PoolElement* e = InsertLocked(hint ? hint : "", false);
  if (!e) return GXE_OUTOFMEMORY;
  if (object) {
    object->AddRef();
    e->Swap(object);
  }
  *out = e;
  return GX_OK;
}

HRESULT PoolHash::PoolRemove(IGXPoolElement* element) {
  GXPtr<PoolElement> keep;  // let go after the lock
  ResourceHold pool(m_poolLock);
  PoolElement* e = ElementOf(element);
  if (!e) return GX_OK;
  keep = GXPtr<PoolElement>::Share(e);
  RemoveLocked(e);
  return GX_OK;
}

HRESULT PoolHash::PoolSetReserved(IGXPoolElement* element, char reserved) {
  const long now = Now();
  ResourceHold pool(m_poolLock);
  if (PoolElement* e = ElementOf(element)) {
    if (reserved)
      ReserveLocked(e);
    else
      UnreserveLocked(e, now);
  }
  return GX_OK;
}

PoolElement* PoolHash::ClaimReturn(IGXPoolObject* object) {
  if (!object) return nullptr;
  void* raw = nullptr;
  if (object->GetPoolElement(&raw) != GX_OK || !raw) return nullptr;
  std::lock_guard<std::mutex> set(m_setMutex);
  PoolElement* e = ElementOf(static_cast<IGXPoolElement*>(raw));
  // An element of this pool, lent out, not already coming back, and holding
  // this very object (another could name an element of ours).
  if (!e || !e->m_reserved.load(std::memory_order_acquire) || e->PeekObject() != object) return nullptr;
  bool expected = false;
  if (!e->m_returning.compare_exchange_strong(expected, true, std::memory_order_acq_rel)) return nullptr;
  e->AddRef();
  return e;
}

// The reset takes the lock itself: a caller that does not hold it lets it go
// again at once, which ends the holding the cursor belongs to, and the walk
// gives nothing.
void PoolHash::ResetCursor(Cursor mode, const char* hint) {
  ResourceHold pool(m_poolLock);
  m_cursorMode = mode;
  if (mode == Cursor::Hint) {
    auto* head = static_cast<HintHead*>(m_hints.lookup(hint ? hint : ""));
    m_cursorNext = head ? head->first : nullptr;
  } else {
    m_cursorNext = mode == Cursor::LRU ? m_freeHead : m_freeTail;
  }
  m_cursorChanges = m_poolLock.Changes();
}

HRESULT PoolHash::PoolReset(const char* hint) {
  ResetCursor(Cursor::Hint, hint);
  return GX_OK;
}

HRESULT PoolHash::PoolResetLRU() {
  ResetCursor(Cursor::LRU, nullptr);
  return GX_OK;
}

HRESULT PoolHash::PoolResetMRU() {
  ResetCursor(Cursor::MRU, nullptr);
  return GX_OK;
}

// The hint's list passes over elements someone else holds (more than the
// lists' four references); the pool's idle list skips nothing.
HRESULT PoolHash::PoolNext(IGXPoolElement** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  if (!m_poolLock.HeldByCaller() || m_poolLock.Changes() != m_cursorChanges) return GX_OK;
  while (PoolElement* e = m_cursorNext) {
    m_cursorNext = m_cursorMode == Cursor::Hint  ? e->m_hintNext
                   : m_cursorMode == Cursor::LRU ? e->m_freeNext
                                                 : e->m_freePrev;
    if (m_cursorMode == Cursor::Hint && e->RefCount() > 4) continue;
    e->AddRef();
    *out = e;
    return GX_OK;
  }
  return GX_OK;
}

size_t PoolHash::HintCount() const {
  ResourceHold pool(m_poolLock);
  return m_hints.count();
}
