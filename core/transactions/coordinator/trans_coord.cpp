/*
 * Runs a transaction as a one-way state machine kept in the atomic m_state: Begin moves created to
 * begun, and Commit or Rollback moves begun on towards an end state. RegisterResource belongs in
 * between, since it takes a resource just while the state is begun. Whichever of Commit and
 * Rollback wins the exchange in Leave takes the resource out with TakeResource and finishes it,
 * with m_mutex free during those calls. The module's counters are told of creation, outcome and
 * destruction.
 */
#include "trans_coord.h"

#include "trans_module.h"

GXTransCoord::GXTransCoord(GXTransModule* module, unsigned long number)
    : m_number(number), m_module(GXPtr<GXTransModule>::Share(module)) {
  m_module->Created();
}

GXTransCoord::~GXTransCoord() {
  m_elc.Detach();
  m_module->Gone();
}

HRESULT GXTransCoord::QueryInterface(const GUID& iid, void** out) {
  // The Trans face forwards its queries here, so IUnknown yields the same pointer from either
  // face, as COM identity requires.
  return GXQueryTable(iid, out,
                      {{&IID_IUnknown, static_cast<IGXTransCoord*>(this)},
                       {&IID_IGXObject, static_cast<IGXTransCoord*>(this)},
                       {&IID_IGXTransCoord, static_cast<IGXTransCoord*>(this)},
                       {&IID_IGXTrans, &m_trans},
                       {&IID_IGXEventLogClient, &m_elc}});
}

unsigned long GXTransCoord::Release() {
  const unsigned long n = m_ref.DecrRefCount();
  if (n == 0) delete this;
  return n;
}

HRESULT GXTransCoord::GetStat(unsigned long which, unsigned long* state) {
  if (!state) return GXE_POINTER;
  *state = 0;
  // After this refusal *state is 0, which is also GX_TRANS_COMMITTING, so the caller has to test
  // the result first.
  if (which != 0 && which != 0xFFFFFFFFul) return GXE_NOTAVAILABLE;
  *state = m_state.load();
  return GX_OK;
}

HRESULT GXTransCoord::Compare(IGXTransCoord* other, unsigned long* same) {
  if (!same || !other) return GXE_POINTER;
  *same = other == static_cast<IGXTransCoord*>(this) ? 1 : 0;
  return GX_OK;
}

HRESULT GXTransCoord::ID(unsigned long* id) {
  if (!id) return GXE_POINTER;
  *id = m_number;
  return GX_OK;
}

// CreateTrans refuses nested transactions, so a transaction is its own top.
HRESULT GXTransCoord::IDTop(unsigned long* id) { return ID(id); }

HRESULT GXTransCoord::RegisterResource(IGXObject* resource, IGXObject** out) {
  if (!out || !resource) return GXE_POINTER;
  *out = nullptr;
  GXMutexGuard hold(m_mutex);
  // Leave changes the state before TakeResource locks m_mutex. A resource stored here is therefore
  // found by the ending call, or the state is no longer begun and the registration is refused;
  // none is left behind.
  if (m_state.load() != GX_TRANS_BEGUN || m_resource) return GXE_NOTAVAILABLE;
  m_resource = GXPtr<IGXObject>::Share(resource);
  return GX_OK;
}

HRESULT GXTransCoord::Begin() {
  unsigned long created = GX_TRANS_CREATED;
  return m_state.compare_exchange_strong(created, GX_TRANS_BEGUN) ? GX_OK : GXE_NOTAVAILABLE;
}

bool GXTransCoord::Leave(unsigned long next) {
  unsigned long begun = GX_TRANS_BEGUN;
  return m_state.compare_exchange_strong(begun, next);
}

GXPtr<IGXObject> GXTransCoord::TakeResource() {
  GXMutexGuard hold(m_mutex);
  return std::move(m_resource);
}

// The resource votes 0 (commit), 2 (read-only: nothing to complete) or
// anything else (roll back; a failed Prepare counts as that). A transaction
// that ends rolled back, or whose resource fails to commit, answers
// GXE_NOTAVAILABLE and is not counted as committed.
HRESULT GXTransCoord::Commit(unsigned long, IGXObject** out) {
  if (out) *out = nullptr;
  if (!Leave(GX_TRANS_COMMITTING)) return GXE_NOTAVAILABLE;
  GXPtr<IGXObject> resource = TakeResource();
  GXPtr<IGXTransResource> face;
  if (resource) resource->QueryInterface(IID_IGXTransResource, face.put_void());
  HRESULT result = GX_OK;
  if (face) {
    unsigned long vote = 1;
    // A failed Prepare may still have written a vote, so 1 replaces it; 1 is neither commit nor
    // read-only and leads to Rollback.
    if (face->Prepare(&vote) != GX_OK) vote = 1;
    // Plain stores are enough from here on: neither Begin nor Leave accepts a committing or
    // prepared state, so no other call can move it.
    m_state = GX_TRANS_PREPARED;
    if (vote == GX_TRANS_VOTE_COMMIT) {
      if (face->Commit() != GX_OK) result = GXE_NOTAVAILABLE;
    } else if (vote != GX_TRANS_VOTE_READONLY) {
      face->Rollback();
      result = GXE_NOTAVAILABLE;
    }
  }
  m_state = result == GX_OK ? GX_TRANS_COMMITTED : GX_TRANS_ROLLEDBACK;
  if (result == GX_OK) m_module->Committed();
  return result;
}

HRESULT GXTransCoord::Rollback() {
  if (!Leave(GX_TRANS_ROLLEDBACK)) return GXE_NOTAVAILABLE;
  GXPtr<IGXObject> resource = TakeResource();
  GXPtr<IGXTransResource> face;
  if (resource && resource->QueryInterface(IID_IGXTransResource, face.put_void()) == GX_OK && face) face->Rollback();
  m_module->RolledBack();
  return GX_OK;
}

HRESULT GXTransCoord::CreateTrans(IGXTrans** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  return GXE_NOTAVAILABLE;
}

HRESULT GXTransCoord::SetEventLog(IGXObject* log) { return m_eventLog.Set(log); }

HRESULT GXTransCoord::GetEventLog(IGXObject** out) { return m_eventLog.GetObject(out); }
