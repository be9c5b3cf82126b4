// GXReqError and GXReqGetError: the error of a request, kept in its output
// value list for the reply.
#include "gx/iids.h"
#include "gx/ptr.h"
#include "gx/request.h"
#include "gx/results.h"

namespace {

// The request's output as a value list. With `create`, a request without an
// output object is given a new list.
HRESULT OutputList(IGXRequest* request, bool create, GXPtr<IGXValList>* list) {
  GXPtr<IGXObject> out;
  HRESULT hr = request->GetDataOut(out.put());
  if (hr != GX_OK) return hr;
  if (!out) {
    if (!create) return GXE_NOTAVAILABLE;
    *list = GXPtr<IGXValList>::Adopt(GXCreateValList());
    if (!*list) return GXE_OUTOFMEMORY;
    return request->SetDataOut(list->get());
  }
  *list = out.as<IGXValList>(IID_IGXValList);
  return *list ? GX_OK : GXE_NOINTERFACE;
}

}  // namespace

HRESULT GXReqError(IGXRequest* request, unsigned long code, const char* text) {
  if (!request) return GXE_POINTER;
  GXPtr<IGXValList> list;
  HRESULT hr = OutputList(request, true, &list);
  if (hr != GX_OK) return hr;
  // The text goes first: a reader that finds the code finds its text with it.
  hr = GXSetValListString(list.get(), GX_REQ_ERRTEXT, text ? text : "");
  if (hr != GX_OK) return hr;
  GXVALUE value{};
  value.ulVal = static_cast<uint32_t>(code);
  return GXSetValList(list.get(), GX_REQ_ERRCODE, GXVT_UI4, value);
}

HRESULT GXReqGetError(IGXRequest* request, HRESULT* code, std::string* text) {
  if (!request || !code) return GXE_POINTER;
  GXPtr<IGXValList> list;
  HRESULT hr = OutputList(request, false, &list);
  if (hr != GX_OK) return hr;
  int32_t number = 0;
  if (GXGetValListInt(list.get(), GX_REQ_ERRCODE, &number) != GX_OK) return GXE_NOTAVAILABLE;
  *code = static_cast<uint32_t>(number);
  if (text) {
    const char* recorded = nullptr;
    *text = GXGetValListString(list.get(), GX_REQ_ERRTEXT, &recorded) == GX_OK ? recorded : "";
  }
  return GX_OK;
}
