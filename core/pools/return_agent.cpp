// PoolHash::ReturnObject, done by the stateless return agent: the object is
// cleaned up and either destroyed (dirty) or put back as the most recently
// returned, and a waiting requester is woken to compete for it.
#include <string>

#include "gx/object.h"
#include "pool_element.h"
#include "pool_hash.h"
#include "req_agent.h"

namespace {

// The pool's own agent behind an IGXPoolAgent an algorithm chose, counted.
GXPtr<ReqAgent> AgentBehind(IGXPoolAgent* agent) {
  GXPtr<ReqAgent> impl;
  GXPtr<IMYReqAgent> face;
  if (agent && agent->QueryInterface(IID_IMYReqAgent, face.put_void()) == GX_OK && face)
    face->GetImpl(impl.put());
  return impl;
}

class ReturnAgent {
 public:
  explicit ReturnAgent(PoolHash& pool) : m_pool(pool) {}

  HRESULT Return(IGXPoolObject* object) {
    GXPtr<PoolElement> element = GXPtr<PoolElement>::Adopt(m_pool.ClaimReturn(object));
    if (!element) {
      // Never taken for an element: it is not one of ours, or not lent out.
      m_pool.Log(kPoolLogAlways, GXM_POOL_FOREIGN_RETURN);
      return GXE_NOTAVAILABLE;
    }
    IGXObjectEvaluation* evaluation = m_pool.Evaluation();
    if (evaluation->UninitObject(m_pool.Name(), object) != GX_OK)
      m_pool.Log(kPoolLogDebug, GXM_POOL_UNINIT_FAILED);
    char dirty = 0;
    object->IsPoolObjectDirty(&dirty);
    if (dirty)
      Destroy(element.get());
    else
      PutBack(std::move(element), object);
    return GX_OK;
  }

 private:
  // The element goes, which makes room: the first waiter tries again.
  void Destroy(PoolElement* element) {
    m_pool.Log(kPoolLogTrace, GXM_POOL_RETURNED_DIRTY);
    if (IGXPoolObject* old = element->Swap(nullptr)) {
      if (m_pool.Evaluation()->ReleaseObject(m_pool.Name(), old, 0) != GX_OK)
        m_pool.Log(kPoolLogDebug, GXM_POOL_RELEASE_FAILED);
      old->Release();
    }
    m_pool.PoolRemove(element);
    RequestQ& queue = m_pool.Queue();
    queue.QueLockQ();
    GXPtr<ReqAgent> first = GXPtr<ReqAgent>::Adopt(queue.Head());
    queue.QueUnlockQ();
    if (first) first->Wake(GX_POOL_WAKE_RETURN);
  }

  // The element is let go before anyone is woken: a requester's walk of a
  // hint passes over elements that others still hold.
  void PutBack(GXPtr<PoolElement> element, IGXPoolObject* object) {
    m_pool.Log(kPoolLogTrace, GXM_POOL_RETURNED);
    m_pool.Unreserve(element.get());
    RequestQ& queue = m_pool.Queue();
    if (queue.Count() == 0) return;  // a requester that queues later looks again itself
    const std::string hint = element->Hint();
    element.reset();
    GXPtr<IGXPoolAgent> chosen;
    queue.QueLockQ();
    if (m_pool.OwnPolicy())
      chosen = m_pool.DefaultWakeup(&queue, hint.c_str(), object);
    else
      m_pool.Algorithm()->SelectForWakeup(&m_pool, &queue, hint.c_str(), object, chosen.put());
    queue.QueUnlockQ();
    if (GXPtr<ReqAgent> agent = AgentBehind(chosen.get())) agent->Wake(GX_POOL_WAKE_RETURN);
  }

  PoolHash& m_pool;
};

}  // namespace

HRESULT PoolHash::ReturnObject(IGXPoolObject* object) { return ReturnAgent(*this).Return(object); }
