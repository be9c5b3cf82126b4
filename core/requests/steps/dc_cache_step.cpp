// GXReqStep_DCCache: after the AppLogic ran, offer its output to the result
// cache (with the reply the check step's capturing stream kept), carry out
// the cache-control requests it left in its output, and report the run's
// time to the load balancer. Only a run that succeeded is cached or
// reported: "GX_res" present and 0, and no nonzero "GX_execres". No failure
// here ends a request.
#include "dc_cache_step.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "gx/context_functions.h"
#include "gx/iids.h"
#include "gx/loadb.h"
#include "gx/reposit.h"
#include "gx/stream.h"
#include "gx/value.h"

namespace {

constexpr char kStreamValue[] = "GX_stream";      // input: the (capturing) output stream
constexpr char kResultValue[] = "GX_res";         // output, type 10: the AppLogic's own result
constexpr char kHostValue[] = "GX_host";          // input: the engine chosen for the request
constexpr char kPortValue[] = "GX_port";          // input: its port, in the low 16 bits
constexpr char kStartValue[] = "GX_reqstart";     // input: the request's start, milliseconds

// Cache-control entries are numbered from 1 with a 16-bit index; a larger
// count is cut here rather than wrapping the index and never ending.
constexpr int32_t kMostControlEntries = 65535;

bool CodeValue(IGXValList* list, const char* name, HRESULT& code) {
  uint16_t type = 0;
  GXVALUE value{};
  if (GXGetValList(list, name, &type, &value) != GX_OK || (type & GXVT_TYPEMASK) != GXVT_ERROR) return false;
  code = value.codeVal;
  return true;
}

bool RunSucceeded(IGXValList* outputs) {
  HRESULT result = 0;
  if (!CodeValue(outputs, kResultValue, result) || result != 0) return false;
  HRESULT execResult = 0;
  return !(CodeValue(outputs, GXREQ_VALUE_EXECRES, execResult) && execResult != 0);
}

// Stores the reply kept by the capturing stream with the output.
void KeepCapturedReply(IGXValList* inputs, IGXValList* outputs) {
  uint16_t type = 0;
  GXVALUE value{};
  if (!inputs || GXGetValList(inputs, kStreamValue, &type, &value) != GX_OK) return;
  if ((type & GXVT_TYPEMASK) != GXVT_UNKNOWN || !value.punkVal) return;
  GXPtr<IGXStreamChain> chain =
      GXPtr<IUnknown>::Share(value.punkVal).as<IGXStreamChain>(IID_IGXStreamChain);
  GXPtr<IGXStreamBuffer> copy;
  if (!chain || chain->GetCopy(copy.put()) != GX_OK || !copy) return;
  tagGXVAL reply{};
  reply.vt = GXVT_UNKNOWN;
  reply.punkVal = copy.get();
  outputs->SetVal(GX_REPOSIT_RESSTREAM, &reply);
}

std::string EntryName(const char* countKey, const char* part, int index) {
  char name[96];
  std::snprintf(name, sizeof name, "%s%s_%d", countKey, part, index);
  return name;
}

int32_t EntryCount(IGXValList* outputs, const char* countKey) {
  return std::min(GXGetValListInt(outputs, countKey), kMostControlEntries);
}

bool ClassOf(IGXValList* outputs, const std::string& name, GUID& classId) {
  return GXGetValListGUID(outputs, name.c_str(), &classId) == GX_OK && classId != IID_INULL;
}

// "GXPersistRemElem": drop the result stored for given input values.
void RemoveResults(IGXReposit* cache, IGXValList* outputs) {
  const int32_t count = EntryCount(outputs, GX_REPOSIT_REMELEM);
  for (int32_t i = 1; i <= count; ++i) {
    GUID classId;
    if (!ClassOf(outputs, EntryName(GX_REPOSIT_REMELEM, "guid", i), classId)) continue;
    const uint8_t* bytes = nullptr;
    unsigned long length = 0;
    if (GXGetValListBLOB(outputs, EntryName(GX_REPOSIT_REMELEM, "crit", i).c_str(), &bytes, &length) != GX_OK)
      continue;
    auto criteria = GXPtr<IGXValList>::Adopt(GXCreateValList());
    GXPtr<IGXMarshal> marshal = criteria.as<IGXMarshal>(IID_IGXMarshal);
    if (marshal && marshal->Unmarshal(bytes, length) == GX_OK) cache->RemoveACacheEntry(&classId, criteria.get());
  }
}

// "GXPersistRemAllElem" and "GXPersistDelCache": purge or delete whole entries.
template <class Action>
void ForEachClass(IGXValList* outputs, const char* countKey, Action action) {
  const int32_t count = EntryCount(outputs, countKey);
  for (int32_t i = 1; i <= count; ++i) {
    GUID classId;
    if (ClassOf(outputs, EntryName(countKey, "", i), classId)) action(&classId);
  }
}

// Offers the output to the cache and applies the cache-control requests;
// whether the output was stored.
char OfferToCache(IGXReposit* cache, const GUID& classId, IGXObject* input, IGXObject* output, IGXValList* inputs,
                  IGXValList* outputs) {
  if (!cache) return 0;
  KeepCapturedReply(inputs, outputs);
  char cached = 0;
  cache->Add(&classId, input, output, &cached);
  RemoveResults(cache, outputs);
  ForEachClass(outputs, GX_REPOSIT_REMALLELEM, [&](const GUID* id) { cache->PurgeEntry(id); });
  ForEachClass(outputs, GX_REPOSIT_DELCACHE, [&](const GUID* id) { cache->DeleteEntry(id); });
  return cached;
}

void ReportLoad(IGXLoadB* balancer, const GUID& classId, IGXValList* inputs, char cached) {
  if (!inputs || !balancer) return;
  const auto host = static_cast<uint32_t>(GXGetValListInt(inputs, kHostValue));
  const auto port = static_cast<uint16_t>(GXGetValListInt(inputs, kPortValue));
  const auto start = static_cast<uint32_t>(GXGetValListInt(inputs, kStartValue));
  if (!host || !port || !start) return;
  const auto now = static_cast<uint32_t>(GXGetTimeNS() / 1000000);
  if (now <= start) return;
  GUID id = classId;
  balancer->EnqueAgentInfo(&id, cached, now - start, host, port);
}

}  // namespace

HRESULT GXReqStep_DCCache::ExecStep(IGXRequest* request) {
  GXPtr<IGXContext> context = Context();
  if (!context || !request) return GX_OK;
  GUID classId = IID_INULL;
  if (request->GetCLSID(&classId) != GX_OK || classId == IID_INULL) return GX_OK;
  GXPtr<IGXObject> input, output;
  request->GetDataIn(input.put());
  if (request->GetDataOut(output.put()) != GX_OK || !output) return GX_OK;
  GXPtr<IGXValList> outputs = output.as<IGXValList>(IID_IGXValList);
  if (!outputs || !RunSucceeded(outputs.get())) return GX_OK;
  GXPtr<IGXValList> inputs = input.as<IGXValList>(IID_IGXValList);
  const char cached =
      OfferToCache(m_cache.Get(context.get()).get(), classId, input.get(), output.get(), inputs.get(), outputs.get());
  ReportLoad(m_balancer.Get(context.get()).get(), classId, inputs.get(), cached);
  return GX_OK;
}
