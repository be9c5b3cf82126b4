// The transaction manager's settings.
#pragma once

#include "gx/setting_rows.h"

// The switch and the phase-2 wait; then the toolkit's values (log volumes,
// time-outs, traces), read by the toolkit manager (toolkit_mgr.cpp).
inline constexpr GXSettingRow kTxnMgrSettings[] = {
    {.path = "TXNMGR", .name = "IsEnabled", .type = GXSettingType::Flag, .defaultValue = 0, .min = 0,
     .max = 0xFFFFFFFFll,
     .description = "nonzero: the engine's transaction manager runs (not configured: on when the environment has "
                    "TXNMGR_ENABLED)"},
    {.path = "TXNMGR", .name = "CommitWaitSeconds", .defaultValue = 60, .min = 1, .max = 3600,
     .description = "seconds a decided transaction waits for its phase 2"},
    // Read by the toolkit manager when the manager runs; a value marked
    // required stops the start when it is missing.
    {.path = "TXNMGR", .name = "TxnTimeout", .defaultValue = 300, .min = 0, .max = 0xFFFFFFFFll,
     .description = "seconds a transaction may run"},
    {.path = "TXNMGR", .name = "DirectoryRoot", .type = GXSettingType::Text,
     .description = "directory of the engines' transaction files (required, no \"..\")", .adminId = 10},
    {.path = "TXNMGR", .name = "MirrorDirectoryRoot", .type = GXSettingType::Text,
     .description = "directory of the mirrored restart files (required, no \"..\")", .adminId = 20},
    {.path = "TXNMGR", .name = "GlobalTxnEnabled", .type = GXSettingType::Flag, .defaultValue = 1, .min = 0,
     .max = 0xFFFFFFFFll, .description = "nonzero: transactions across engines and resource managers run"},
    {.path = "TXNMGR\\ENG<n>", .name = "TraceSpecification", .type = GXSettingType::Text,
     .description = "what the toolkit traces", .defaultText = "tmxa=none"},
    {.path = "TXNMGR\\ENG<n>", .name = "TraceDestination", .type = GXSettingType::Text,
     .description = "file of the trace, below the engine's directory, or stderr", .defaultText = "txnmgrTrace"},
    {.path = "TXNMGR\\ENG<n>", .name = "LogVolumeDiskName", .type = GXSettingType::Text,
     .description = "the log volume: a path below the engine's or the mirror directory (required)", .adminId = 30},
    {.path = "TXNMGR\\ENG<n>", .name = "IsRawPartition", .min = 0, .max = 0xFFFFFFFFll,
     .description = "nonzero: the log volume is a raw partition (required)"},
    {.path = "TXNMGR\\ENG<n>", .name = "LogVolumeOffset", .min = 0, .max = 0xFFFFFFFFll,
     .description = "where the log volume starts on a raw partition (required for one)"},
    {.path = "TXNMGR\\ENG<n>", .name = "LogVolumeSize", .min = 0, .max = 0xFFFFFFFFll,
     .description = "size of the log volume on a raw partition (required for one)"},
    {.path = "TXNMGR\\ENG<n>", .name = "AdminMode", .min = 0, .max = 0xFFFFFFFFll,
     .description = "nonzero: the engine's transactions are left for administration at recovery (required; "
                    "commands 665 and 782 read and set it)"},
};
// The toolkit manager's rows, by what they hold.
inline constexpr const GXSettingRow& kTxnTimeoutRow = kTxnMgrSettings[2];
// These references are bound by position, here to the fourth row. A row inserted or moved above
// shifts them to another setting, and the compiler accepts that while the index is below 13, the
// number of rows. Change the table and these indices together.
inline constexpr const GXSettingRow& kTxnDirectoryRootRow = kTxnMgrSettings[3];
// Both roots are text rows of the same shape, so exchanging indices 3 and 4 would compile and swap
// the two directories. Commands 100 and 110 tell them apart by adminId, 20 for this one and 10 for
// the other.
inline constexpr const GXSettingRow& kTxnMirrorRootRow = kTxnMgrSettings[4];
// Unlike IsEnabled, whose default is 0, this flag is 1 when nothing is configured. Its range runs
// to 0xFFFFFFFF, so 2 counts as on just as 1 does; test it for nonzero and not for equality with
// 1.
inline constexpr const GXSettingRow& kTxnGlobalRow = kTxnMgrSettings[5];
// From this index to 12 the rows lie under TXNMGR\ENG<n>, while 0 to 5 lie under plain TXNMGR and
// are shared. The path holds a placeholder for the engine, so one row describes a separate value
// for each engine.
inline constexpr const GXSettingRow& kTxnTraceSpecRow = kTxnMgrSettings[6];
// The default is a file name, not an empty text, so leaving the value out does not mean "no
// destination". GXTxnInitTrace compares its destination with "stderr" exactly; "STDERR", for
// example, would be opened as a file.
inline constexpr const GXSettingRow& kTxnTraceDestRow = kTxnMgrSettings[7];
// The only engine row with an adminId, 30, which is how commands 100 and 110 reach it; the two
// trace texts have none. By its description the path depends on rows 3 and 4, so moving either
// root concerns this value too.
inline constexpr const GXSettingRow& kTxnLogDiskRow = kTxnMgrSettings[8];
// Decides whether the next two rows matter: with 0 the offset and size may be missing, with 1 both
// are required. The row names no type or default, so it takes those that GXSettingRow gives to
// members left out.
inline constexpr const GXSettingRow& kTxnRawPartitionRow = kTxnMgrSettings[9];
// Zero is within the range and is a possible start of the volume, so a missing offset cannot be
// recognised by comparing the value with 0. Whether it was configured has to be known separately
// from the number itself.
inline constexpr const GXSettingRow& kTxnLogOffsetRow = kTxnMgrSettings[10];
// Offset and size are each limited to 32 bits, but their sum is not: 0xFFFFFFFF plus 1 is
// 0x100000000. Code that works out the end of the volume from both rows needs 64-bit arithmetic,
// or the result wraps to 0.
inline constexpr const GXSettingRow& kTxnLogSizeRow = kTxnMgrSettings[11];
// The last row of the table, index 12 of 13. A new setting appended after it gets index 13 and
// leaves every reference here correct. It has no adminId, so it is reached through commands 665
// and 782 and not through 100 and 110.
inline constexpr const GXSettingRow& kTxnAdminModeRow = kTxnMgrSettings[12];

// The administration object's commands ("Module Txnmgr"): without the
// specific flag 100 and 110 set and get the text rows by id, then go on to
// the base; with it, the commands below (their inbuf layouts,
// txn_admin_args.h).
inline constexpr GXCommandRow kTxnMgrCommands[] = {
    {100, false, "set", "set DirectoryRoot (10), MirrorDirectoryRoot (20), this engine's LogVolumeDiskName (30)"},
    {110, false, "get", "the texts of ids 10, 20 and 30"},
    {510, true, "AbortTran", "abort transaction (inbuf: u32)"},
    {520, true, "AddMirror", "add mirror (inbuf: t t)"},
    {525, true, "AddTrace", "add trace (inbuf: t)"},
    {530, true, "accepted", "accepted; nothing is done"},
    {540, true, "accepted", "accepted; nothing is done"},
    {545, true, "CreateMirror", "create mirror (inbuf: t t t)"},
    {550, true, "CreatePhysicalVol", "create physical volume (inbuf: t u32 u32 [t u32 u32])"},
    {555, true, "CreateRM", "create resource manager (inbuf: t t t t u16)"},
    {560, true, "DestroyDisk", "destroy disk (inbuf: t)"},
    {570, true, "accepted", "accepted; nothing is done"},
    {580, true, "DestroyPhysicalVol", "destroy physical volume (inbuf: t)"},
    {585, true, "DeleteRM", "delete resource manager (inbuf: t)"},
    {587, true, "DestroyMirror", "destroy mirror (inbuf: t t)"},
    {590, true, "accepted", "accepted; nothing is done"},
    {593, true, "DumpComponent", "dump component (inbuf: t)"},
    {597, true, "DumpRingbuffer", "dump ringbuffer (inbuf: t u16)"},
    {600, true, "accepted", "accepted; nothing is done"},
    {610, true, "accepted", "accepted; nothing is done"},
    {630, true, "accepted", "accepted; nothing is done"},
    {640, true, "ExpandLogicalVol", "expand logical volume (inbuf: t u32)"},
    {650, true, "ExpandPhysicalVol", "expand physical volume (inbuf: t t)"},
    {660, true, "ForceTransaction", "force transaction (inbuf: u32 u16 u16)"},
    {665, true, "GetAdminMode", "get admin mode (inbuf: u16)"},
    {666, true, "GetDirectoryRoot", "get directory root (no arguments)"},
    {667, true, "GetLogVolPath", "get log volume path (inbuf: u16)"},
    {668, true, "GetMaxThread", "XAReqMgr's ThreadMax (no arguments)"},
    {669, true, "GetMinThread", "XAReqMgr's ThreadMin (no arguments)"},
    {670, true, "InitializeDisk", "initialize disk (inbuf: t)"},
    {671, true, "GetMirDirectoryRoot", "get mirror directory root (no arguments)"},
    {680, true, "ListLogicalVols", "list logical volumes (inbuf: u16)"},
    {690, true, "ListPhysicalVols", "list physical volumes (no arguments)"},
    {695, true, "ListRM", "list resource manager (no arguments)"},
    {697, true, "ListTrace", "list trace (no arguments)"},
    {700, true, "ListTran", "list transaction (inbuf: t t t)"},
    {710, true, "RelocatePhysicalVol", "relocate physical volume (inbuf: t u32 [t u32 u32 t u32])"},
    {715, true, "QueryApplId", "query application id (no arguments)"},
    {720, true, "QueryLogVol", "query log volume (inbuf: t)"},
    {730, true, "QueryLogicalVol", "query logical volume (inbuf: t)"},
    {740, true, "accepted", "accepted; nothing is done"},
    {750, true, "QueryPhysicalVol", "query physical volume (inbuf: t)"},
    {760, true, "QueryTransaction", "query transaction (inbuf: u32 u16 u16 u16 u16)"},
    {765, true, "RedirectTrace", "redirect trace (inbuf: t)"},
    {780, true, "accepted", "accepted; nothing is done"},
    {782, true, "SetAdminMode", "set admin mode (inbuf: u16 u16)"},
    {783, true, "SetDirectoryRoot", "set directory root (inbuf: t)"},
    {784, true, "SetLogVolPath", "set log volume path (inbuf: u16 t)"},
    {785, true, "SetRM", "set resource manager (inbuf: t t t u16)"},
    {786, true, "SetMaxThread", "set XAReqMgr's ThreadMax (inbuf: u32)"},
    {787, true, "SetMinThread", "set XAReqMgr's ThreadMin (inbuf: u32)"},
    {788, true, "SetMirDirectoryRoot", "set mirror directory root (inbuf: t)"},
    {790, true, "accepted", "accepted; nothing is done"},
    {800, true, "SyncMirrors", "sync mirrors (inbuf: t)"},
    {810, true, "UnmapLogicalVol", "unmap logical volume (inbuf: t)"},
    {820, true, "GetGlobConnCount", "get global connection count (no arguments)"},
};
