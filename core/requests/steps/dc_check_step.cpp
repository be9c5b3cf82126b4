// GXReqStep_DCCheck: before the AppLogic is bound, ask the result cache for
// a stored reply. A hit writes the captured reply to the request's output
// stream, makes the cached output list the request's output and clears the
// request's class id, so that the bind, execute and cache steps pass it by.
// A miss puts a capturing stream in front of the output stream, through
// which the AppLogic's reply is kept for the cache step. No failure here
// ends a request: without a cache, a stream or an input list the request
// simply runs.
#include "dc_check_step.h"

#include <new>

#include "gx/context_functions.h"
#include "gx/iids.h"
#include "gx/reposit.h"
#include "gx/stream.h"
#include "gx/value.h"

namespace {

constexpr char kStreamValue[] = "GX_stream";  // input: the request's output stream

GXPtr<IGXObject> ObjectValue(IGXValList* list, const char* name) {
  uint16_t type = 0;
  GXVALUE value{};
  if (!list || GXGetValList(list, name, &type, &value) != GX_OK) return {};
  if ((type & GXVT_TYPEMASK) != GXVT_UNKNOWN || !value.punkVal) return {};
  return GXPtr<IGXObject>::Share(static_cast<IGXObject*>(value.punkVal));
}

GXPtr<IGXStream> OutputStream(IGXValList* inputs) {
  return ObjectValue(inputs, kStreamValue).as<IGXStream>(IID_IGXStream);
}

// Writes the reply captured with the cached output to the stream.
void SendCachedReply(IGXObject* cached, IGXStream* stream) {
  GXPtr<IGXValList> list = GXPtr<IGXObject>::Share(cached).as<IGXValList>(IID_IGXValList);
  if (auto reply = ObjectValue(list.get(), GX_REPOSIT_RESSTREAM).as<IGXStreamBuffer>(IID_IGXStreamBuffer))
    reply->SendTo(stream);
  stream->Flush();
}

// The cached output for the request, or empty on a miss.
GXPtr<IGXObject> CachedOutput(IGXReposit* cache, const GUID& classId, IGXObject* input) {
  if (!cache) return {};
  GXPtr<IGXObject> cached;
  char hit = 0;
  if (cache->Get(&classId, input, cached.put(), &hit) != GX_OK || !hit) return {};
  return cached;
}

// Replaces "GX_stream" by a stream that writes through to it and keeps a copy.
void ChainOutputStream(IGXValList* inputs, IGXStream* stream) {
  GXPtr<GXStream_Chain> chain;
  try {
    chain = GXPtr<GXStream_Chain>::Adopt(new GXStream_Chain(stream));
  } catch (const std::bad_alloc&) {
    return;  // the reply then goes uncaptured, and is not cached
  }
  // SetVal replaces the value in place (the list's stream reference goes,
  // the chain holds its own).
  tagGXVAL value{};
  value.vt = GXVT_UNKNOWN;
  value.punkVal = static_cast<IGXStreamChain*>(chain.get());
  inputs->SetVal(kStreamValue, &value);
}

}  // namespace

HRESULT GXReqStep_DCCheck::ExecStep(IGXRequest* request) {
  GXPtr<IGXContext> context = Context();
  if (!context || !request) return GX_OK;
  GUID classId = IID_INULL;
  if (request->GetCLSID(&classId) != GX_OK || classId == IID_INULL) return GX_OK;
  GXPtr<IGXObject> input;
  if (request->GetDataIn(input.put()) != GX_OK || !input) return GX_OK;
  GXPtr<IGXValList> inputs = input.as<IGXValList>(IID_IGXValList);
  GXPtr<IGXStream> stream = OutputStream(inputs.get());

  if (GXPtr<IGXObject> cached = CachedOutput(m_cache.Get(context.get()).get(), classId, input.get())) {
    if (stream) SendCachedReply(cached.get(), stream.get());
    request->SetDataOut(cached.get());
    request->SetCLSID(IID_INULL);
    return GX_OK;
  }
  if (stream && inputs) ChainOutputStream(inputs.get(), stream.get());
  return GX_OK;
}

GXStepAhead GXReqStep_DCCheck::Ahead(const GUID& classId, IGXValList* fields, IGXStream* reply,
                                     IGXObject** output) {
  GXPtr<IGXContext> context = Context();
  if (!context || classId == IID_INULL) return GXStepAhead::kRun;
  GXPtr<IGXObject> cached = CachedOutput(m_cache.Get(context.get()).get(), classId, fields);
  if (!cached) return GXStepAhead::kRun;
  SendCachedReply(cached.get(), reply);
  *output = cached.detach();
  return GXStepAhead::kAnswered;
}
