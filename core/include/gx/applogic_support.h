// What native AppLogics share (libgxbase): interfaces asked of their
// arguments, the request's output stream, form fields, text buffers for
// template cells, the result-cache policy, and failures recorded on the
// request so that the client's error page says why. GXAppLogic, the native
// peer of a Java AppLogic, uses the same calls.
#pragma once

#include <string>

#include "gx/iids.h"
#include "gx/ptr.h"
#include "gx/stream.h"
#include "gx/value.h"

namespace gx::applogic {

template <class T>
GXPtr<T> Query(IGXObject* object, const GUID& iid) {
  GXPtr<T> out;
  if (object) object->QueryInterface(iid, out.put_void());
  return out;
}

// Records the failure on the request and gives the code back.
HRESULT Fail(IGXObject* request, HRESULT code, const std::string& text);

// The request's output stream ("GX_stream" in the input), with a reference;
// null when there is none.
IGXStream* OutputStream(IGXValList* input);

// A text field of the input, or the fallback when it is absent or not text.
std::string Field(IGXValList* input, const char* name, const char* fallback);

// The text with its terminating zero in a new buffer; null when out of memory.
GXPtr<IGXBuffer> TextBuffer(const std::string& text);

// Copies every value of `from` into `to` (names of up to 255 bytes): the
// first failing copy's code, GXE_NOTAVAILABLE when `from` cannot be read.
HRESULT CopyValues(IGXValList* from, IGXValList* to);

// Leaves "GX_res" = 0 and a result-cache policy (the keys of gx/reposit.h):
// the result is kept for `seconds` since its last hit, at most `results` of
// them, keyed by the named input fields. The first failure's code.
HRESULT SetCachePolicy(IGXValList* output, const char* keys, int32_t seconds, int32_t results);

}  // namespace gx::applogic
