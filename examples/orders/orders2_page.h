// Orders2: the Orders page through the JDBC-style front end
// ("IID_IGXData2Module"). The form field "dsn" picks one of the data sources
// that have a section below EXAMPLES\ORDERS ("demo" when absent; any other
// name is refused before anything connects); the query file's two statements
// are prepared once each per request with the customer filter and the
// customer id as parameters, the orders one run once per customer, and the
// rows, read from scroll-insensitive result sets, are rendered by
// templates/orders.html. The result cache keeps the page keyed by
// "customer,dsn".
#pragma once

#include "gx/exec.h"

inline constexpr char kOrders2DefaultSource[] = "demo";
inline constexpr size_t kOrders2MaxSourceName = 64;  // bytes of a data source name

// A whole request: the page rendered into the request's stream, "GX_res" = 0
// and the cache policy in the output; a failure is recorded on the request
// with a reason that names the data source.
HRESULT RunOrders2Page(IGXObject* input, IGXObject* output, IGXObject* context, IGXObject* request);
