// What native AppLogics share (gx/applogic_support.h).
#include "gx/applogic_support.h"

#include <cstring>

#include "gx/reposit.h"
#include "gx/request.h"

namespace gx::applogic {

HRESULT Fail(IGXObject* request, HRESULT code, const std::string& text) {
  if (GXPtr<IGXRequest> r = Query<IGXRequest>(request, IID_IGXRequest)) GXReqError(r.get(), code, text.c_str());
  return code;
}

IGXStream* OutputStream(IGXValList* input) {
  uint16_t type = 0;
  GXVALUE value{};
  if (GXGetValList(input, "GX_stream", &type, &value) != GX_OK || (type & GXVT_TYPEMASK) != GXVT_UNKNOWN || !value.punkVal)
    return nullptr;
  void* stream = nullptr;
  if (value.punkVal->QueryInterface(IID_IGXStream, &stream) != GX_OK) return nullptr;
  return static_cast<IGXStream*>(stream);
}

std::string Field(IGXValList* input, const char* name, const char* fallback) {
  const char* text = nullptr;
  if (GXGetValListString(input, name, &text) != GX_OK || !text) return fallback;
  return text;
}

GXPtr<IGXBuffer> TextBuffer(const std::string& text) {
  GXPtr<IGXBuffer> buffer = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
  if (!buffer || buffer->Alloc(text.size() + 1) != GX_OK) return {};
  std::memcpy(buffer->GetAddress(), text.c_str(), text.size() + 1);
  return buffer;
}

HRESULT CopyValues(IGXValList* from, IGXValList* to) {
  if (!from || !to) return GXE_POINTER;
  if (from->ResetPosition() != GX_OK) return GXE_NOTAVAILABLE;
  char name[256];
  while (from->GetNextKey(name, sizeof name) == GX_OK) {
    tagGXVAL v{};
    if (from->GetVal(name, &v) != GX_OK) continue;
    const HRESULT hr = to->SetVal(name, &v);
    GXVALClear(&v);
    if (hr != GX_OK) return hr;
  }
  return GX_OK;
}

HRESULT SetCachePolicy(IGXValList* output, const char* keys, int32_t seconds, int32_t results) {
  if (!output || !keys) return GXE_POINTER;
  GXVALUE ok{};
  ok.codeVal = GX_OK;
  HRESULT hr = GXSetValList(output, "GX_res", GXVT_ERROR, ok);
  if (hr == GX_OK) hr = GXSetValListString(output, GX_REPOSIT_PERSIST, keys);
  if (hr == GX_OK) hr = GXSetValListInt(output, GX_REPOSIT_PERSIST_TIMEOUT, seconds);
  if (hr == GX_OK) hr = GXSetValListInt(output, GX_REPOSIT_PERSIST_CACHESIZE, results);
  return hr;
}

}  // namespace gx::applogic
