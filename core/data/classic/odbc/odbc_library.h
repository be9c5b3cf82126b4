// One loaded ODBC or CLI library: its handle, the driver it serves and every
// entry point resolved by name (odbc_api.h), loaded by the kit
// (driver_kit/odbc_library.h).
#pragma once

#include "odbc_api.h"

struct odbc_vector_t : GXOdbcLibrary {
  GX_ODBC_RECORD(GX_ODBC_ENTRIES)
};

using GXDSODBCLibraries = GXOdbcLibrarySet<odbc_vector_t>;
