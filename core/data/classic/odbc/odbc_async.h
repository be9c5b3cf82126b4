// The ODBC driver's operations that run on after their call returned: the
// kit's steps (driver_kit/async_steps.h) over the ODBC module, which
// connects each step with the driver id of its flags.
#pragma once

#include <cstdint>

#include "driver_kit/async_steps.h"

class GXDSODBCModule;

constexpr uint32_t GXM_ODBC_ASYNC_QUERY = 0x801B0003;
constexpr uint32_t GXM_ODBC_ASYNC_INSERT = 0x801B0004;
constexpr uint32_t GXM_ODBC_ASYNC_UPDATE = 0x801B0005;
constexpr uint32_t GXM_ODBC_ASYNC_DELETE = 0x801B0006;

using GXDSODBCAsync = GXAsyncFace<GXDSODBCModule>;
using GXDSODBCStep = GXAsyncStep<GXDSODBCModule>;
using GXDSODBCStepCopy = GXAsyncStepCopy<GXDSODBCModule>;
using GXDSODBCOrder = GXAsyncOrder;
