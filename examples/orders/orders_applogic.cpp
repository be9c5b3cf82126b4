// The Orders pages' request steps, and the classic pages: run the
// hierarchical query, render the page into the request's stream and leave
// "GX_res" = 0 with a cache policy keyed by "customer".
#include "orders_applogic.h"

#include <string>

#include "escaped_cells.h"
#include "gx/applogic_support.h"
#include "gx/context.h"
#include "orders_page.h"

using gx::applogic::Fail;
using gx::applogic::Query;

// Shared first step of the classic pages and Orders2. A failure is recorded on the request here,
// so callers return the code as it is and add no second reason.
HRESULT OpenOrdersRequest(const char* page, IGXObject* input, IGXObject* output, IGXObject* context,
                          IGXObject* request, OrdersRequest* r) {
  r->in = Query<IGXValList>(input, IID_IGXValList);
  r->out = Query<IGXValList>(output, IID_IGXValList);
  r->ctx = Query<IGXContext>(context, IID_IGXContext);
  if (!r->in || !r->out || !r->ctx)
    return Fail(request, GXE_POINTER, std::string(page) + " needs a request input, output and context");
  r->customer = gx::applogic::Field(r->in.get(), "customer", "");
  // The limit counts bytes, not characters: a name of exactly kOrdersMaxCustomer bytes passes, and
  // one byte more is refused before any query runs.
  if (r->customer.size() > kOrdersMaxCustomer)
    return Fail(request, kOrdersBadInput,
                std::string(page) + ": a customer name has at most " + std::to_string(kOrdersMaxCustomer) + " bytes");
  r->stream = GXPtr<IGXStream>::Adopt(gx::applogic::OutputStream(r->in.get()));
  if (!r->stream) return Fail(request, GXE_POINTER, std::string(page) + ": the request has no output stream");
  return GX_OK;
}

// `cacheKeys` has to name each form field that changes the page: Orders passes "customer", while
// Orders2 passes "customer,dsn" because the same customer can have other orders in another data
// source.
HRESULT FinishOrdersPage(const char* page, IGXObject* request, const OrdersRequest& r, IGXTemplateData* rows,
                         const char* dataSource, const OrdersOrigin& origin, const char* cacheKeys) {
  // What the database gave is shown as text.
  GXPtr<IGXTemplateData> cells = OrdersEscapedCells(r.ctx.get(), rows);
  const HRESULT hr = cells ? RenderOrdersPage(r.ctx.get(), cells.get(), dataSource, r.customer, origin,
                                              ThisEngineName(r.ctx.get()), r.stream.get())
                           : GXE_OUTOFMEMORY;
  if (hr != GX_OK) return Fail(request, hr, std::string(page) + ": templates/orders.html could not be rendered");
  // Set only after rendering succeeded, so a page that failed halfway gets no cache policy from
  // here.
  gx::applogic::SetCachePolicy(r.out.get(), cacheKeys, kOrdersCacheSeconds, kOrdersCacheResults);
  return GX_OK;
}

HRESULT RunOrdersPage(const char* dataSource, IGXObject* input, IGXObject* output, IGXObject* context,
                      IGXObject* request) {
  OrdersRequest r;
  HRESULT hr = OpenOrdersRequest("Orders", input, output, context, request, &r);
  if (hr != GX_OK) return hr;
  std::string error;
  OrdersOrigin origin{"classic", ""};
  GXPtr<IGXHierResultSet> result;
  // Besides the result, the query fills in the driver name shown on the page and, on failure, the
  // reason that follows "Orders: ".
  hr = RunOrdersQuery(r.ctx.get(), dataSource, r.customer, result.put(), &origin.driver, &error);
  if (hr != GX_OK) return Fail(request, hr, "Orders: " + error);
  // The result set is itself the template data, asked for by another interface; its rows are read
  // while the page renders, so `result` is held until then.
  GXPtr<IGXTemplateData> rows = Query<IGXTemplateData>(result.get(), IID_IGXTemplateData);
  return FinishOrdersPage("Orders", request, r, rows.get(), dataSource, origin, "customer");
}
