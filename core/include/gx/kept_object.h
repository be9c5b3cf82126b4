// GXKeptObject<I>: a service looked up by name once and kept, for code that
// asks the context for the same name on every request (the request steps).
//
// The kept answer (the object, or that the name is absent) holds while
// GXContextGeneration() stays where it was when the name was looked up, and
// only for the context it was looked up in: a name registered again,
// replaced or removed moves the number, and the next Get looks again. A
// context that does not answer IID_IGXContextGeneration is asked every time.
//
// Get is safe from any thread. Answers that were replaced stay allocated
// (and their objects counted) until the holder ends, since a reader may
// still be using one; after kMostReplaced of them the holder stops keeping
// and asks the context every time, so that a name registered again and
// again cannot make it grow without bound.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "gx/context.h"
#include "gx/context_functions.h"
#include "gx/iids.h"
#include "gx/ptr.h"
#include "gx/word_lock.h"

template <class I>
class GXKeptObject {
 public:
  static constexpr size_t kMostReplaced = 32;

  // `name` must outlive the holder (a literal).
  GXKeptObject(const char* name, const GUID& iid) : m_name(name), m_iid(iid) {}
  GXKeptObject(const GXKeptObject&) = delete;
  GXKeptObject& operator=(const GXKeptObject&) = delete;
  ~GXKeptObject() { delete m_current.load(std::memory_order_acquire); }

  // The object registered under the name in `context`, as an I, counted;
  // empty when there is none, it does not answer I, or `context` is null.
  GXPtr<I> Get(IGXContext* context) {
    // Read before the kept answer: a change after this read makes the
    // answer kept below stale, never the other way round.
    const uint64_t generation = GXContextGeneration();
    const Kept* kept = m_current.load(std::memory_order_acquire);
    if (kept && kept->context == context && kept->generation == generation) return kept->object;
    return LookUp(context, generation);
  }

 private:
  struct Kept {
    IGXContext* context;  // compared only: a new context moves the number
    uint64_t generation;
    GXPtr<I> object;
  };

  GXPtr<I> LookUp(IGXContext* context, uint64_t generation) {
    GXPtr<I> object;
    if (!context) return object;
    if (GXContextGetObject(context, m_name, m_iid, object.put_void()) != GX_OK) object.reset();
    GXPtr<IGXObject> marker;
    if (context->QueryInterface(IID_IGXContextGeneration, marker.put_void()) != GX_OK || !marker) return object;
    std::lock_guard hold(m_mutex);
    if (m_replaced.size() >= kMostReplaced) return object;
    // A slower thread's older answer does not replace a newer one.
    if (const Kept* now = m_current.load(std::memory_order_relaxed); now && now->generation > generation) return object;
    try {
      m_replaced.reserve(m_replaced.size() + 1);  // so that the push below cannot fail
      auto fresh = std::make_unique<Kept>(Kept{context, generation, object});
      if (Kept* old = m_current.exchange(fresh.release(), std::memory_order_acq_rel)) m_replaced.emplace_back(old);
    } catch (const std::bad_alloc&) {
      // Nothing kept: the next Get asks again.
    }
    return object;
  }

  const char* m_name;
  const GUID m_iid;
  std::atomic<Kept*> m_current{nullptr};
  GXWordLock m_mutex;  // the replaced answers
  std::vector<std::unique_ptr<Kept>> m_replaced;
};
