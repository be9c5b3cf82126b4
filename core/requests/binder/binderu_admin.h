// The unit binder's administration (big-endian, as every administration
// buffer).
#pragma once

#include "gx/admin.h"
#include "gx/setting_rows.h"

namespace gx::bindu {

class GXBinderU;

// Numbers and specific flags must agree with the handler table in binderu_admin.cpp; these rows
// add the name and help text, and the module's surface lists them too.
inline constexpr GXCommandRow kBinderCommands[] = {
    {GXADMIN_CMD_STATS, false, "statistics", "10 engines in both tables, 20 binds, 30 live executors"},
    {510, true, "reload", "rebuild the tables from the configuration"},
    {520, true, "list",
     "outbuf: u16 length (4 + 12n), u32 n, n records (u32 type, u32 host, u32 port), the C++ table first; only "
     "the records that fit are written"},
    {530, true, "enable", "inbuf: u32 n, n records: enable each"},
    {540, true, "drop", "inbuf: u32 n, n records: drop each (forced)"},
};

// Null when memory runs out; the binder is handed over as a plain pointer.
GXAdmin* MakeBinderAdmin(GXBinderU* binder);

}  // namespace gx::bindu
