/*
 * Helpers that spare AppLogics the handling of value lists, buffers and error reports; failures
 * come back as a code, a null or a fallback.
 */
#include "applogic_support.h"

#include <cstring>

#include "gx/request.h"

namespace gx::example {

HRESULT Fail(IGXObject* request, HRESULT code, const std::string& text) {
  if (GXPtr<IGXRequest> r = Query<IGXRequest>(request, IID_IGXRequest)) GXReqError(r.get(), code, text.c_str());
  return code;
}

// The reference gained by QueryInterface passes to the caller, who must release it, for instance
// through GXPtr's Adopt.
IGXStream* OutputStream(IGXValList* input) {
  uint16_t type = 0;
  GXVALUE value{};
  // Only the low 12 bits of the type are compared, so 0x100D passes as 13.
  if (GXGetValList(input, "GX_stream", &type, &value) != GX_OK || (type & 0x0FFF) != 13 || !value.punkVal)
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
  // One byte more for the terminator: "Ann" takes 4 bytes. An empty pointer reports failure.
  if (!buffer || buffer->Alloc(text.size() + 1) != GX_OK) return {};
  std::memcpy(buffer->GetAddress(), text.c_str(), text.size() + 1);
  return buffer;
}

void SetCachePolicy(IGXValList* output, const char* keys, int32_t seconds, int32_t results) {
  GXVALUE ok{};
  ok.codeVal = GX_OK;
  GXSetValList(output, "GX_res", 10, ok);
  GXSetValListString(output, "RAVovevPersist", keys);
  GXSetValListInt(output, "RAVovevPersistTimeout", seconds);
  GXSetValListInt(output, "RAVovevPersistCacheSize", results);
}

}  // namespace gx::example
