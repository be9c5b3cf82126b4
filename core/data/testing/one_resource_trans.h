// A transaction and its coordinator in one object, keeping one resource as
// the transaction subsystem's coordinator does: what the drivers' tests and
// benchmarks hand to the operations they run inside a transaction.
#pragma once

#include "gx/basic.h"
#include "gx/dataaccess.h"
#include "gx/object.h"
#include "gx/ptr.h"
#include "gx/trans.h"

// Holds at most one resource between RegisterResource and the Commit or Rollback that ends it.
// Both endings take the resource out of its slot first, so a second ending finds nothing and
// returns GXE_NOTAVAILABLE, and a new resource can then be registered on the same object.
class OneResourceTrans final : public IGXTrans, public IGXTransCoord {
 public:
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    // The casts name one base for each interface; IUnknown and IGXObject both go through IGXTrans,
    // so the object keeps a single identity.
    return GXQueryTable(iid, out,
                        {{&IID_IUnknown, static_cast<IGXTrans*>(this)},
                         {&IID_IGXObject, static_cast<IGXTrans*>(this)},
                         {&IID_IGXTrans, static_cast<IGXTrans*>(this)},
                         {&IID_IGXTransCoord, static_cast<IGXTransCoord*>(this)}});
  }
  unsigned long AddRef() override { return m_ref.IncrRefCount(); }
  unsigned long Release() override {
    unsigned long n = m_ref.DecrRefCount();
    if (n == 0) delete this;
    return n;
  }
  HRESULT GetStat(unsigned long, unsigned long*) override { return GX_OK; }
  HRESULT Compare(IGXTransCoord*, unsigned long*) override { return GX_OK; }
  HRESULT ID(unsigned long*) override { return GX_OK; }
  HRESULT IDTop(unsigned long*) override { return GX_OK; }
  HRESULT RegisterResource(IGXObject* resource, IGXObject** out) override {
    if (out) *out = nullptr;
    if (!resource || !out) return GXE_POINTER;
    // A second resource is refused until the first has ended. On success `out` stays null.
    if (!begun || m_resource) return GXE_NOTAVAILABLE;
    m_resource = GXPtr<IGXObject>::Share(resource);
    return GX_OK;
  }
  HRESULT Commit() {
    GXPtr<IGXTransResource> r = Take();
    if (!r) return GXE_NOTAVAILABLE;
    // The vote starts at 1, so a Prepare that fails or leaves it unset ends in Rollback.
    unsigned long vote = 1;
    if (r->Prepare(&vote) != GX_OK) vote = 1;
    // Vote 0 commits, 2 needs no second call, and anything else rolls back and returns Rollback's
    // result.
    return vote == 0 ? r->Commit() : vote == 2 ? GX_OK : r->Rollback();
  }
  HRESULT Begin() override {
    begun = true;
    return GX_OK;
  }
  HRESULT Commit(unsigned long, IGXObject** out) override {
    if (out) *out = nullptr;
    return Commit();
  }
  HRESULT CreateTrans(IGXTrans** out) override {
    if (out) *out = nullptr;
    return GXE_NOTAVAILABLE;
  }
  HRESULT Rollback() override {
    GXPtr<IGXTransResource> r = Take();
    return r ? r->Rollback() : GXE_NOTAVAILABLE;
  }
  // The resource registered and not yet ended by Commit or Rollback, or null.
  IGXObject* Resource() const { return m_resource.get(); }
  // True from construction and not cleared by Commit or Rollback; a test sets it to false to have
  // RegisterResource refuse.
  bool begun = true;

 private:
  // Empties the slot even when the resource has no IGXTransResource; the caller then gets null.
  GXPtr<IGXTransResource> Take() {
    GXPtr<IGXTransResource> r;
    if (m_resource) m_resource->QueryInterface(IID_IGXTransResource, r.put_void());
    m_resource.reset();
    return r;
  }
  GXBasic m_ref;
  GXPtr<IGXObject> m_resource;
};
