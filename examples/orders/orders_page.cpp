/*
 * Queries one data source for customers with their orders, and separately renders such rows as
 * HTML. RunOrdersQuery takes its modules from the context, has OrdersConnectionProperties fill the
 * connection values, then connects, loads the query file and executes it, stopping at the first
 * step that fails. OrdersReason words the failure, with detail that OrdersErrorText reads from the
 * failing object. RenderOrdersPage takes rows as template data, so it does not depend on which
 * front end produced them. Nothing is kept between calls.
 */
#include "orders_page.h"

#include <cstdio>

#include "gx/applogic_support.h"
#include "gx/context_functions.h"
#include "gx/dataaccess.h"
#include "gx/engine_identity.h"
#include "gx/gds.h"
#include "gx/html_escape.h"
#include "gx/queryloader.h"
#include "gx/template_module.h"

std::string OrdersErrorText(IGXObject* object) {
  GXPtr<IGXError> error = gx::applogic::Query<IGXError>(object, IID_IGXError);
  char text[512] = {};
  // An object without IGXError and a failed read both give "", which OrdersReason takes as no
  // detail and so leaves out the colon.
  if (!error || error->GetErrorMessage(nullptr, text, sizeof text) != GX_OK) return "";
  return text;
}

std::string OrdersReason(const char* dataSource, const char* before, const char* after, HRESULT hr,
                         const std::string& detail) {
  char code[16];
  std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(hr));
  // With "demo", an empty before and "cannot be reached" this gives: the data source "demo" cannot
  // be reached (<code>). An empty after also drops its leading space.
  return std::string(before) + "the data source \"" + dataSource + "\"" + (*after ? " " : "") + after + " (" + code +
         ")" + (detail.empty() ? "" : ": " + detail);
}

HRESULT OrdersConnectionProperties(IGXContext* context, const char* dataSource, IGXValList* properties) {
  if (GXSetValListString(properties, "DSN", dataSource) != GX_OK) return GXE_OUTOFMEMORY;
  const std::string section = std::string(kOrdersSection) + "\\" + dataSource;
  for (const char* name : {"DB", "USER", "PSWD"}) {
    char value[256] = "";
    // DB, USER and PSWD are optional: one that cannot be read is left out of the list, not set to
    // an empty string.
    if (GXGDSCurrentGetString(context, section.c_str(), name, value, sizeof value, "") != GX_OK) continue;
    if (GXSetValListString(properties, name, value) != GX_OK) return GXE_OUTOFMEMORY;
  }
  return GX_OK;
}

HRESULT RunOrdersQuery(IGXContext* context, const char* dataSource, const std::string& customer,
                       IGXHierResultSet** out, std::string* driver, std::string* error) {
  *out = nullptr;
  GXPtr<IGXModuleData> data;
  GXPtr<IGXModuleLoadQuery> loader;
  GXPtr<IGXDataConnSetFactory> sets;
  HRESULT hr = GXContextGetObject(context, GX_DATA_MODULE_NAME, IID_IGXModuleData, data.put_void());
  if (hr == GX_OK)
    hr = GXContextGetObject(context, GX_LOADQUERY_MODULE_NAME, IID_IGXModuleLoadQuery, loader.put_void());
  if (hr == GX_OK)
    hr = GXContextGetObject(context, GX_DATACONNSET_FACTORY_NAME, IID_IGXDataConnSetFactory, sets.put_void());
  // hr holds the code of the first lookup that failed, since each later one runs only while hr is
  // GX_OK.
  if (hr != GX_OK) {
    *error = OrdersReason(dataSource, "the data-access or query-file module for ", "is not running", hr, "");
    return hr;
  }

  GXPtr<IGXValList> properties = GXPtr<IGXValList>::Adopt(GXCreateValList());
  GXPtr<IGXValList> values = GXPtr<IGXValList>::Adopt(GXCreateValList());
  if (!properties || !values) return GXE_OUTOFMEMORY;
  if ((hr = OrdersConnectionProperties(context, dataSource, properties.get())) != GX_OK) return hr;
  GXPtr<IGXDataConn> conn;
  hr = data->CreateConn(0, GX_DA_DRIVER_FROM_DSN, properties.get(), conn.put());
  if (hr != GX_OK || !conn) {
    *error = OrdersReason(dataSource, "", "cannot be reached", hr, OrdersErrorText(data.get()));
    // A GX_OK without an object becomes GXE_POINTER, so success is never returned while *out is
    // still null.
    return hr != GX_OK ? hr : GXE_POINTER;
  }
  unsigned long id = 0;
  // A driver that cannot be identified does not stop the query; the page just shows "unknown".
  const int index = conn->GetDriver(&id) == GX_OK ? GXDriverIndex(id) : -1;
  *driver = index >= 0 ? GX_DA_SUPPORTED_DRIVER_NAMES[index] : "unknown";

  GXPtr<IGXDataConnSet> connections;
  hr = sets->CreateDataConnSet(0, connections.put());
  // Both sections share the one connection. The hr test also keeps connections from being used
  // when its creation failed.
  for (const char* section : {"customers", "orders"})
    if (hr == GX_OK) hr = connections->AddConn(section, conn.get());
  // The name travels as a value beside the query file, not as part of its text; x' OR '1'='1 is
  // just a name that matches nobody.
  GXSetValListString(values.get(), "customer", customer.c_str());
  GXPtr<IGXHierQuery> query;
  if (hr == GX_OK) hr = loader->LoadHierQuery(kOrdersQueryFile, connections.get(), 1, values.get(), query.put());
  if (hr != GX_OK || !query) {
    *error = OrdersReason(dataSource, "queries/orders.gxq cannot be loaded for ", "", hr, "");
    return hr != GX_OK ? hr : GXE_POINTER;
  }
  GXPtr<IGXHierResultSet> result;
  hr = query->Execute(0, 0, nullptr, result.put());
  if (hr != GX_OK || !result) {
    std::string detail = OrdersErrorText(conn.get());
    // The connection's message comes first; the query object is asked only when the connection has
    // none.
    if (detail.empty()) detail = OrdersErrorText(query.get());
    *error = OrdersReason(dataSource, "the query on ", "failed", hr, detail);
    return hr != GX_OK ? hr : GXE_POINTER;
  }
  *out = result.detach();
  return GX_OK;
}

HRESULT RenderOrdersPage(IGXContext* context, IGXTemplateData* rows, const char* dataSource,
                         const std::string& customer, const OrdersOrigin& origin, const std::string& engine,
                         IGXStream* stream) {
  GXPtr<IGXEvalTemplate> eval;
  HRESULT hr = GXContextGetObject(context, GX_EVAL_TEMPLATE_NAME, IID_IGXEvalTemplate, eval.put_void());
  if (hr != GX_OK) return hr;
  GXPtr<GXTemplateMapBasic> map = GXPtr<GXTemplateMapBasic>::Adopt(GXCreateTemplateMapBasic());
  if (!rows || !map) return GXE_POINTER;
  // An empty customer shows as "all"; O'Brien becomes O&#39;Brien. Family and engine are put in
  // unescaped, so they must already be fit for HTML.
  for (const auto& [name, text] :
       {std::pair<const char*, std::string>{"filter", customer.empty() ? std::string("all")
                                                                       : GXEscapeHtml(customer, true)},
        {"source", GXEscapeHtml(dataSource, true)},
        {"family", origin.family},
        {"driver", GXEscapeHtml(origin.driver, true)},
        {"engine", engine}}) {
    GXPtr<IGXBuffer> buffer = gx::applogic::TextBuffer(text);
    if (!buffer) return GXE_OUTOFMEMORY;
    if ((hr = map->Put(name, buffer.get())) != GX_OK) return hr;
  }
  return eval->EvalTemplate(kOrdersTemplate, rows, map.get(), stream, nullptr);
}

std::string ThisEngineName(IGXContext* context) {
  // Only the low 16 bits name the ENG key: engine 1 reads ENG\1, and an ID of 3000 there gives "1
  // (ID 3000)".
  const unsigned long number = GXGetThisEngineNumber() & 0xFFFF;
  unsigned long id = 0;
  // The ID falls back to 0 when the key has none, as in "0 (ID 0)".
  GXGDSCurrentGetLong(context, ("ENG\\" + std::to_string(number)).c_str(), "ID", &id, 0);
  return std::to_string(number) + " (ID " + std::to_string(id) + ")";
}
