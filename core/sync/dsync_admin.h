// The synchroniser's administration commands: 110 reads and 100 changes the
// cluster description in the configuration directory (this instance's
// cluster name, the cluster's sync servers and MaxBackups). Both are then
// handed on to the administration base; other commands go to it directly.
#pragma once

#include "gx/admin_commands.h"

class GXDSyncModule;

// Sub-operations of 100 and 110.
enum : uint16_t {
  GXADMIN_DSYNC_SYNC_SERVERS = 1,
  GXADMIN_DSYNC_NUM_BACKUPS = 2,
  GXADMIN_DSYNC_MAX_BACKUPS = 4,
  GXADMIN_DSYNC_CLUSTER_NAME = 8,
  GXADMIN_DSYNC_DEL_SYNC_SERVER = 16,
};

GXAdmin* GXCreateDSyncAdmin(GXDSyncModule* module);
