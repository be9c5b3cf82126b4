// GXContextCreateQuery and GXContextCreateHierQuery: queries made by the
// data modules registered in the context.
#include "gx/context_functions.h"
#include "gx/dataaccess.h"
#include "gx/hierdata.h"
#include "gx/ptr.h"

HRESULT GXContextCreateQuery(IGXContext* context, IGXQuery** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  GXPtr<IGXModuleData> data;
  HRESULT hr = GXContextGetObject(context, GX_DATA_MODULE_NAME, IID_IGXModuleData, data.put_void());
  if (hr != GX_OK) return hr;
  hr = data->CreateQuery(out);
  return hr == GX_OK && !*out ? GXE_NOTAVAILABLE : hr;
}

HRESULT GXContextCreateHierQuery(IGXContext* context, IGXHierQuery** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  GXPtr<IGXModuleDataProcess> datap;
  HRESULT hr = GXContextGetObject(context, GX_DATAP_MODULE_NAME, IID_IGXModuleDataProcess, datap.put_void());
  if (hr != GX_OK) return hr;
  hr = datap->CreateHierQuery(out);
  return hr == GX_OK && !*out ? GXE_NOTAVAILABLE : hr;
}
