// Message ids of the synchroniser (facility 0x2A, database "gxdsync").
#pragma once

enum : unsigned long {
  GXMSG_DSYNC_NO_CONFIG = 0x802A0001,        // where
  GXMSG_DSYNC_ACCESS_SEND = 0x802A0002,      // where
  GXMSG_DSYNC_NO_CONNMGR = 0x802A0003,       // where
  GXMSG_DSYNC_NO_PRIMARY = 0x802A0004,       // where
  GXMSG_DSYNC_NULL_ARGUMENT = 0x802A0006,    // operation
  GXMSG_DSYNC_NO_ROOT = 0x802A0007,          // operation
  GXMSG_DSYNC_NO_WRTOKEN = 0x802A0012,       // operation
  GXMSG_DSYNC_FETCH_FAILED = 0x802A001C,     // path
  GXMSG_DSYNC_ORDINAL = 0x802A001E,          // operation
  GXMSG_DSYNC_PATH_TOO_LONG = 0x802A001F,    // limit, operation
  GXMSG_DSYNC_NO_MEMORY = 0x802A002F,        // operation
};
