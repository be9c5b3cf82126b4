// The synchroniser's settings. The cluster's values are read below
// SOFTWARE\Brevanta\Application Server\Clusters\<cluster name> at the first
// Init (SyncTimerInterval and SyncPersChunkSz found directly under Clusters
// move into the cluster's key); a value out of its bounds gives the default.
#pragma once

#include "dsync_persist.h"
#include "gx/setting_rows.h"

// Describes the synchroniser's tunable values and its administration commands as constant tables,
// so that bounds, defaults and help text sit beside the names they belong to. The enumeration
// numbers the rows of the settings table, and the order of the two lists is what ties them
// together. The command table stands apart: it pairs each command number with both states of the
// specific flag and outlines the buffer layouts. Nothing here reads the registry or runs a
// command.
inline constexpr char kDSyncClusterPath[] = "SOFTWARE\\Brevanta\\Application Server\\Clusters\\<cluster>";

// Each enumerator equals the index of its row in kDSyncSettings: kDSyncRowFailOverDelay is 7, and
// element 7 is FailOverDelaySeconds. Insert, remove or move an entry in both lists together; a
// shift in one still compiles but pairs names with the wrong rows.
enum : uint8_t {
  kDSyncRowTimerInterval,
  kDSyncRowPersChunk,
  kDSyncRowMaxHops,
  kDSyncRowMaxBackups,
  kDSyncRowReplyTimeout,
  // Zero is within this row's bounds and means no limit, not an immediate give-up.
  kDSyncRowRetryLimit,
  kDSyncRowReconnectPause,
  kDSyncRowFailOverDelay,
  kDSyncRowPolleeWait,
  kDSyncRowVoteRetry,
  // The one row whose path is not the cluster's key.
  kDSyncRowDebug,
};

// Bounds replace rather than clamp: a SyncTimerInterval of 0 or 90000 lies outside 1 to 86400 and
// gives 60, not the nearer bound. The designated initialisers must keep the order in which
// GXSettingRow declares its fields.
inline constexpr GXSettingRow kDSyncSettings[] = {
    {.path = kDSyncClusterPath, .name = "SyncTimerInterval", .defaultValue = 60, .min = 1, .max = 86400,
     .description = "seconds between the synchroniser's timer ticks (time-outs, lease checks)"},
    {.path = kDSyncClusterPath, .name = "SyncPersChunkSz", .defaultValue = GXDSYNC_PERS_DEFAULT_CHUNK, .min = 0,
     .max = 0xFFFFFFFFll, .description = "records per chunk of the persistent store"},
    {.path = kDSyncClusterPath, .name = "MaxHops", .defaultValue = 0, .min = 0, .max = 0xFFFFFFFFll,
     .description = "read and kept; no hop limit is applied"},
    {.path = kDSyncClusterPath, .name = "MaxBackups", .defaultValue = 0, .min = 0, .max = 0xFFFFFFFFll,
     .zeroMeans = "no Backups: when the Primary is lost each engine goes LOCAL",
     .description = "Backups the Primary keeps of the cluster's state"},
    {.path = kDSyncClusterPath, .name = "SyncReplyTimeoutSeconds", .defaultValue = 60, .min = 1, .max = 3600,
     .description = "seconds a request waits for its reply"},
    {.path = kDSyncClusterPath, .name = "SyncRetryLimitSeconds", .defaultValue = 0, .min = 0, .max = 86400,
     .zeroMeans = "sends to the Primary retry until sent", .description = "seconds the sends to the Primary retry"},
    {.path = kDSyncClusterPath, .name = "ReconnectPauseSeconds", .defaultValue = 5, .min = 0, .max = 300,
     .description = "seconds a peer that could not be reached is left alone before it is tried again"},
    {.path = kDSyncClusterPath, .name = "FailOverDelaySeconds", .defaultValue = 10, .min = 0, .max = 300,
     .description = "seconds a Backup waits, once the Primary is lost, before it polls"},
    {.path = kDSyncClusterPath, .name = "PolleeWaitSeconds", .defaultValue = 2, .min = 0, .max = 300,
     .description = "seconds a fail-over waits before it looks whether the polled engine is reachable"},
    {.path = kDSyncClusterPath, .name = "VoteRetrySeconds", .defaultValue = 5, .min = 0, .max = 300,
     .description = "seconds between the rounds of a fail-over vote"},
    {.path = "ENG\\<n>", .name = "SyncDebug", .defaultValue = 0, .min = 0, .max = 0xFFFFFFFFll,
     .description = "nonzero: the synchroniser prints its debugging lines (the engine's key first, then ENG)"},
};

// The administration object's commands ("Synchronizer Basic"), with or
// without the specific flag alike; each then goes on to the base's part.
inline constexpr GXCommandRow kDSyncCommands[] = {
    {110, false, "query",
     "a question about the cluster (inbuf: u16 operation at byte 1; outbuf: u16 length, the answer)"},
    {110, true, "query", "as without the flag"},
    {100, false, "change",
     "a change of the cluster's configuration (inbuf: u16 count, u16 operation at byte 3, "
     "its records from byte 6)"},
    {100, true, "change", "as without the flag"},
};
