// The transaction manager module: its start-up in two phases and the
// registration of XA resource managers.
#include "txnmgr_module.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "gx/context_functions.h"
#include "gx/engine_identity.h"
#include "gx/gds.h"
#include "gx/request.h"
#include "kit_calls.h"
#include "txnmgr_trace.h"

namespace {

constexpr HRESULT kFail = GXE_NOTAVAILABLE;
// Set between ThreadInit and ThreadRelease on the thread that ran them. Each thread has its own
// copy, so no lock is needed.
thread_local bool t_xaThread = false;

// What the registration trace may show of an open string: the data source
// (DSN=, or libpq's dbname=), never the rest, which may hold a password.
std::string DataSourceOf(const char* openInfo) {
  if (!openInfo) return "(none)";
  const std::string s = openInfo;
  for (const char* key : {"dsn=", "dbname="}) {
    const size_t n = std::strlen(key);
    for (size_t at = 0; at + n <= s.size(); ++at) {
      // A key counts only at the start or after a semicolon or blank, so "xdsn=" is no match. In
      // "UID=a;DSN=sales;X=1" the key is found at 6, the value starts at 10 and ends at 15, which
      // gives "sales".
      if (at > 0 && s[at - 1] != ';' && s[at - 1] != ' ') continue;
      bool match = true;
      for (size_t i = 0; i < n && match; ++i)
        match = std::tolower(static_cast<unsigned char>(s[at + i])) == key[i];
      if (!match) continue;
      size_t end = s.find_first_of("; ", at + n);
      return s.substr(at + n, end == std::string::npos ? std::string::npos : end - at - n);
    }
  }
  return "(not shown)";
}

}  // namespace

HRESULT GXXAReqMgrCB::ThreadInit() {
  t_xaThread = true;
  return GX_OK;
}
HRESULT GXXAReqMgrCB::ThreadRelease() {
  t_xaThread = false;
  return GX_OK;
}
bool GXXAReqMgrCB::OnXAThread() { return t_xaThread; }

GXTxnMgrModule::GXTxnMgrModule() : GXModuleBase(kTxnMgrSurface) {
  auto* admin = new (std::nothrow)
      GXTxnAdmin("Module Txnmgr", "provides txnmgr services", Self(), this, GXTxnAdminCommands());
  if (admin) {
    admin->AddRel(IID_IGXEventLogClient, IID_IGXEventLog, 0, "for error logging");
    admin->AddRel(IID_IGXEventMgrClient, IID_IGXEventMgr, 0, "for event synchronization");
  }
  UseAdmin(admin);
}

GXTxnMgrModule::~GXTxnMgrModule() { GXTxnCloseTrace(m_trace); }

// Only the first call reports how the start went; later calls return GX_OK even when it failed.
// The failure stays in m_initFailed, where FinishInit and RegisterResource find it.
HRESULT GXTxnMgrModule::Init(IGXObject* init) {
  const bool first = InitCount() == 0;
  GXModuleBase::Init(init);
  if (!first) return GX_OK;
  if (!Context()) {
    m_initFailed = true;
    return kFail;
  }
  return StartResult();
}

// The order of the steps matters: the kit's library is loaded before the services that call it are
// built, the association manager needs the transaction service, the message manager needs both,
// and the recovery service is given the log service.
HRESULT GXTxnMgrModule::Start(IGXContext* context) {
  // Every early return below leaves this set, so a half-built module is refused later; FinishInit
  // may therefore use m_recSvc and m_txnMgr without testing them for null.
  m_initFailed = true;  // until the last step
  m_toolkit = std::make_unique<GXToolkitMgr>(context);
  if (HRESULT hr = m_toolkit->GetConfigInfo()) return hr;
  if (!m_toolkit->GetIsEnabled()) return kFail;
  std::string path;
  if (!GXLoadKit(GXTxnMgrLibraryDir(), &path)) {
    std::fprintf(stderr, "Could not load library %s\n", path.c_str());
    return kFail;
  }
  m_global = m_toolkit->IsGlobalTxnEnabled();
  m_toolkit->MakeDirectories();
  GXTxnInitTrace(m_toolkit->GetTraceSpec(), m_toolkit->GetTraceDest(), m_toolkit->GetBackTraceDest());
  if (HRESULT hr = m_toolkit->Init()) return hr;
  // The transaction service; "CommitWaitSeconds" bounds the wait for phase 2 once decided.
  const GXSettingRow& waitRow = kTxnMgrSettings[1];
  const auto waitDefault = static_cast<unsigned long>(waitRow.defaultValue);
  unsigned long commitWait = waitDefault;
  // A configured value out of bounds is replaced by the default and not moved to the nearest
  // bound. Here it costs a warning only; the start goes on.
  if (GXGDSCurrentHierGetLong(context, waitRow.path, waitRow.name, &commitWait, waitDefault, 0, 0x200) == GX_OK &&
      !GXSettingInBounds(waitRow, static_cast<int64_t>(commitWait))) {
    GXTxnWarn("CommitWaitSeconds %lu is outside 1-3600: 60 is used\n", commitWait);
    commitWait = waitDefault;
  }
  m_txnMgr = GXPtr<GXTxnMgr>::Adopt(new (std::nothrow) GXTxnMgr());
  if (!m_txnMgr) return GXE_OUTOFMEMORY;
  if (HRESULT hr = m_txnMgr->Init(context, m_toolkit->GetTxnTimeout(), commitWait)) return hr;
  m_assocMgr = GXPtr<GXTxnAssocMgr>::Adopt(new (std::nothrow) GXTxnAssocMgr(m_txnMgr.get()));
  if (!m_assocMgr) return GXE_OUTOFMEMORY;
  // Kit messages to and from other engines (kind 10).
  m_commMgr = GXPtr<GXTxnCommMgr>::Adopt(new (std::nothrow) GXTxnCommMgr());
  if (!m_commMgr) return GXE_OUTOFMEMORY;
  if (HRESULT hr = m_commMgr->Init(context, m_txnMgr.get(), m_assocMgr->AssocFace(), m_global ? 1 : 0)) return hr;
  // The kit's decisions survive a crash in the log service's records.
  if (m_global) {
    m_logSvc = std::make_unique<GXTxnLogSvcImpl>(GXTxnCheckpointInterval(std::getenv("TXNMGR_CHKPT_INTERVAL")));
    if (HRESULT hr = m_logSvc->Init(m_toolkit->GetLogFileName().c_str())) return hr;
  }
  m_recSvc = std::make_unique<GXTxnRecSvc>();
  // Only the low 16 bits of the engine number are passed on: 65537 would arrive as 1.
  m_recSvc->Init(static_cast<int>(GXGetThisEngineNumber() & 0xFFFF), m_global);
  // The recovery service gets a plain pointer; m_logSvc stays the owner and must outlive its use
  // there.
  if (m_global) m_recSvc->UseLogService(m_logSvc.get());
  if (HRESULT hr = SetupXaReqMgr(context)) return hr;
  if (HRESULT hr = Register(GX_TXNASSOCMGR_NAME, m_assocMgr->AssocFace())) return hr;
  // The result is not checked, so a missing data-access module does not fail the start.
  GXContextGetObject(context, GX_DATA2_MODULE_NAME, IID_IGXData2Module, m_data2.put_void());
  m_txnMgr->SetData2Module(m_data2.get());
  m_initFailed = false;
  return GX_OK;
}

// Creates the request manager for XA work with a callback that marks its threads, starts it and
// publishes it in the context under GX_XAREQMGR. IsXAThread answers from those marks.
HRESULT GXTxnMgrModule::SetupXaReqMgr(IGXContext* context) {
  GXPtr<IGXModuleReq> requests;
  if (HRESULT hr = GXContextGetObject(context, GX_MODULEREQ_NAME, IID_IGXModuleReq, requests.put_void())) return hr;
  auto callback = GXPtr<GXXAReqMgrCB>::Adopt(new (std::nothrow) GXXAReqMgrCB());
  if (!callback) return GXE_OUTOFMEMORY;
  GXPtr<IGXObject> object;
  if (HRESULT hr = requests->CreateReqMgrByName(GX_XAREQMGR, callback.get(), object.put())) return hr;
  GXPtr<IGXRequestMgr> manager;
  if (HRESULT hr = object->QueryInterface(IID_IGXRequestMgr, manager.put_void())) return hr;
  manager->Startup();
  context->SetObject(GX_XAREQMGR, 0, 0, 0, object.get(), 0, 0, 0);
  m_xaReqMgr = object;
  return GX_OK;
}

// Returns GX_OK with a null pointer when the service was never created, so callers must test
// `*out` as well as the result. A pointer that is not null carries a reference the caller
// releases.
HRESULT GXTxnMgrModule::GetTxnMgr(IGXTxnMgr** out) {
  if (!out) return GXE_POINTER;
  *out = m_txnMgr.get();
  if (*out) (*out)->AddRef();
  return GX_OK;
}

HRESULT GXTxnMgrModule::GetTxnAssocMgr(IGXTxnAssocMgr** out) {
  if (!out) return GXE_POINTER;
  *out = m_assocMgr ? m_assocMgr->AssocFace() : nullptr;
  if (*out) (*out)->AddRef();
  return GX_OK;
}

HRESULT GXTxnMgrModule::IsXAThread(char* out) {
  if (!out) return GXE_POINTER;
  *out = GXXAReqMgrCB::OnXAThread() ? 1 : 0;
  return GX_OK;
}

HRESULT GXTxnMgrModule::IsGlblTxnSupported(char* out) {
  if (!out) return GXE_POINTER;
  *out = m_global ? 1 : 0;
  return GX_OK;
}

HRESULT GXTxnMgrModule::FinishInit() {
  // Held for the whole run, so a second caller waits and then gets the stored result; a failure is
  // stored too and not tried again. The mutex is not recursive: nothing called from RunFinishInit
  // may come back to FinishInit or RegisterResource on this thread.
  std::lock_guard lock(m_finishMutex);
  if (!m_finished) {
    m_finishResult = RunFinishInit();
    m_finished = true;
  }
  return m_finishResult;
}

HRESULT GXTxnMgrModule::RunFinishInit() {
  // Admin mode stops the module only when global transactions are on. m_toolkit is tested because
  // this check comes before the one on m_initFailed, when Start may not have created it.
  if (m_global && m_toolkit && m_toolkit->GetAdminMode()) {
    GXTxnWarn("Server is in admin mode : TxnMgr unavailable\n");
    return kFail;
  }
  if (m_initFailed) {
    GXTxnWarn("TxnMgr Initialization failed : TxnMgr unavailable\n");
    return kFail;
  }
  const GXKitCalls& kit = GXKit();
  if (m_global) {
    if (encina_status_t rc = kit.tmxa_Init()) {
      GXTxnWarn("tmxa_Init() failed : %d\n", static_cast<int>(rc));
      return kFail;
    }
  }
  // Runs after tmxa_Init and before the resource managers are opened; a failure here ends the
  // second phase.
  if (HRESULT hr = m_recSvc->PerformRecovery()) return hr;
  if (m_global) {
    // One resource manager that cannot be opened does not take the service down: this failure is
    // only warned about, while the other steps return.
    if (encina_status_t rc = kit.tmxa_OpenRMIs())
      GXTxnWarn("Failed to open some of the resource managers: %d\n", static_cast<int>(rc));
  }
  if (HRESULT hr = m_txnMgr->FinishInit()) return hr;
  tran_applId_t id = TRAN_APPL_ID_NULL;
  if (kit.tran_ApplIdLocal(&id)) {
    GXTxnWarn("Failed to get local application id\n");
    return kFail;
  }
  int recoverable = 1;
  if (kit.tran_ApplIsRecoverable(&recoverable) == 0 && !recoverable) {
    GXTxnWarn("TRAN finds application non-recoverable\n");
    return kFail;
  }
  if (m_commMgr) m_commMgr->SetApplId(id);
  GXTxnTrace(GX_TXN_TRACE_INIT, "Completed Initialization of TxnMgr\n");
  return GX_OK;
}

// Accepts a resource manager only between a successful Start and the end of FinishInit, because
// tmxa_OpenRMIs is called once, in that second phase. `rmid` may be null and is written only on
// success.
HRESULT GXTxnMgrModule::RegisterResource(const char* openInfo, const char* closeInfo, void* xaSwitch,
                                         unsigned long flags, unsigned long* rmid) {
  if (!m_global) {
    GXTxnWarn("Global Txns are disabled : Ignoring registration request\n");
    return kFail;
  }
  if (m_initFailed) {
    GXTxnWarn("TxnMgr Initialization failed : TxnMgr unavailable\n");
    return kFail;
  }
  {
    // m_finished is written under this mutex, so a registration that meets a running FinishInit
    // waits for it and is then refused.
    std::lock_guard lock(m_finishMutex);
    if (m_finished) {
      GXTxnWarn("Resource managers register before FinishInit : Ignoring registration request\n");
      return kFail;
    }
  }
  unsigned long id = 0;
  if (encina_status_t rc = GXKit().tmxa_RegisterRMI(openInfo, closeInfo, static_cast<xa_switch_t*>(xaSwitch), flags,
                                                    &id)) {
    GXTxnWarn("tmxa_RegisterRMI failed : %d\n", static_cast<int>(rc));
    return kFail;
  }
  if (rmid) *rmid = id;
  GXTxnTrace(GX_TXN_TRACE_INIT, "Registered RM for %s : %d\n", DataSourceOf(openInfo).c_str(), static_cast<int>(id));
  return GX_OK;
}
