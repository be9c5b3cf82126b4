// Hello: counts the run, renders the page into the request's stream and
// leaves "GX_res" = 0 with a cache policy keyed by the input's name and rows,
// so that a repeat of the same request is answered from the result cache.
#include <string>

#include "gx/applogic_support.h"
#include "gx/context_functions.h"
#include "gx/iids.h"
#include "gx/ptr.h"
#include "gx/request.h"
#include "hello_applogics.h"
#include "hello_page.h"

namespace {

using gx::applogic::Fail;
using gx::applogic::Query;

constexpr HRESULT kHelloBadInput = 0x80240006;  // invalid argument
constexpr int32_t kCacheSeconds = 300;          // the time-out word: seconds since the last hit
constexpr int32_t kCacheResults = 100;

}  // namespace

HRESULT HelloAppLogic::Execute(unsigned long, IGXObject* input, IGXObject* output, IGXObject*,
                               unsigned long, unsigned long, unsigned long, IGXObject* context,
                               IGXObject* request) {
  const uint32_t run = HelloCountRun();
  GXPtr<IGXValList> in = Query<IGXValList>(input, IID_IGXValList);
  GXPtr<IGXValList> out = Query<IGXValList>(output, IID_IGXValList);
  GXPtr<IGXContext> ctx = Query<IGXContext>(context, IID_IGXContext);
  if (!in || !out || !ctx) return Fail(request, GXE_POINTER, "Hello needs a request input, output and context");

  std::string error;
  const std::optional<HelloInput> hello = ReadHelloInput(in.get(), &error);
  if (!hello) return Fail(request, kHelloBadInput, "Hello: " + error);

  GXPtr<IGXStream> stream = GXPtr<IGXStream>::Adopt(gx::applogic::OutputStream(in.get()));
  if (!stream) return Fail(request, GXE_POINTER, "Hello: the request has no output stream");
  const HRESULT hr = RenderHelloPage(ctx.get(), *hello, run, stream.get());
  if (hr != GX_OK) return Fail(request, hr, "Hello: templates/hello.html could not be rendered");
  gx::applogic::SetCachePolicy(out.get(), "name,rows", kCacheSeconds, kCacheResults);
  return GX_OK;
}
