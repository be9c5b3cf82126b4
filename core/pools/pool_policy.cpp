// PoolHash: the default policy (PoolAlgo's work), on the pool's own lists.
//
// Reserve: a matching idle object of the requester's hint, the first made
// (for an empty hint, the most recently returned that matches); else a new
// object while there is room; else one taken from another use (the first,
// least recently returned on, that the evaluation lets go; above
// SteadyPoolSize the least recently returned in any case); else nothing,
// and the requester waits.
// Wake-up: the first waiter of the returned object's hint that it matches;
// else the first that may take it over; else the head of the queue.
// Shrink: dirty idle objects, idle objects beyond SteadyPoolSize returned 5
// seconds ago or more, and objects idle for longer than UnusedMaxLife,
// least recently returned first.
#include <cstring>

#include "pool_element.h"
#include "pool_hash.h"
#include "req_agent.h"

bool PoolHash::Dirty(IGXPoolObject* object) const {
  char dirty = 0;
  object->IsPoolObjectDirty(&dirty);
  return dirty != 0;
}

bool PoolHash::Matches(IGXObject* requestor, IGXPoolObject* object) const {
  char match = 0;
  if (m_evaluation->MatchObject(m_name, requestor, object, &match) != GX_OK) {
    Log(kPoolLogDebug, GXM_POOL_MATCH_FAILED);
    return false;
  }
  return match != 0;
}

bool PoolHash::MayTake(IGXObject* requestor, IGXPoolObject* object) const {
  char allowed = 0;
  if (m_evaluation->StealObject(m_name, requestor, object, &allowed) != GX_OK) {
    Log(kPoolLogDebug, GXM_POOL_STEAL_FAILED);
    return false;
  }
  return allowed != 0;
}

void PoolHash::Destroy(IGXPoolObject* object) const {
  if (m_evaluation->ReleaseObject(m_name, object, 0) != GX_OK) Log(kPoolLogDebug, GXM_POOL_RELEASE_FAILED);
}

HRESULT PoolHash::Select(const char* hint, IGXObject* requestor, GXPtr<IGXPoolObject>* out) {
  out->reset();
  if (m_ownPolicy) return DefaultReserve(hint, requestor, out);
  GXPtr<IGXPoolElement> element;
  HRESULT hr = m_algorithm->SelectForReserve(this, hint, requestor, element.put());
  if (hr == GXE_NOTAVAILABLE) return hr;
  if (element) {
    element->ElemGetPoolObject(out->put());
    if (!*out) return GXE_NOTAVAILABLE;
  }
  return GX_OK;
}

// The reserved element's object is made ready for the requester. A failed
// InitObject leaves the object dirty and its element idle, for the monitor
// to drop.
HRESULT PoolHash::Ready(PoolElement* element, GXPtr<IGXPoolObject> object, IGXObject* requestor,
                        GXPtr<IGXPoolObject>* out, GXPtr<IGXPoolElement>* elementOut) {
  if (m_evaluation->InitObject(m_name, requestor, object.get()) != GX_OK) {
    Log(kPoolLogAlways, GXM_POOL_INIT_FAILED);
    object->SetPoolObjectDirty();
    PoolSetReserved(element, 0);
    return GXE_NOTAVAILABLE;
  }
  *out = std::move(object);
  if (elementOut) *elementOut = GXPtr<IGXPoolElement>::Share(element);
  return GX_OK;
}

// A new object for the reserved element `fresh` (outside the pool lock).
HRESULT PoolHash::Fill(GXPtr<PoolElement> fresh, IGXObject* requestor, unsigned long madeMessage,
                       GXPtr<IGXPoolObject>* out, GXPtr<IGXPoolElement>* elementOut) {
  GXPtr<IGXPoolObject> object;
  if (m_evaluation->CreateObject(m_name, requestor, object.put()) != GX_OK || !object) {
    Log(kPoolLogDebug, GXM_POOL_CREATE_FAILED);
    PoolRemove(fresh.get());
    return GXE_NOTAVAILABLE;
  }
  Log(kPoolLogTrace, madeMessage);
  if (IGXPoolObject* old = fresh->Swap(GXPtr<IGXPoolObject>(object).detach())) old->Release();
  return Ready(fresh.get(), std::move(object), requestor, out, elementOut);
}

// The idle element to take from another use (the pool lock is held).
PoolElement* PoolHash::Victim(IGXObject* requestor) {
  for (PoolElement* e = m_freeHead; e; e = e->m_freeNext)
    if (IGXPoolObject* object = e->PeekObject(); object && MayTake(requestor, object)) return e;
  return Total() > SteadyPoolSize() ? m_freeHead : nullptr;
}

HRESULT PoolHash::DefaultReserve(const char* hint, IGXObject* requestor, GXPtr<IGXPoolObject>* out,
                                 GXPtr<IGXPoolElement>* element) {
  if (!Enabled()) return GXE_NOTAVAILABLE;
  m_poolLock.Lock();
  const bool byHint = *hint != '\0';
  PoolElement* start = m_freeTail;
  if (byHint) {
    auto* head = static_cast<HintHead*>(m_hints.lookup(hint));
    start = head ? head->first : nullptr;
  }
  for (PoolElement* e = start; e; e = byHint ? e->m_hintNext : e->m_freePrev) {
    if (byHint && e->RefCount() > 4) continue;  // someone else holds it
    IGXPoolObject* object = e->PeekObject();
    if (!object || Dirty(object) || !Matches(requestor, object)) continue;
    GXPtr<IGXPoolObject> held = GXPtr<IGXPoolObject>::Share(object);
    ReserveLocked(e);
    m_poolLock.Unlock();
    Log(kPoolLogTrace, GXM_POOL_RESERVED);
    return Ready(e, std::move(held), requestor, out, element);
  }

  if (Total() < MaxPoolSize()) {
    GXPtr<PoolElement> fresh = GXPtr<PoolElement>::Adopt(InsertLocked(hint, true));
    m_poolLock.Unlock();
    if (!fresh) return GXE_NOTAVAILABLE;
    return Fill(std::move(fresh), requestor, GXM_POOL_CREATED, out, element);
  }

  PoolElement* victim = Victim(requestor);
  if (!victim) {
    m_poolLock.Unlock();
    return GX_OK;  // the requester waits
  }
  GXPtr<PoolElement> old = GXPtr<PoolElement>::Share(victim);
  RemoveLocked(victim);
  GXPtr<PoolElement> fresh = GXPtr<PoolElement>::Adopt(InsertLocked(hint, true));
  m_poolLock.Unlock();
  if (GXPtr<IGXPoolObject> oldObject = GXPtr<IGXPoolObject>::Adopt(old->Swap(nullptr))) Destroy(oldObject.get());
  if (!fresh) return GXE_NOTAVAILABLE;
  return Fill(std::move(fresh), requestor, GXM_POOL_STOLEN, out, element);
}

GXPtr<IGXPoolAgent> PoolHash::DefaultWakeup(IGXPoolQueue* queue, const char* hint, IGXPoolObject* object) {
  auto requestorOf = [](IGXPoolAgent* agent) {
    GXPtr<IGXObject> requestor;
    agent->AgentGetVirtual(requestor.put());
    return requestor;
  };
  queue->QueReset();
  for (GXPtr<IGXPoolAgent> agent; queue->QueNext(agent.put()) == GX_OK && agent;) {
    char agentHint[GX_POOL_HINT_SIZE] = {};
    agent->AgentGetHint(agentHint, sizeof agentHint);
    if (std::strcmp(agentHint, hint) == 0 && Matches(requestorOf(agent.get()).get(), object)) return agent;
  }
  queue->QueReset();
  for (GXPtr<IGXPoolAgent> agent; queue->QueNext(agent.put()) == GX_OK && agent;)
    if (MayTake(requestorOf(agent.get()).get(), object)) return agent;
  queue->QueReset();
  GXPtr<IGXPoolAgent> head;
  queue->QueNext(head.put());
  return head;
}

// Least recently returned first; the pass stops at the first element kept
// (every element behind it was returned later).
void PoolHash::DefaultLower() {
  m_poolLock.Lock();
  while (PoolElement* e = m_freeHead) {
    const unsigned long total = Total(), steady = SteadyPoolSize(), maxLife = UnusedMaxLife();
    const long idle = Now() - e->TimeReturned();
    IGXPoolObject* object = e->PeekObject();
    const bool dirty = !object || Dirty(object);
    const bool withinLife = idle < 0 || static_cast<unsigned long>(idle) <= maxLife;
    if (!dirty && (total <= steady || idle < 5) && withinLife) break;
    Log(kPoolLogTrace, dirty ? GXM_POOL_IDLE_DIRTY : total > steady ? GXM_POOL_IDLE_SHRINK : GXM_POOL_IDLE_EXPIRED);
    GXPtr<PoolElement> gone = GXPtr<PoolElement>::Share(e);
    RemoveLocked(e);
    m_poolLock.Unlock();
    if (GXPtr<IGXPoolObject> old = GXPtr<IGXPoolObject>::Adopt(gone->Swap(nullptr))) Destroy(old.get());
    gone.reset();
    m_poolLock.Lock();
  }
  m_poolLock.Unlock();
}
