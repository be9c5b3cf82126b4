// The Orders page's steps: the hierarchical query from the query file over a
// connection to a data source, and the template evaluated over its result.
// The front end routes the data source to its driver (DAE\DATASOURCES); the
// data source's database, user and password, when it needs them, are the
// values DB, USER and PSWD of the sample's section EXAMPLES\ORDERS\<data
// source>.
#pragma once

#include <string>

#include "gx/context.h"
#include "gx/exec.h"
#include "gx/hierdata.h"
#include "gx/stream.h"

inline constexpr char kOrdersDataSource[] = "demo";         // Orders, through ODBC
inline constexpr char kOrdersOracleDataSource[] = "demo_oci";  // OrdersOracle, through the Oracle driver
inline constexpr char kOrdersSybaseDataSource[] = "demo_ct";   // OrdersSybase, through the Sybase driver
inline constexpr char kOrdersQueryFile[] = "orders.gxq";
inline constexpr char kOrdersTemplate[] = "orders.html";
inline constexpr size_t kOrdersMaxCustomer = 200;  // bytes of the "customer" field

// The tree of customers (named `customer`, or all of them for an empty
// name) with their orders, run on the data source. On failure the code, and
// in *error the reason (which names the data source).
HRESULT RunOrdersQuery(IGXContext* context, const char* dataSource, const std::string& customer,
                       IGXHierResultSet** out, std::string* error);

// Evaluates templates/orders.html over the result into the stream; the
// cells "filter" (the customer asked for, as given), "source" (the data
// source) and "engine".
HRESULT RenderOrdersPage(IGXContext* context, IGXHierResultSet* result, const char* dataSource,
                         const std::string& customer, const std::string& engine, IGXStream* stream);

// A whole request of a page over the data source: the query run and the
// page rendered into the request's stream, "GX_res" = 0 and a cache policy
// keyed by "customer" in the output; a failure is recorded on the request.
HRESULT RunOrdersPage(const char* dataSource, IGXObject* input, IGXObject* output, IGXObject* context,
                      IGXObject* request);

// "<number> (ID <id>)" of the engine this runs in.
std::string ThisEngineName(IGXContext* context);
