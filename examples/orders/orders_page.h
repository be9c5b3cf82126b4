// The Orders page's steps: the hierarchical query from the query file over a
// connection to the data source, and the template evaluated over its result.
#pragma once

#include <string>

#include "gx/context.h"
#include "gx/hierdata.h"
#include "gx/stream.h"

inline constexpr char kOrdersDataSource[] = "demo";
inline constexpr char kOrdersQueryFile[] = "orders.gxq";
inline constexpr char kOrdersTemplate[] = "orders.html";
inline constexpr size_t kOrdersMaxCustomer = 200;  // bytes of the "customer" field

// The tree of customers (named `customer`, or all of them for an empty
// name) with their orders, run. On failure the code, and in *error the
// reason (which names the data source).
HRESULT RunOrdersQuery(IGXContext* context, const std::string& customer, IGXHierResultSet** out,
                       std::string* error);

// Evaluates templates/orders.html over the result into the stream; the
// cells "filter" (the customer asked for, as given) and "engine".
HRESULT RenderOrdersPage(IGXContext* context, IGXHierResultSet* result, const std::string& customer,
                         const std::string& engine, IGXStream* stream);

// "<number> (ID <id>)" of the engine this runs in.
std::string ThisEngineName(IGXContext* context);
