// The input and output of a request as the interface a bean manager takes
// them in (IGXValList for the skeleton manager, IGXEBClosure for the internal
// one).
#pragma once

#include "gx/ptr.h"
#include "gx/request.h"
#include "gx/results.h"

template <class Face>
struct GXBeanRequestData {
  GXPtr<Face> input;
  GXPtr<Face> output;
};

// 0 and both faces; else the first failing call's code, GXE_NOTAVAILABLE for a
// request without an input or output object.
template <class Face>
HRESULT GXGetBeanRequestData(IGXRequest* request, const GUID& iid, GXBeanRequestData<Face>* data) {
  GXPtr<IGXObject> input, output;
  HRESULT hr = request->GetDataIn(input.put());
  if (hr != GX_OK) return hr;
  hr = request->GetDataOut(output.put());
  if (hr != GX_OK) return hr;
  if (!input || !output) return GXE_NOTAVAILABLE;
  hr = input->QueryInterface(iid, data->input.put_void());
  if (hr != GX_OK) return hr;
  hr = output->QueryInterface(iid, data->output.put_void());
  if (hr != GX_OK) return hr;
  return data->input && data->output ? GX_OK : GXE_NOINTERFACE;
}
