// The binder that makes this driver for its class id, for the tests and
// the benches.
#pragma once

#include "module_binder.h"
#include "odbc2_module.h"

inline constexpr char kOdbc2ClassId[] = "{A5EF0C60-0C99-11D2-BCA9-0060082DACD5}";

// Makes this driver for its class id, in this process.
using DriverBinder = GXModuleBinder<GXODBC2Module, CLSID_GXModuleDataSource_ODBC2_Basic, true>;
