// The unit binder's administration (big-endian, as every administration
// buffer):
//   140 (general)  statistics 10 engines in both tables, 20 binds, 30 live executors
//   510            rebuild the tables from the configuration
//   520            outbuf: u16 length (4 + 12n), u32 n, n × (u32 type, u32 host, u32 port),
//                  C++ table first; only the records that fit are written
//   530            inbuf: u32 n, n records: enable each
//   540            inbuf: u32 n, n records: drop each (forced)
#pragma once

#include "gx/admin.h"

namespace gx::bindu {

class GXBinderU;

GXAdmin* MakeBinderAdmin(GXBinderU* binder);

}  // namespace gx::bindu
