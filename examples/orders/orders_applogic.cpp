// The Orders pages: run the query, render the page into the request's
// stream and leave "GX_res" = 0 with a cache policy keyed by "customer".
#include "orders_applogic.h"

#include <string>

#include "gx/applogic_support.h"
#include "gx/context.h"
#include "gx/html_escape.h"
#include "orders_page.h"

namespace {

using gx::applogic::Fail;
using gx::applogic::Query;

constexpr HRESULT kOrdersBadInput = 0x80240006;  // invalid argument
constexpr int32_t kCacheSeconds = 60;            // seconds since the last hit
constexpr int32_t kCacheResults = 100;

}  // namespace

HRESULT RunOrdersPage(const char* dataSource, IGXObject* input, IGXObject* output, IGXObject* context,
                      IGXObject* request) {
  GXPtr<IGXValList> in = Query<IGXValList>(input, IID_IGXValList);
  GXPtr<IGXValList> out = Query<IGXValList>(output, IID_IGXValList);
  GXPtr<IGXContext> ctx = Query<IGXContext>(context, IID_IGXContext);
  if (!in || !out || !ctx) return Fail(request, GXE_POINTER, "Orders needs a request input, output and context");

  const std::string customer = gx::applogic::Field(in.get(), "customer", "");
  if (customer.size() > kOrdersMaxCustomer)
    return Fail(request, kOrdersBadInput,
                "Orders: a customer name has at most " + std::to_string(kOrdersMaxCustomer) + " bytes");
  GXPtr<IGXStream> stream = GXPtr<IGXStream>::Adopt(gx::applogic::OutputStream(in.get()));
  if (!stream) return Fail(request, GXE_POINTER, "Orders: the request has no output stream");

  std::string error;
  GXPtr<IGXHierResultSet> result;
  HRESULT hr = RunOrdersQuery(ctx.get(), dataSource, customer, result.put(), &error);
  if (hr != GX_OK) return Fail(request, hr, "Orders: " + error);
  hr = RenderOrdersPage(ctx.get(), result.get(), dataSource, customer, ThisEngineName(ctx.get()), stream.get());
  if (hr != GX_OK) return Fail(request, hr, "Orders: templates/orders.html could not be rendered");
  gx::applogic::SetCachePolicy(out.get(), "customer", kCacheSeconds, kCacheResults);
  return GX_OK;
}
