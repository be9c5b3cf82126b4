// The Orders pages' shared steps: the connection properties of a data source,
// the reason of a failure (which names the data source), and the template
// evaluated over the rows. The front ends route the data source to its driver
// (DAE\DATASOURCES, DAE2\DATASOURCES); the data source's database, user and
// password, when it needs them, are the values DB, USER and PSWD of the
// sample's section EXAMPLES\ORDERS\<data source>.
#pragma once

#include <string>

#include "gx/context.h"
#include "gx/exec.h"
#include "gx/hierdata.h"
#include "gx/ptr.h"
#include "gx/value.h"
#include "gx/stream.h"
#include "gx/template_data.h"

inline constexpr char kOrdersDataSource[] = "demo";         // Orders, through ODBC
inline constexpr char kOrdersOracleDataSource[] = "demo_oci";  // OrdersOracle, through the Oracle driver
inline constexpr char kOrdersSybaseDataSource[] = "demo_ct";   // OrdersSybase, through the Sybase driver
inline constexpr char kOrdersQueryFile[] = "orders.gxq";
inline constexpr char kOrdersTemplate[] = "orders.html";
inline constexpr char kOrdersSection[] = "EXAMPLES\\ORDERS";  // one key per data source of the sample
inline constexpr size_t kOrdersMaxCustomer = 200;  // bytes of the "customer" field
inline constexpr HRESULT kOrdersBadInput = 0x80240006;  // invalid argument
inline constexpr int32_t kOrdersCacheSeconds = 60;      // seconds since the last hit
inline constexpr int32_t kOrdersCacheResults = 100;

// What a page says about where its rows came from: the data-access family
// ("classic", "JDBC-style") and the name of the driver that answered.
struct OrdersOrigin {
  std::string family;
  std::string driver;
};

// The tree of customers (named `customer`, or all of them for an empty
// name) with their orders, run on the data source through the classic
// front end; *driver becomes the name of the driver that answered. On
// failure the code, and in *error the reason (which names the data source).
HRESULT RunOrdersQuery(IGXContext* context, const char* dataSource, const std::string& customer,
                       IGXHierResultSet** out, std::string* driver, std::string* error);

// Sets "DSN" to the data source and DB, USER and PSWD from its section
// below EXAMPLES\ORDERS when they are there.
HRESULT OrdersConnectionProperties(IGXContext* context, const char* dataSource, IGXValList* properties);

// "<before>the data source "<name>" <after> (<code>)[: <detail>]"
std::string OrdersReason(const char* dataSource, const char* before, const char* after, HRESULT hr,
                         const std::string& detail);

// The message of an object's last failed operation (IGXError), or "".
std::string OrdersErrorText(IGXObject* object);

// Evaluates templates/orders.html over the rows into the stream; the cells
// "filter" (the customer asked for, as given), "source" (the data source),
// "family", "driver" and "engine".
HRESULT RenderOrdersPage(IGXContext* context, IGXTemplateData* rows, const char* dataSource,
                         const std::string& customer, const OrdersOrigin& origin, const std::string& engine,
                         IGXStream* stream);

// A request of an Orders page: its input, output, context, the "customer"
// field and the output stream.
struct OrdersRequest {
  GXPtr<IGXValList> in, out;
  GXPtr<IGXContext> ctx;
  std::string customer;
  GXPtr<IGXStream> stream;
};

// Fills *r from the request's objects; a missing one or a customer name over
// kOrdersMaxCustomer bytes is recorded on the request (its code returned),
// the page named in the reason.
HRESULT OpenOrdersRequest(const char* page, IGXObject* input, IGXObject* output, IGXObject* context,
                          IGXObject* request, OrdersRequest* r);

// Renders the rows into the request's stream and sets the cache policy keyed
// by `cacheKeys`; a failure is recorded on the request.
HRESULT FinishOrdersPage(const char* page, IGXObject* request, const OrdersRequest& r, IGXTemplateData* rows,
                         const char* dataSource, const OrdersOrigin& origin, const char* cacheKeys);

// A whole request of a classic page over the data source: the query run and
// the page rendered into the request's stream, "GX_res" = 0 and a cache
// policy keyed by "customer" in the output; a failure is recorded on the
// request.
HRESULT RunOrdersPage(const char* dataSource, IGXObject* input, IGXObject* output, IGXObject* context,
                      IGXObject* request);

// "<number> (ID <id>)" of the engine this runs in.
std::string ThisEngineName(IGXContext* context);
