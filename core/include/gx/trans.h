// The transaction coordinator as the data-access drivers see it: a driver
// asks the IGXTrans it is handed for IGXTransCoord and registers one
// IGXTransResource with it; the coordinator's commit asks the resource to
// Prepare (vote 0 commit, 2 read-only, anything else abort) and then to
// Commit or Rollback, and its rollback calls Rollback.
#pragma once

#include "gx/iids.h"
#include "gx/types.h"
#include "gx/unknown.h"

struct IGXTransResource : IGXObject {
  virtual HRESULT Prepare(unsigned long* vote) = 0;
  virtual HRESULT Commit() = 0;
  virtual HRESULT Rollback() = 0;

 protected:
  ~IGXTransResource() = default;
};

struct IGXTransCoord : IGXObject {
  virtual HRESULT GetStat(unsigned long which, unsigned long* out) = 0;
  virtual HRESULT Compare(IGXTransCoord* other, unsigned long* out) = 0;
  virtual HRESULT ID(unsigned long* out) = 0;
  virtual HRESULT IDTop(unsigned long* out) = 0;
  // Keeps one counted reference to `resource`, its only one. 0x80240002 for
  // a null argument; 0x8024000D when the transaction has not begun or
  // already holds a resource.
  virtual HRESULT RegisterResource(IGXObject* resource, IGXObject** out) = 0;

 protected:
  ~IGXTransCoord() = default;
};

// Votes of IGXTransResource::Prepare.
enum : unsigned long { GX_TRANS_VOTE_COMMIT = 0, GX_TRANS_VOTE_READONLY = 2 };
