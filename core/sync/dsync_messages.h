// Message ids of the synchroniser (facility 0x2A, database "gxdsync").
#pragma once

enum : unsigned long {
  GXMSG_DSYNC_NO_CONFIG = 0x802A0001,        // where
  GXMSG_DSYNC_SEND_FAILED = 0x802A0002,      // peer and where
  GXMSG_DSYNC_NO_CONNMGR = 0x802A0003,       // where
  GXMSG_DSYNC_NO_PRIMARY = 0x802A0004,       // where
  GXMSG_DSYNC_NULL_ARGUMENT = 0x802A0006,    // operation
  GXMSG_DSYNC_NO_REPLY = 0x802A0008,         // operation, error
  GXMSG_DSYNC_DEMOTED = 0x802A0009,          // peer
  GXMSG_DSYNC_REGISTER_FAILED = 0x802A000B,  // operation, error
  GXMSG_DSYNC_WRONG_KIND = 0x802A000E,       // type word
  GXMSG_DSYNC_NO_ROOT = 0x802A0007,          // operation
  GXMSG_DSYNC_NO_WRTOKEN = 0x802A0012,       // operation
  GXMSG_DSYNC_FETCH_FAILED = 0x802A001C,     // path
  GXMSG_DSYNC_ORDINAL = 0x802A001E,          // operation
  GXMSG_DSYNC_PATH_TOO_LONG = 0x802A001F,    // limit, operation
  GXMSG_DSYNC_NO_PRIMARY_YET = 0x802A0024,   // where
  GXMSG_DSYNC_NOMINATED = 0x802A0025,        // own address, Primary's address
  GXMSG_DSYNC_PRIMARY = 0x802A0027,          // host, port, MaxBackups
  GXMSG_DSYNC_SECONDARY = 0x802A0028,        // host, port, MaxBackups
  GXMSG_DSYNC_PEER_BROKEN = 0x802A002E,      // peer and where
  GXMSG_DSYNC_NO_MEMORY = 0x802A002F,        // operation
  GXMSG_DSYNC_BAD_SENDER = 0x802A0035,       // subtype, connection's engine, claimed
  GXMSG_DSYNC_BAD_MESSAGE = 0x802A0036,      // subtype, sender, field
  GXMSG_DSYNC_BAD_SERVER = 0x802A0039,       // SyncServers name
  GXMSG_DSYNC_OTHER_PRIMARY = 0x802A0037,    // the engine that announced itself
  GXMSG_DSYNC_SEC_LIST_FAILED = 0x802A000C,  // where
  GXMSG_DSYNC_CLIENT_LIST_FAILED = 0x802A000D,  // where
  GXMSG_DSYNC_UNPACK_FAILED = 0x802A0021,    // where
  GXMSG_DSYNC_PACK_FAILED = 0x802A0023,      // where
  GXMSG_DSYNC_BACKUP_DROPPED = 0x802A002A,   // the backup's address
  GXMSG_DSYNC_SECONDARY_LOST = 0x802A002B,   // the secondary's address
  GXMSG_DSYNC_CLIENT_LOST = 0x802A002C,      // the client's address
  GXMSG_DSYNC_UNKNOWN_PATH = 0x802A0013,     // where: path
  GXMSG_DSYNC_NO_PAYLOAD = 0x802A0014,       // where
  GXMSG_DSYNC_BAD_RELINQUISH = 0x802A0015,   // path
  GXMSG_DSYNC_RELINQUISH_UNKNOWN = 0x802A0016,  // path
  GXMSG_DSYNC_QUEUE_EMPTY = 0x802A0017,      // path
  GXMSG_DSYNC_RECLAIM_NOT_HELD = 0x802A0018, // path
  GXMSG_DSYNC_RECLAIM_UNKNOWN = 0x802A001B,  // path
  GXMSG_DSYNC_RECLAIM_TIMED_OUT = 0x802A0038,  // the target and the path
  GXMSG_DSYNC_REMOVE_PARENT = 0x802A0010,    // path
  GXMSG_DSYNC_REMOVE_FAILED = 0x802A0011,    // path
  GXMSG_DSYNC_BAD_ATTRS = 0x802A001A,        // where
  GXMSG_DSYNC_PERS_WRITE = 0x802A0005,       // operation, file kind, errno
  GXMSG_DSYNC_PERS_OPEN = 0x802A0022,        // file, kind, errno
  GXMSG_DSYNC_CONN_LOST = 0x802A002D,        // own address, Primary's address
  GXMSG_DSYNC_NO_BACKUP_LOCAL = 0x802A000F,  // own address
  GXMSG_DSYNC_LOCAL_NO_BACKUPS = 0x802A001D, // own address
  GXMSG_DSYNC_NEW_PRIMARY = 0x802A0026,      // own address, the new Primary's
  GXMSG_DSYNC_BECAME_PRIMARY = 0x802A0029,   // own address, curBackups
  GXMSG_DSYNC_VOTER_LOST = 0x802A0030,       // where, the voter
  GXMSG_DSYNC_VOTE_AGAINST = 0x802A0031,     // the voter and its choice
  GXMSG_DSYNC_UNKNOWN_MEMBER = 0x802A0020,   // the member
};
