// The server's agent base: the lock a generated glue class keeps its
// object-name counter under, and the C library the glue's bodies call
// (memset, sprintf).
#pragma once

#include <stdio.h>
#include <string.h>

struct GXSYNCVAR {
  int state = 0;
};
void GXSYNC_LOCK(GXSYNCVAR* lock);
void GXSYNC_UNLOCK(GXSYNCVAR* lock);
