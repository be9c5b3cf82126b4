// GXLoadBAdmin ("LoadB Basic"): the balancer's administration commands.
//
//   specific   10 Initialize, 510 load update now, 520 server broadcast now,
//              530 component broadcast now
//   general    100 set parameters (then Initialize unless the keep flag is
//              set), 110 get parameters from the configuration,
//              140 statistics of this server (10 CPU usage, 20 disk
//              operations, 30 memory paging, 40 executing requests)
#pragma once

#include "gx/admin.h"

class GXLoadB;

// A new administration object of the balancer (one reference), or null.
GXAdmin* GXMakeLoadBAdmin(GXLoadB* balancer);
