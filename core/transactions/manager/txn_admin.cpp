// The transaction manager's command table, the argument reader, and the
// configuration, setting and transaction commands (txn_admin.h).
#include "txn_admin.h"

#include <array>
#include <cstring>
#include <iterator>
#include <utility>

#include "gx/admin_codec.h"
#include "gx/engine_identity.h"
#include "gx/gds.h"
#include "kit_calls.h"
#include "txnmgr_module.h"
#include "txnmgr_settings.h"

namespace {

constexpr HRESULT kFail = kTxnAdminFail;

// --- Configuration values (100 and 110) ------------------------------------

std::string EngineKey(unsigned engine) { return "TXNMGR\\ENG" + std::to_string(engine); }
std::string ThisEngineKey() { return EngineKey(GXGetThisEngineNumber() & 0xFFFF); }

// The text rows with an id; the log volume's is this engine's.
const GXSettingRow* FindConfigValue(uint16_t id) {
  const GXSettingRow* row = GXFindSettingRow(kTxnMgrSettings, id);
  return row && row->type == GXSettingType::Text ? row : nullptr;
}
std::string KeyOf(const GXSettingRow& row) { return &row == &kTxnLogDiskRow ? ThisEngineKey() : row.path; }

HRESULT SetValues(GXTxnMgrModule&, IGXValList* in, IGXValList*, IGXContext* context) {
  uint8_t flag = 0;
  return GXAdminDecodeSetText(
      in, &flag,
      [context](uint16_t id, const std::string& text) -> HRESULT {
        const GXSettingRow* v = FindConfigValue(id);
        if (!v) return kFail;
        return GXGDSCurrentSetString(context, KeyOf(*v).c_str(), v->name, text.c_str());
      },
      true);
}

HRESULT GetValues(GXTxnMgrModule&, IGXValList* in, IGXValList*, IGXContext* context) {
  uint8_t flag = 0;
  return GXAdminEncodeGetText(in, &flag, [context](uint16_t id, std::string* text) -> HRESULT {
    const GXSettingRow* v = FindConfigValue(id);
    if (!v) return kFail;
    return GXGDSCurrentHierGetText(context, KeyOf(*v).c_str(), v->name, text);
  });
}

// --- Replies -----------------------------------------------------------------

HRESULT ReplyText(GXTxnCmd& cmd, const std::string& text) {
  GXTxnAdminItems items;
  items.Text(text);
  return cmd.call.Reply(items);
}

HRESULT ReplyNumber(GXTxnCmd& cmd, uint32_t value) {
  GXTxnAdminItems items;
  items.U32(value);
  return cmd.call.Reply(items);
}

// A text setting: the reply holds it, or the read's failure.
HRESULT ReplySetting(GXTxnCmd& cmd, const std::string& key, const char* name) {
  std::string text;
  if (HRESULT hr = GXGDSCurrentHierGetText(cmd.context, key.c_str(), name, &text); hr != GX_OK && hr != GXE_GDS_NOTFOUND)
    return hr;
  return ReplyText(cmd, text);
}

constexpr char kXaReqMgrKey[] = "REQ\\XAReqMgr";
std::string XaReqMgrKey() { return "ENG\\" + std::to_string(GXGetThisEngineNumber() & 0xFFFF) + "\\" + kXaReqMgrKey; }

HRESULT ReplyThreadLimit(GXTxnCmd& cmd, const char* name, unsigned long def) {
  unsigned long value = def;
  GXGDSCurrentHierGetLong(cmd.context, XaReqMgrKey().c_str(), name, &value, def, 0, 0);
  return ReplyNumber(cmd, static_cast<uint32_t>(value));
}

// --- Transactions --------------------------------------------------------

HRESULT AbortTran(GXTxnCmd& cmd) {
  if (encina_status_t rc = GXKit().tran_Abort(cmd.N(0))) GXTxnAdminKitErr(cmd.out, rc);
  return GX_OK;
}

HRESULT ForceTransaction(GXTxnCmd& cmd) {
  const GXKitCalls& kit = GXKit();
  const encina_status_t rc = cmd.N(2) == TRAN_FORCE_FINISH ? kit.tran_ForciblyFinish(cmd.N(0), cmd.N(1), cmd.N(2))
                                                           : kit.tran_ForceHeuristicOutcome(cmd.N(0), cmd.N(1), cmd.N(2));
  if (rc) GXTxnAdminKitErr(cmd.out, rc);
  return GX_OK;
}

constexpr tran_propertyKey_t kOriginatorKey{{0, 1}};
constexpr tran_propertyKey_t kBranchesKey{{0, 8}};
constexpr tran_propertyKey_t kGlobalIdKey{{0, 9}};

HRESULT ListTran(GXTxnCmd& cmd) {
  const GXKitCalls& kit = GXKit();
  // The first filter given: 00 09, else 00 08 (the second or the third).
  const tran_propertyKey_t* key = nullptr;
  std::string filter;
  for (size_t i = 0; i < 3 && !key; ++i) {
    if (cmd.T(i).empty()) continue;
    if (!GXTxnUnhex(cmd.T(i), &filter)) {
      GXTxnAdminOutErr(cmd.out, "Invalid hexadecimal value: a digit is missing");
      return GX_OK;
    }
    key = i == 0 ? &kGlobalIdKey : &kBranchesKey;
  }
  tran_tid_t* tids = nullptr;
  unsigned count = 0;
  encina_status_t rc = 0;
  if (key) {
    tran_propertyValue_t value = nullptr;
    rc = kit.tran_PropertyValueCons(filter.data(), static_cast<unsigned>(filter.size()), &value);
    if (rc == 0) rc = kit.tran_PropertySearch(key, value, &tids, &count);
    if (value) kit.tran_PropertyValueDestroy(value);
  } else {
    rc = kit.tran_ListTransactions(&tids, &count);
  }
  if (rc) count = 0;
  // The states are read and the reply formatted from the kit's copy of the
  // list: no table of the manager is held meanwhile.
  GXTxnAdminItems items;
  items.Reserve(20 * static_cast<size_t>(count) + 4);
  items.U32(count);
  for (unsigned i = 0; i < count; ++i) {
    int state = 0, heuristic = 0;
    if (kit.tran_GetLocalState(tids[i], &state, &heuristic)) state = -1;
    items.U32(tids[i]);
    const char* name = GXTxnStateName(state);
    items.Text(name, std::strlen(name));
  }
  if (tids) kit.tran_TidArrayDestroy(tids);
  return GXTxnAdminListReply(cmd.out, items);
}

// The values of one property, as hexadecimal texts; false (the kit's status
// under "outerr") when the kit cannot read them.
bool PropertyTexts(GXTxnCmd& cmd, const tran_propertyKey_t& key, std::vector<std::string>* texts) {
  const GXKitCalls& kit = GXKit();
  tran_propertyValue_t* values = nullptr;
  unsigned count = 0;
  if (encina_status_t rc = kit.tran_PropertyRetrieve(cmd.N(0), &key, &values, &count)) {
    GXTxnAdminKitErr(cmd.out, rc);
    return false;
  }
  for (unsigned i = 0; i < count; ++i) {
    texts->push_back(GXTxnHex(kit.tran_PropertyValueData(values[i]), kit.tran_PropertyValueLength(values[i])));
    kit.tran_PropertyValueDestroy(values[i]);
  }
  if (values) kit.tran_PropertyValueArrayDestroy(values);
  return true;
}

HRESULT QueryTransaction(GXTxnCmd& cmd) {
  const bool all = cmd.N(1) == 0 && cmd.N(2) == 0 && cmd.N(3) == 0 && cmd.N(4) == 0;
  const bool state = all || cmd.N(1), globalId = all || cmd.N(2), branches = all || cmd.N(3), originator = all || cmd.N(4);
  GXTxnAdminItems items;
  std::vector<std::string> texts;
  auto first = [&](const tran_propertyKey_t& key) {
    texts.clear();
    if (!PropertyTexts(cmd, key, &texts)) return false;
    items.Text(texts.empty() ? std::string() : texts[0]);
    return true;
  };
  if (originator && !first(kOriginatorKey)) return cmd.call.EmptyReply(), GX_OK;
  if (state) {
    int s = 0, heuristic = 0;
    if (encina_status_t rc = GXKit().tran_GetLocalState(cmd.N(0), &s, &heuristic)) {
      GXTxnAdminKitErr(cmd.out, rc);
      return cmd.call.EmptyReply(), GX_OK;
    }
    items.Text(GXTxnStateName(s));
  }
  if (globalId && !first(kGlobalIdKey)) return cmd.call.EmptyReply(), GX_OK;
  if (branches) {
    texts.clear();
    if (!PropertyTexts(cmd, kBranchesKey, &texts)) return cmd.call.EmptyReply(), GX_OK;
    items.U32(static_cast<uint32_t>(texts.size()));
    for (const std::string& t : texts) items.Text(t);
  }
  return cmd.call.Reply(items);
}

HRESULT QueryApplId(GXTxnCmd& cmd) {
  const GXKitCalls& kit = GXKit();
  tran_applId_t id = TRAN_APPL_ID_NULL;
  if (encina_status_t rc = kit.tran_ApplIdLocal(&id)) {
    GXTxnAdminKitErr(cmd.out, rc);
    return cmd.call.EmptyReply(), GX_OK;
  }
  return ReplyText(cmd, GXTxnHex(kit.tran_ApplIdData(id), kit.tran_ApplIdLength(id)));
}

HRESULT GetGlobConnCount(GXTxnCmd& cmd) {
  unsigned long count = 0;
  GXTxnMgr* service = cmd.module.Service();
  if (!cmd.module.GlobalTxns() || !service || service->GetGlobConnCount(&count) != GX_OK) count = 0;
  return ReplyNumber(cmd, static_cast<uint32_t>(count));
}

// --- Settings ------------------------------------------------------------

HRESULT GetAdminMode(GXTxnCmd& cmd) {
  unsigned long mode = 0;
  GXGDSCurrentGetLong(cmd.context, EngineKey(cmd.N(0)).c_str(), kTxnAdminModeRow.name, &mode, 0);
  GXTxnAdminItems items;
  items.U16(static_cast<uint16_t>(mode));
  return cmd.call.Reply(items);
}

HRESULT SetAdminMode(GXTxnCmd& cmd) {
  // This engine's mode goes through the toolkit manager, which keeps it in use.
  GXToolkitMgr* toolkit = cmd.module.Toolkit();
  if (toolkit && cmd.N(0) == (GXGetThisEngineNumber() & 0xFFFF))
    toolkit->SetAdminMode(static_cast<int>(cmd.N(1)));
  else
    GXGDSCurrentSetLong(cmd.context, EngineKey(cmd.N(0)).c_str(), kTxnAdminModeRow.name, cmd.N(1));
  return GX_OK;
}

HRESULT GetDirectoryRoot(GXTxnCmd& cmd) {
  return ReplySetting(cmd, kTxnDirectoryRootRow.path, kTxnDirectoryRootRow.name);
}
HRESULT GetMirDirectoryRoot(GXTxnCmd& cmd) { return ReplySetting(cmd, kTxnMirrorRootRow.path, kTxnMirrorRootRow.name); }
HRESULT GetLogVolPath(GXTxnCmd& cmd) { return ReplySetting(cmd, EngineKey(cmd.N(0)), kTxnLogDiskRow.name); }
HRESULT GetMaxThread(GXTxnCmd& cmd) { return ReplyThreadLimit(cmd, "ThreadMax", 64); }
HRESULT GetMinThread(GXTxnCmd& cmd) { return ReplyThreadLimit(cmd, "ThreadMin", 8); }

HRESULT SetDirectoryRoot(GXTxnCmd& cmd) {
  GXGDSCurrentSetString(cmd.context, kTxnDirectoryRootRow.path, kTxnDirectoryRootRow.name, cmd.T(0).c_str());
  return GX_OK;
}
HRESULT SetMirDirectoryRoot(GXTxnCmd& cmd) {
  GXGDSCurrentSetString(cmd.context, kTxnMirrorRootRow.path, kTxnMirrorRootRow.name, cmd.T(0).c_str());
  return GX_OK;
}
HRESULT SetLogVolPath(GXTxnCmd& cmd) {
  // The disk must lie below the roots (or be a name made below the engine
  // directory); the manager refuses anything else at its next start.
  const GXToolkitMgr* toolkit = cmd.module.Toolkit();
  std::string placed;
  if (!toolkit || !toolkit->PlaceBelowRoots(cmd.T(1), &placed)) {
    GXTxnAdminOutErr(cmd.out, "The log volume disk must lie below DirectoryRoot or MirrorDirectoryRoot");
    return GX_OK;
  }
  GXGDSCurrentSetString(cmd.context, EngineKey(cmd.N(0)).c_str(), kTxnLogDiskRow.name, cmd.T(1).c_str());
  return GX_OK;
}
HRESULT SetMaxThread(GXTxnCmd& cmd) {
  GXGDSCurrentSetLong(cmd.context, XaReqMgrKey().c_str(), "ThreadMax", cmd.N(0));
  return GX_OK;
}
HRESULT SetMinThread(GXTxnCmd& cmd) {
  GXGDSCurrentSetLong(cmd.context, XaReqMgrKey().c_str(), "ThreadMin", cmd.N(0));
  return GX_OK;
}

HRESULT Accepted(GXTxnCmd&) { return GX_OK; }

// --- The table -------------------------------------------------------------

using Run = HRESULT (*)(GXTxnCmd&);

struct Row {
  unsigned long id;
  Run run;
};

constexpr Row kRows[] = {
    {510, AbortTran},
    {525, GXTxnAddTrace},
    {555, GXTxnCreateRM},
    {585, GXTxnDeleteRM},
    {593, GXTxnDumpComponent},
    {597, GXTxnDumpRingbuffer},
    {660, ForceTransaction},
    {665, GetAdminMode},
    {666, GetDirectoryRoot},
    {667, GetLogVolPath},
    {668, GetMaxThread},
    {669, GetMinThread},
    {671, GetMirDirectoryRoot},
    {695, GXTxnListRM},
    {697, GXTxnListTrace},
    {700, ListTran},
    {715, QueryApplId},
    {760, QueryTransaction},
    {765, GXTxnRedirectTrace},
    {782, SetAdminMode},
    {783, SetDirectoryRoot},
    {784, SetLogVolPath},
    {785, GXTxnSetRM},
    {786, SetMaxThread},
    {787, SetMinThread},
    {788, SetMirDirectoryRoot},
    {820, GetGlobConnCount},
    // The log volumes.
    {520, GXTxnAddMirror},
    {545, GXTxnCreateMirror},
    {550, GXTxnCreatePhysicalVol},
    {560, GXTxnDestroyDisk},
    {580, GXTxnDestroyPhysicalVol},
    {587, GXTxnDestroyMirror},
    {640, GXTxnExpandLogicalVol},
    {650, GXTxnExpandPhysicalVol},
    {670, GXTxnInitializeDisk},
    {680, GXTxnListLogicalVols},
    {690, GXTxnListPhysicalVols},
    {710, GXTxnRelocatePhysicalVol},
    {720, GXTxnQueryLogVol},
    {730, GXTxnQueryLogicalVol},
    {750, GXTxnQueryPhysicalVol},
    {800, GXTxnSyncMirrors},
    {810, GXTxnUnmapLogicalVol},
    // Accepted; nothing is done.
    {530, Accepted},
    {540, Accepted},
    {570, Accepted},
    {590, Accepted},
    {600, Accepted},
    {610, Accepted},
    {630, Accepted},
    {740, Accepted},
    {780, Accepted},
    {790, Accepted},
};

// Row I: the command's buffers and arguments, then its operation.
template <size_t I>
HRESULT RunRow(GXTxnMgrModule& module, IGXValList* in, IGXValList* out, IGXContext* context) {
  GXTxnCmd cmd{module, out, context, {}, {}};
  if (HRESULT hr = cmd.call.Open(in)) return hr;
  static_assert(GXTxnLayoutOf(kRows[I].id), "every command has its argument layout");
  if (!GXTxnReadArgs(GXTxnLayoutOf(kRows[I].id), cmd.call.InData(), cmd.call.InSize(), &cmd.args)) return kFail;
  return kRows[I].run(cmd);
}

template <size_t... I>
constexpr std::array<GXTxnAdmin::Command, 2 + sizeof...(I)> MakeCommands(std::index_sequence<I...>) {
  return {{
      // command  specific  pass on  handler
      {GXADMIN_CMD_SET, false, true, &SetValues},
      {GXADMIN_CMD_GET, false, true, &GetValues},
      {kRows[I].id, true, false, &RunRow<I>}...,
  }};
}

constexpr auto kCommands = MakeCommands(std::make_index_sequence<std::size(kRows)>());

}  // namespace

GXTxnAdmin::Commands GXTxnAdminCommands() { return {kTxnMgrCommands, kCommands}; }
