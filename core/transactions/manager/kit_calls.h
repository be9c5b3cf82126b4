// The transaction kit as the manager reaches it: libEncServer_nodce opened
// at run time from the directory of the manager's own library, every call
// resolved by name into one table.
#pragma once

#include <string>

#include "txkit/comm.h"
#include "txkit/log.h"
#include "txkit/restart.h"
#include "txkit/tmxa.h"
#include "txkit/trace.h"
#include "txkit/tran.h"
#include "txkit/vol.h"

#define GX_KIT_CALLS(X)                                                                                       \
  X(encina_StatusToString) X(tran_StandardEnvironment) X(tran_SpecialEnvironment) X(tran_Init) X(tran_Ready) \
  X(tran_ApplIdLocal) X(tran_ApplIsRecoverable) X(tmxa_RegisterRMI) X(tmxa_Init) X(tmxa_OpenRMIs)            \
  X(restart_Initialize) X(restart_ReadRestartData) X(restart_WriteRestartData) X(vol_Init)                   \
  X(vol_InitializeDisk) X(vol_CreatePhysicalVol) X(vol_CreateLogicalVol) X(log_InitVol) X(log_CreateLogFile) \
  X(trace_RegisterModuleWithNamesAndVersion) X(trace_AddTraceSpecification) X(trace_Register)                \
  X(trace_FileUpcall) X(trace_FormatBuffer) X(trace_SetBackTraceFile) X(trace_Event) X(trace_Warning)        \
  X(trace_Audit) X(trace_DumpRingBuffer) X(tran_Begin) X(tran_End) X(tran_Abort)                             \
  X(tran_RequireDistributedOutcome) X(tran_ProlongResolution) X(tran_RequestPromptFinish)                    \
  X(tran_CallBeforeAbort) X(tran_CallTransactionallyBeforePrepare) X(tran_CallAfterResolution)              \
  X(tran_CallAfterFinished) X(tran_GetLocalState) X(tran_GetGlobalState) X(tran_PropertyRetrieve)           \
  X(tran_PropertyValueData) X(tran_PropertyValueLength) X(tran_PropertyValueDestroy)                         \
  X(tran_PropertyValueArrayDestroy) X(tran_Alarm) X(threadTid_Begin) X(threadTid_End) X(threadTid_Lookup)          \
  X(trace_Terminate) X(log_Open) X(log_Close) X(log_StatFile) X(log_CreateArchive) X(log_SetArchiveTail)          \
  X(log_ReadRestart) X(log_WriteRestart) X(log_WriteRecord) X(log_CheckLsn) X(log_OpenCursor) X(log_ReadCursor)    \
  X(log_CloseCursor) X(tran_RecInit) X(tran_RecDynamicallyRegisters) X(tran_RecRegister) X(tran_RecReadOnly)       \
  X(tran_RecReplay) X(tran_LogRecordCons) X(tran_LogRecordData) X(tran_LogRecordLength) X(tran_LogRecordDestroy) \
  X(tran_AddressCons) X(tran_AddressCreate) X(tran_AddressData) X(tran_AddressLength) X(tran_AddressDestroy)        \
  X(tran_AddressEqual) X(tran_ApplIdCons) X(tran_ApplIdData) X(tran_ApplIdLength) X(tran_ApplIdDestroy)             \
  X(tran_ApplIdEqual) X(tran_MessageCons) X(tran_MessageData) X(tran_MessageLength) X(tran_MessageDestroy)          \
  X(tran_MessageIdentical) X(tran_CallDuringRestart) X(tran_AddressFamilyCreate) X(tran_AddressFamilyDestroy)    \
  X(tran_CommInit) X(tran_CommServiceAlwaysSendsReply) X(tran_CommSendingBlindRequest)                             \
  X(tran_CommIdentifyBlindRequest) X(tran_CommReceivedReply) X(tran_CommReceivedRequest) X(tran_CommSendingReply) \
  X(tran_CommReceived) X(tran_ForciblyFinish) X(tran_ForceHeuristicOutcome) X(tran_ListTransactions)               \
  X(tran_TidArrayDestroy) X(tran_PropertySearch) X(tran_PropertyValueCons) X(trace_QueryComponents)                 \
  X(trace_FreeList) X(trace_QueryModule) X(trace_Unregister) X(log_StatVol) X(log_Free) X(vol_AddMirror)            \
  X(vol_DestroyDisk) X(vol_DestroyPhysicalVol) X(vol_ExpandLogicalVol) X(vol_ExpandPhysicalVol) X(vol_Free)         \
  X(vol_GetDiskInfo) X(vol_GetLogicalByName) X(vol_GetLogicalVolInfo) X(vol_GetLogicalVolList)                      \
  X(vol_GetPhysicalByName) X(vol_GetPhysicalVolInfo) X(vol_GetPhysicalVolList) X(vol_RelocatePhysicalVol)           \
  X(vol_RemoveMirror) X(vol_SyncLogicalVol) X(vol_UnmapLogicalVol) X(vol_VerifyDisk)

struct GXKitCalls {
#define GX_KIT_FIELD(name) decltype(&::name) name = nullptr;
  GX_KIT_CALLS(GX_KIT_FIELD)
#undef GX_KIT_FIELD
  const tran_propertyKey_t* globalIdentifierKey = nullptr;  // TRAN_PROPERTY_KEY_GLOBAL_IDENTIFIER
  // The recovery optimisations the kit supports.
  const unsigned* recOptimizationsSize = nullptr;
  const unsigned char* recOptimizationsSupported = nullptr;
};

// The kit's file name.
inline constexpr char GX_KIT_LIBRARY[] = "libEncServer_nodce.so";

// Opens the kit from `dir` (once per copy of the manager's library; later
// calls give the first answer). False, with the file's path in `path`, when
// the library or one of its calls is missing.
bool GXLoadKit(const std::string& dir, std::string* path);
// The table; valid after GXLoadKit succeeded.
const GXKitCalls& GXKit();
// The directory of the manager's own library.
std::string GXTxnMgrLibraryDir();
