// GXTxnAdmin ("Module Txnmgr"): the transaction manager's administration
// object, a command table on the module. Without the specific flag, 100
// and 110 set and get the texts "DirectoryRoot" (id 10),
// "MirrorDirectoryRoot" (20) and "LogVolumeDiskName" (30) and then go on
// to the base handling. With it: transactions, settings, resource
// managers, the kit's trace and its log volumes (see README.md for the
// commands and their layouts).
//
// Every command's arguments are read by its layout (txn_admin_args.h)
// before it runs: an "inbuf" that ends early, or a text without its NUL,
// gives GXE_NOTAVAILABLE and changes nothing.
#pragma once

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "gx/admin_commands.h"
#include "txn_admin_args.h"
#include "txn_admin_io.h"

class GXTxnMgrModule;

// What a command has to work with.
struct GXTxnCmd {
  GXTxnMgrModule& module;
  IGXValList* out;
  IGXContext* context;
  GXTxnAdminCall call;
  std::vector<GXTxnArg> args;
  uint32_t N(size_t i) const { return i < args.size() ? args[i].number : 0; }
  const std::string& T(size_t i) const {
    static const std::string kEmpty;
    return i < args.size() ? args[i].text : kEmpty;
  }
};

// What the trace commands keep between calls: where the kit's trace goes.
struct GXTxnTraceState {
  std::mutex mutex;
  FILE* file = nullptr;  // the file upcall's stream; none at start
  bool ownFile = false;  // a file this object opened (closed when replaced)
  std::string destination = "ringbuffer";
};

using GXTxnAdmin = GXCommandAdmin<GXTxnMgrModule>;
GXTxnAdmin::Commands GXTxnAdminCommands();

// The command groups (txn_admin_*.cpp).
HRESULT GXTxnCreateRM(GXTxnCmd& cmd);
HRESULT GXTxnDeleteRM(GXTxnCmd& cmd);
HRESULT GXTxnSetRM(GXTxnCmd& cmd);
HRESULT GXTxnListRM(GXTxnCmd& cmd);
HRESULT GXTxnAddTrace(GXTxnCmd& cmd);
HRESULT GXTxnRedirectTrace(GXTxnCmd& cmd);
HRESULT GXTxnDumpComponent(GXTxnCmd& cmd);
HRESULT GXTxnDumpRingbuffer(GXTxnCmd& cmd);
HRESULT GXTxnListTrace(GXTxnCmd& cmd);
// The trace file this object opened, closed (the module's end).
void GXTxnCloseTrace(GXTxnTraceState& state);
// The log volume commands (txn_admin_vol.cpp); RemoveMirror has no command number.
HRESULT GXTxnAddMirror(GXTxnCmd& cmd);
HRESULT GXTxnRemoveMirror(GXTxnCmd& cmd);
HRESULT GXTxnCreateMirror(GXTxnCmd& cmd);
HRESULT GXTxnCreatePhysicalVol(GXTxnCmd& cmd);
HRESULT GXTxnDestroyDisk(GXTxnCmd& cmd);
HRESULT GXTxnDestroyPhysicalVol(GXTxnCmd& cmd);
HRESULT GXTxnDestroyMirror(GXTxnCmd& cmd);
HRESULT GXTxnExpandLogicalVol(GXTxnCmd& cmd);
HRESULT GXTxnExpandPhysicalVol(GXTxnCmd& cmd);
HRESULT GXTxnInitializeDisk(GXTxnCmd& cmd);
HRESULT GXTxnListLogicalVols(GXTxnCmd& cmd);
HRESULT GXTxnListPhysicalVols(GXTxnCmd& cmd);
HRESULT GXTxnRelocatePhysicalVol(GXTxnCmd& cmd);
HRESULT GXTxnQueryLogVol(GXTxnCmd& cmd);
HRESULT GXTxnQueryLogicalVol(GXTxnCmd& cmd);
HRESULT GXTxnQueryPhysicalVol(GXTxnCmd& cmd);
HRESULT GXTxnSyncMirrors(GXTxnCmd& cmd);
HRESULT GXTxnUnmapLogicalVol(GXTxnCmd& cmd);
// An open string with the values of "PWD" and "Password" shown as "****".
std::string GXTxnMaskOpenString(const std::string& open);
