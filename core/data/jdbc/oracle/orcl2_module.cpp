#include "orcl2_module.h"

#include <cstring>

#include "gx/context_functions.h"
#include "gx/eventlog.h"
#include "gx/gds.h"
#include "gx/msgdb.h"
#include "gx/trans.h"
#include "gx/value.h"
#include "jdbc/common/db_helpers.h"
#include "orcl2_connection.h"

namespace {

// opinit once a process, threaded: connections are made and used from many
// request threads.
void StartClientLibrary() {
  static std::once_flag once;
  std::call_once(once, [] { opinit(1); });
}

}  // namespace

GXORCL2Module::GXORCL2Module()
    : GXModuleBase(kOrcl2ModuleSurface),
      m_core(kOrcl2Settings, GX_ORCL2_SETTINGS_PATH,
             [](dad_config_params& record) {
               record.RSBufferMaxBuffSize = 0;  // until the first read (65536000 when none is configured)
               record.EnableSQLParser = 0;
             }),
      m_error(GXPtr<GXJDBCDataError>::Adopt(new (std::nothrow) GXJDBCDataError())) {
  UseAdmin(new (std::nothrow) GXDriverAdmin(kOrcl2AdminSpec, this, Self()));
}

GXORCL2Module::~GXORCL2Module() {
  m_emc.Detach();
  m_core.DropCache();
  m_reqMgr.Drop();
}

IUnknown* GXORCL2Module::Face(const GUID& iid) {
  if (iid == IID_IGXError || iid == IID_IGXDBError) return m_error.get();
  if (iid == IID_IGXEventMgrClient) return &m_emc;
  if (iid == IID_IGXMsgDB) return MsgDB();
  if (iid == IID_IGXEventLog) {
    GXPtr<IGXEventLog> log = EventLog();  // the holder keeps it while the module has it
    return log.get();
  }
  return nullptr;
}

HRESULT GXORCL2Module::Start(IGXContext* context) {
  GXUseContext(Self(), context, "IID_IGXEventMgr", &IID_IGXEventMgrClient);
  if (ReadConfigParams() != GX_OK) return GXE_NOTAVAILABLE;
  m_reqMgr.Make(context, [this] { ReadConfigParamsRM(); });
  StartClientLibrary();
  ConnCache();
  return GX_OK;
}

void GXORCL2Module::Stop() {
  m_reqMgr.Drop();
  m_core.CloseFree();
}

// --- Settings ---------------------------------------------------------------

HRESULT GXORCL2Module::ReadConfigParams() {
  GXPtr<IGXContext> context = Context();
  if (!context) return GXE_CF_FAIL;
  m_core.Read(context.get());
  return GX_OK;
}

HRESULT GXORCL2Module::ReadConfigParamsRM() {
  GXPtr<IGXContext> context = Context();
  if (!RequestMgr() || !context) return GXE_CF_FAIL;
  for (uint16_t id : {uint16_t{10}, uint16_t{20}})
    m_reqMgr.SendThreadLimit(context.get(), id, m_core.ThreadLimit(context.get(), id));
  return GX_OK;
}

void GXORCL2Module::AdminReload() {
  ReadConfigParams();
  ReadConfigParamsRM();
  m_core.RestartCleaner();
}

// --- Cache --------------------------------------------------------------------

GXConnCache* GXORCL2Module::ConnCache() {
  if (GXConnCache* ready = m_core.Ready()) return ready;
  StartClientLibrary();
  GXPtr<IGXEventMgr> events = EventMgr();
  return m_core.Cache(Self(), events.get(), 0x80290000);
}

// --- Logging ------------------------------------------------------------------

void GXORCL2Module::LogNonDBError(GXJDBCDataError* error, unsigned long id, unsigned long kind, ...) {
  va_list args;
  va_start(args, kind);
  GXLogNonDBErrorVaArg(EventLog().get(), MsgDB(), error ? error : m_error.get(), id, kind, args);
  va_end(args);
}

void GXORCL2Module::TraceSql(const char* function, const char* sql, const char* extra) {
  if (!Config().SQLDebugMsgs) return;
  char tid[32] = "";
  if (GXPtr<IGXContext> context = Context()) GXGetCurrentTxnTid(context.get(), tid, sizeof tid);
  std::string text = std::string(GXTraceSQLText(sql)).substr(0, 1023);
  std::string line = std::string("TID=") + tid + " SQL=" + text;
  if (extra) line += std::string(", OS=") + GXTraceSQLText(extra);
  GXLogMsgEL(EventLog().get(), MsgDB(), GXM_ORCL2_SQLTRACE, 1, 1, GX_MSGARG_STRING, function, GX_MSGARG_STRING,
             line.c_str(), GX_MSGARG_END);
}

// --- IGXData2Module -------------------------------------------------------------

HRESULT GXORCL2Module::RegisterResource(const char* openString, const char* name, unsigned long threadMode,
                                        unsigned long* driver) {
  GXPtr<IGXContext> context = Context();
  if (!context) return GXE_NOTAVAILABLE;
  GXPtr<IGXTxnMgrModule> manager;
  if (HRESULT hr = GXContextGetObject(context.get(), GX_TXNMGR_MODULE_NAME, IID_IGXTxnMgrModule, manager.put_void());
      hr != GX_OK)
    return hr;
  if (!manager) return GXE_NOTAVAILABLE;
  return manager->RegisterResource(openString, name, &xaosw, threadMode, driver);
}

HRESULT GXORCL2Module::GetDataSources(unsigned long, unsigned long, IGXValList** out) {
  if (!out) return GXE_POINTER;
  *out = GXCreateValList();
  if (*out) return GX_OK;
  LogNonDBError(nullptr, GXM_ORCL2_NOVALLIST, GX_ORCL2_ERROR, GX_MSGARG_END);
  return GXE_OUTOFMEMORY;
}
