// Orders: the sample application's database page. It loads queries/orders.gxq
// as a hierarchical query (customers, each with their orders) over one
// connection to the data source "demo", filtered by the form field
// "customer" (empty or absent: every customer), renders templates/orders.html
// with nested tiles and names the engine that ran it. The result cache keeps
// the page keyed by "customer" (a request without the field is never kept).
#pragma once

#include "gx/exec.h"
#include "gx/module_base.h"

// {7E11A003-5A3E-4B1D-9C00-00000000A003}
inline constexpr GUID CLSID_OrdersAppLogic =
    GX_GUID(0x7E11A003, 0x5A3E, 0x4B1D, 0x9C, 0x00, 0x00, 0x00, 0x00, 0x00, 0xA0, 0x03);

class OrdersAppLogic final : public GXObjectBase<IGXExec, IID_IGXExec> {
 public:
  HRESULT Execute(unsigned long flags, IGXObject* input, IGXObject* output, IGXObject* extra,
                  unsigned long, unsigned long, unsigned long, IGXObject* context,
                  IGXObject* request) override;
};
