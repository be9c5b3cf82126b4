// Orders, OrdersOracle and OrdersSybase: the sample application's database
// page through the classic front end. Each loads queries/orders.gxq as a
// hierarchical query (customers, each with their orders) over one connection
// to its data source ("demo" through the ODBC driver, "demo_oci" through the
// Oracle driver, "demo_ct" through the Sybase driver), filtered by the form
// field "customer" (empty or absent: every customer), renders
// templates/orders.html with nested tiles and names the data source, the
// family and driver that answered and the engine that ran it. The result
// cache keeps the page keyed by "customer" (a request without the field is
// never kept). Orders2 makes the same page through the JDBC-style front end
// on the data source its field "dsn" names (orders2_page.h).
#pragma once

#include "gx/exec.h"
#include "gx/module_base.h"
#include "orders2_page.h"
#include "orders_page.h"

// {7E11A003-5A3E-4B1D-9C00-00000000A003}
inline constexpr GUID CLSID_OrdersAppLogic =
    GX_GUID(0x7E11A003, 0x5A3E, 0x4B1D, 0x9C, 0x00, 0x00, 0x00, 0x00, 0x00, 0xA0, 0x03);
// {7E11A004-5A3E-4B1D-9C00-00000000A004}
inline constexpr GUID CLSID_OrdersOracleAppLogic =
    GX_GUID(0x7E11A004, 0x5A3E, 0x4B1D, 0x9C, 0x00, 0x00, 0x00, 0x00, 0x00, 0xA0, 0x04);
// {7E11A005-5A3E-4B1D-9C00-00000000A005}
inline constexpr GUID CLSID_OrdersSybaseAppLogic =
    GX_GUID(0x7E11A005, 0x5A3E, 0x4B1D, 0x9C, 0x00, 0x00, 0x00, 0x00, 0x00, 0xA0, 0x05);
// {7E11A008-5A3E-4B1D-9C00-00000000A008}
inline constexpr GUID CLSID_Orders2AppLogic =
    GX_GUID(0x7E11A008, 0x5A3E, 0x4B1D, 0x9C, 0x00, 0x00, 0x00, 0x00, 0x00, 0xA0, 0x08);

// The classic page over the data source `DataSource`.
template <const char* DataSource>
class OrdersPageAppLogic final : public GXObjectBase<IGXExec, IID_IGXExec> {
 public:
  HRESULT Execute(unsigned long, IGXObject* input, IGXObject* output, IGXObject*, unsigned long, unsigned long,
                  unsigned long, IGXObject* context, IGXObject* request) override {
    return RunOrdersPage(DataSource, input, output, context, request);
  }
};

using OrdersAppLogic = OrdersPageAppLogic<kOrdersDataSource>;
using OrdersOracleAppLogic = OrdersPageAppLogic<kOrdersOracleDataSource>;
using OrdersSybaseAppLogic = OrdersPageAppLogic<kOrdersSybaseDataSource>;

class Orders2AppLogic final : public GXObjectBase<IGXExec, IID_IGXExec> {
 public:
  HRESULT Execute(unsigned long, IGXObject* input, IGXObject* output, IGXObject*, unsigned long, unsigned long,
                  unsigned long, IGXObject* context, IGXObject* request) override {
    return RunOrders2Page(input, output, context, request);
  }
};
