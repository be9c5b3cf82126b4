// Two test AppLogics for the result cache answered ahead of a request:
//   CacheProbe    writes "run <n>:" and each criterion's input value; its
//                 results are cached keyed by the input fields the field
//                 "by" names (a comma list), for "ttl" seconds (300 when
//                 not given) since their last hit; "type" gives the page's
//                 content type;
//   RequestsMade  writes "made=<n>", the requests the engine's request
//                 manager has made (its statistic 20), itself included.
#include <atomic>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "gx/admin.h"
#include "gx/admin_codec.h"
#include "gx/applogic.h"
#include "gx/applogic_support.h"
#include "gx/context.h"
#include "gx/exec.h"
#include "gx/iids.h"
#include "gx/module_base.h"
#include "gx/module_glue.h"
#include "gx/ptr.h"
#include "gx/reqmgr.h"
#include "gx/request.h"
#include "gx/stream.h"
#include "gx/value.h"

namespace {

// {7E11A0F2-5A3E-4B1D-9C00-0000000000F2}
constexpr GUID kCacheProbeClass = GX_GUID(0x7E11A0F2, 0x5A3E, 0x4B1D, 0x9C, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF2);
// {7E11A0F3-5A3E-4B1D-9C00-0000000000F3}
constexpr GUID kRequestsMadeClass = GX_GUID(0x7E11A0F3, 0x5A3E, 0x4B1D, 0x9C, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF3);

// One counter for the whole process, atomic so that runs at the same time each take a number of
// their own. A repeated request whose reply shows the same number was answered from a stored
// result, not by a new run.
std::atomic<int> g_runs{0};

// The pointer stays empty when the list has no GX_stream entry, the entry holds a null object, or
// that object does not offer IGXStream, so callers must test it before use.
GXPtr<IGXStream> StreamOf(IGXValList* input) {
  uint16_t type = 0;
  GXVALUE value{};
  GXPtr<IGXStream> stream;
  if (GXGetValList(input, "GX_stream", &type, &value) == GX_OK && value.punkVal)
    value.punkVal->QueryInterface(IID_IGXStream, stream.put_void());
  return stream;
}

HRESULT Write(IGXValList* input, const std::string& text) {
  GXPtr<IGXStream> stream = StreamOf(input);
  if (!stream) return GXE_POINTER;
  return stream->Send(0, text.data(), static_cast<unsigned long>(text.size()));
}

class CacheProbe final : public GXObjectBase<IGXExec, IID_IGXExec> {
 public:
  // Both lists are obtained before the counter is touched, so a call refused with GXE_POINTER uses
  // up no run number.
  HRESULT Execute(unsigned long, IGXObject* input, IGXObject* output, IGXObject*, unsigned long, unsigned long,
                  unsigned long, IGXObject*, IGXObject*) override {
    GXPtr<IGXValList> in, out;
    if (!input || input->QueryInterface(IID_IGXValList, in.put_void()) != GX_OK) return GXE_POINTER;
    if (!output || output->QueryInterface(IID_IGXValList, out.put_void()) != GX_OK) return GXE_POINTER;
    const std::string by = gx::applogic::Field(in.get(), "by", "");
    const int ttl = std::stoi(gx::applogic::Field(in.get(), "ttl", "300"));
    std::ostringstream text;
    text << "run " << ++g_runs << ":";
    std::istringstream names(by);
    // On a first run, by=name,rows with name=a1 and rows=2 gives "run 1: name=a1 rows=2". A named
    // field that is not in the input shows as (none), and an empty list skips the loop, leaving
    // just "run 1:".
    for (std::string name; std::getline(names, name, ',');)
      text << " " << name << "=" << gx::applogic::Field(in.get(), name.c_str(), "(none)");
    text << "\n";
    // The criteria are the same string the loop above split, so the text shows just the values the
    // result is keyed by. A field outside the list, such as extra=1, neither appears in the text
    // nor separates one stored result from another.
    gx::applogic::SetCachePolicy(out.get(), by.c_str(), ttl, 100);
    const std::string type = gx::applogic::Field(in.get(), "type", "");
    if (!type.empty()) GXSetValListString(out.get(), GX_CONTENT_TYPE_VALUE, type.c_str());
    return Write(in.get(), text.str());
  }
};

class RequestsMade final : public GXObjectBase<IGXExec, IID_IGXExec> {
 public:
  // Reaches the request manager through the context and queries it in process over IGXAdmin. No
  // cache policy is set on the output here.
  HRESULT Execute(unsigned long, IGXObject* input, IGXObject*, IGXObject*, unsigned long, unsigned long,
                  unsigned long, IGXObject* contextObject, IGXObject*) override {
    GXPtr<IGXValList> in;
    if (!input || input->QueryInterface(IID_IGXValList, in.put_void()) != GX_OK) return GXE_POINTER;
    GXPtr<IGXContext> context;
    GXPtr<IGXObject> manager;
    GXPtr<IGXAdmin> admin;
    // The order matters: each step uses the pointer the step before it filled, and the first
    // failure ends the chain.
    if (!contextObject || contextObject->QueryInterface(IID_IGXContext, context.put_void()) != GX_OK ||
        context->GetObject(GX_REQUESTMGR_NAME, 0, 0, 0, manager.put(), 0) != GX_OK || !manager ||
        manager->QueryInterface(IID_IGXAdmin, admin.put_void()) != GX_OK)
      return GXE_NOTAVAILABLE;
    auto request = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
    const uint16_t ids[] = {20};
    auto reply = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
    auto args = GXPtr<IGXValList>::Adopt(GXCreateValList());
    auto results = GXPtr<IGXValList>::Adopt(GXCreateValList());
    if (!request || !reply || !args || !results || GXAdminWriteStatsRequest(request.get(), ids) != GX_OK)
      return GXE_OUTOFMEMORY;
    // Room for the answer, made before the call: one statistic is asked for, and it is read back
    // as one 32-bit value.
    reply->Alloc(4);
    GXSetValListInt(args.get(), GXADMIN_GENCMD, static_cast<int32_t>(GXADMIN_CMD_STATS));
    // The request and the reply both travel as buffers inside args; the answer is read from reply,
    // while results is passed along but not looked at.
    GXAdminSetBuffer(args.get(), GXADMIN_INBUF, request.get());
    GXAdminSetBuffer(args.get(), GXADMIN_OUTBUF, reply.get());
    HRESULT hr = admin->Execute(0, args.get(), results.get(), nullptr, 0, 0, 0, context.get(), nullptr);
    std::vector<int32_t> values;
    if (hr == GX_OK) hr = GXAdminReadStatsReply(reply.get(), 1, &values);
    // A call that succeeds but yields other than one value becomes GXE_NOTAVAILABLE, so values[0]
    // exists below.
    if (hr != GX_OK || values.size() != 1) return hr != GX_OK ? hr : GXE_NOTAVAILABLE;
    // Callers compare two readings and take off one for the second reading itself: made=41 then
    // made=43 means one request was made in between, made=42 means none.
    return Write(in.get(), "made=" + std::to_string(values[0]) + "\n");
  }
};

}  // namespace

// The class ids here must equal those that cached_ahead_test.cpp writes into its configuration for
// this library.
GX_MODULE_ENTRY_INLINE_MULTI(gx::glue::Entry<GXInlineFactory<CacheProbe>>(kCacheProbeClass),
                             gx::glue::Entry<GXInlineFactory<RequestsMade>>(kRequestsMadeClass))
