// The ODBC driver in coordinated transactions: the kit's transaction table
// and resource (driver_kit/trans_table.h) over SQLSetConnectOption and
// SQLTransact.
#pragma once

#include <cstdint>

#include "driver_kit/trans_table.h"

class GXDSODBCModule;
class GXDSODBCConn;

using GXDSODBCTransRes = GXTransResource<GXDSODBCModule, GXDSODBCConn>;

constexpr uint32_t GXM_ODBC_TRANS_ABANDONED = 0x801B005E;
