// The sample application's AppLogics. Hello renders templates/hello.html with
// a greeting cell and a tile of rows taken from its input ("name", "rows") and
// leaves a cache policy in its output, so that a repeat of the same request is
// answered from the result cache. HelloRuns writes how often Hello has run,
// which tells a cache hit from a run.
#pragma once

#include <cstdint>

#include "gx/exec.h"
#include "gx/module_base.h"

// {7E11A001-5A3E-4B1D-9C00-00000000A001}
inline constexpr GUID CLSID_HelloAppLogic =
    GX_GUID(0x7E11A001, 0x5A3E, 0x4B1D, 0x9C, 0x00, 0x00, 0x00, 0x00, 0x00, 0xA0, 0x01);
// {7E11A002-5A3E-4B1D-9C00-00000000A002}
inline constexpr GUID CLSID_HelloRunsAppLogic =
    GX_GUID(0x7E11A002, 0x5A3E, 0x4B1D, 0x9C, 0x00, 0x00, 0x00, 0x00, 0x00, 0xA0, 0x02);

// The number of times Hello's Execute has started, for the whole library
// (the binder makes a new executor for every request).
uint32_t HelloRunCount();
uint32_t HelloCountRun();  // adds one and gives the new count

class HelloAppLogic final : public GXObjectBase<IGXExec, IID_IGXExec> {
 public:
  HRESULT Execute(unsigned long flags, IGXObject* input, IGXObject* output, IGXObject* extra,
                  unsigned long, unsigned long, unsigned long, IGXObject* context,
                  IGXObject* request) override;
};

class HelloRunsAppLogic final : public GXObjectBase<IGXExec, IID_IGXExec> {
 public:
  HRESULT Execute(unsigned long flags, IGXObject* input, IGXObject* output, IGXObject* extra,
                  unsigned long, unsigned long, unsigned long, IGXObject* context,
                  IGXObject* request) override;
};
