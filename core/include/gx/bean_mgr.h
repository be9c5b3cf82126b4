// The bean managers that the bean steps hand requests to, as far as the
// request pipeline calls them. The managers and the closures belong to the
// bean container; its own operations are declared by the container, the
// slots before the ones called here are kept only for the slot order.
#pragma once

#include "gx/types.h"
#include "gx/unknown.h"
#include "gx/value.h"

// Context names.
inline constexpr char GX_FPSKELMGR_NAME[] = "IID_IGXFPSkelMgr";
inline constexpr char GX_FPXAMGR_NAME[] = "IID_IGXFPXAMgr";

// The per-call store of a bean call: the container keeps one object for the
// call in it (the interceptors their per-call record). The request steps
// only pass it on.
struct IGXEBClosure : IGXObject {
  // Keeps `object` for the call (with a reference; null clears it).
  virtual HRESULT SetObject(IGXObject* object) = 0;
  // The object kept, with a new reference (null when none).
  virtual HRESULT GetObject(IGXObject** out) = 0;

 protected:
  ~IGXEBClosure() = default;
};

// The skeleton manager: runs a bean call carried by a request's input value
// list and writes the reply into its output value list.
struct IGXFPSkelMgr : IGXObject {
  virtual HRESULT SkelSlot1() = 0;
  virtual HRESULT SkelSlot2() = 0;
  virtual HRESULT SkelSlot3() = 0;
  virtual HRESULT SkelSlot4() = 0;
  virtual HRESULT SkelSlot5() = 0;
  // The sixth operation: one bean call of a request.
  virtual HRESULT ExecuteBeanRequest(IGXValList* input, IGXValList* output) = 0;

 protected:
  ~IGXFPSkelMgr() = default;
};

// The internal (transaction-kit) manager: runs a bean call whose input and
// output travel as closures.
struct IGXFPXAMgr : IGXObject {
  virtual HRESULT XASlot1() = 0;
  virtual HRESULT XASlot2() = 0;
  // The third operation: one bean call of a request.
  virtual HRESULT ExecuteBeanClosure(IGXEBClosure* input, IGXEBClosure* output) = 0;

 protected:
  ~IGXFPXAMgr() = default;
};
