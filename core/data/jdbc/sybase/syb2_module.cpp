#include "syb2_module.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstring>

#include "gx/context_functions.h"
#include "gx/eventlog.h"
#include "gx/gds.h"
#include "gx/msgdb.h"
#include "gx/trans.h"
#include "gx/value.h"
#include "jdbc/common/db_helpers.h"
#include "syb2_connection.h"
#include "xa.h"

GXSYB2Module::GXSYB2Module()
    : GXModuleBase(kSyb2ModuleSurface),
      m_core(kSyb2Settings, GX_SYB2_SETTINGS_PATH,
             [](dad_config_params& record) {
               record.RSBufferMaxBuffSize = 0;  // until the first read (65536000 when none is configured)
             }),
      m_error(GXPtr<GXJDBCDataError>::Adopt(new (std::nothrow) GXJDBCDataError())) {
  UseAdmin(new (std::nothrow) GXDriverAdmin(kSyb2AdminSpec, this, Self()));
  if (cs_ctx_alloc(CS_VERSION_100, &m_context) != CS_SUCCEED) {
    std::fputs("WARNING: Sybase module initialization failed -- Sybase is unusable.\n", stderr);
    m_context = nullptr;
  }
}

GXSYB2Module::~GXSYB2Module() {
  m_emc.Detach();
  m_spc.Detach();
  m_core.DropCache();
  m_reqMgr.Drop();
  if (m_context) {
    if (m_clientStarted && ct_exit(m_context, CS_FORCE_EXIT) != CS_SUCCEED)
      LogNonDBError(nullptr, GXM_SYB2_CTEXIT, GX_SYB2_ERROR, GX_MSGARG_END);
    if (cs_ctx_drop(m_context) != CS_SUCCEED) LogNonDBError(nullptr, GXM_SYB2_CTXDROP, GX_SYB2_ERROR, GX_MSGARG_END);
  }
}

IUnknown* GXSYB2Module::Face(const GUID& iid) {
  if (iid == IID_IGXError || iid == IID_IGXDBError) return m_error.get();
  if (iid == IID_IGXEventMgrClient) return &m_emc;
  if (iid == IID_IGXSQLParserClient) return &m_spc;
  if (iid == IID_IGXMsgDB) return MsgDB();
  if (iid == IID_IGXEventLog) {
    GXPtr<IGXEventLog> log = EventLog();  // the holder keeps it while the module has it
    return log.get();
  }
  return nullptr;
}

HRESULT GXSYB2Module::Start(IGXContext* context) {
  GXUseContext(Self(), context, "IID_IGXEventMgr", &IID_IGXEventMgrClient);
  if (ReadConfigParams() != GX_OK) return GXE_NOTAVAILABLE;
  m_reqMgr.Make(context, [this] { ReadConfigParamsRM(); });
  if (m_context) {
    if (ct_init(m_context, CS_VERSION_100) != CS_SUCCEED) {
      LogNonDBError(nullptr, GXM_SYB2_CTINIT, GX_SYB2_ERROR, GX_MSGARG_END);
      LogNonDBError(nullptr, GXM_SYB2_UNUSABLE, GX_SYB2_ERROR, GX_MSGARG_END);
      return GXE_NOTAVAILABLE;
    }
    m_clientStarted = true;
    CS_INT most = static_cast<CS_INT>(Config().CacheMaxConn);
    ct_config(m_context, CS_SET, CS_MAX_CONNECT, &most, CS_UNUSED, nullptr);
    CS_INT io = CS_SYNC_IO;
    ct_config(m_context, CS_SET, CS_NETIO, &io, CS_UNUSED, nullptr);
  }
  ConnCache();
  m_parser.Set(nullptr);
  GXUseContext(Self(), context, GX_SQLPARSER_NAME, &IID_IGXSQLParserClient);
  return GX_OK;
}

void GXSYB2Module::Stop() {
  m_reqMgr.Drop();
  m_core.CloseFree();
}

// --- Settings ---------------------------------------------------------------

HRESULT GXSYB2Module::ReadConfigParams() {
  GXPtr<IGXContext> context = Context();
  if (!context) return GXE_CF_FAIL;
  m_core.Read(context.get());
  return GX_OK;
}

HRESULT GXSYB2Module::ReadConfigParamsRM() {
  GXPtr<IGXContext> context = Context();
  if (!m_reqMgr.Get() || !context) return GXE_CF_FAIL;
  for (uint16_t id : {uint16_t{10}, uint16_t{20}})
    m_reqMgr.SendThreadLimit(context.get(), id, m_core.ThreadLimit(context.get(), id));
  return GX_OK;
}

void GXSYB2Module::AdminReload() {
  ReadConfigParams();
  ReadConfigParamsRM();
  m_core.RestartCleaner();
}

GXConnCache* GXSYB2Module::ConnCache() {
  if (GXConnCache* ready = m_core.Ready()) return ready;
  GXPtr<IGXEventMgr> events = EventMgr();
  return m_core.Cache(Self(), events.get(), 0x80310000);
}

// --- Names and logging ----------------------------------------------------------

HRESULT GXSYB2Module::GetCursorName(char* buffer, unsigned long size) {
  if (!buffer || size < 10) return GXE_POINTER;
  std::lock_guard hold(m_nameMutex);
  std::snprintf(buffer, size, "c%lu", m_nextCursor++);
  return GX_OK;
}

void GXSYB2Module::LogNonDBError(GXJDBCDataError* error, unsigned long id, unsigned long kind, ...) {
  va_list args;
  va_start(args, kind);
  GXLogNonDBErrorVaArg(EventLog().get(), MsgDB(), error ? error : m_error.get(), id, kind, args);
  va_end(args);
}

void GXSYB2Module::TraceSql(const char* label, const char* sql) {
  if (!Config().SQLDebugMsgs) return;
  GXLogMsgEL(EventLog().get(), MsgDB(), GXM_SYB2_SQLTRACE, 1, 1, GX_MSGARG_STRING, label, GX_MSGARG_STRING,
             GXTraceSQLText(sql), GX_MSGARG_END);
}

// --- IGXData2Module -------------------------------------------------------------

HRESULT GXSYB2Module::RegisterResource(const char* openString, const char* name, unsigned long threadMode,
                                       unsigned long* driver) {
  GXPtr<IGXContext> context = Context();
  if (!context) return GXE_NOTAVAILABLE;
  char library[1024] = "";
  GXGDSCurrentGetString(context.get(), GX_SYB2_SETTINGS_PATH, "XALibrary", library, sizeof library,
                        GX_SYB2_XA_LIBRARY);
  // The library stays loaded: the transaction manager keeps its switch.
  void* handle = library[0] ? dlopen(library, RTLD_LAZY | RTLD_GLOBAL) : nullptr;
  if (!handle) {
    LogNonDBError(nullptr, GXM_SYB2_NOXALIB, GX_SYB2_ERROR, GX_MSGARG_STRING, library, GX_MSGARG_END);
    return GXE_NOTAVAILABLE;
  }
  auto* xaSwitch = static_cast<xa_switch_t*>(dlsym(handle, "sybase_xa_switch"));
  if (!xaSwitch) {
    LogNonDBError(nullptr, GXM_SYB2_NOXALIB, GX_SYB2_ERROR, GX_MSGARG_STRING, library, GX_MSGARG_END);
    return GXE_NOTAVAILABLE;  // a null switch is never handed on
  }
  GXPtr<IGXTxnMgrModule> manager;
  if (HRESULT hr = GXContextGetObject(context.get(), GX_TXNMGR_MODULE_NAME, IID_IGXTxnMgrModule, manager.put_void());
      hr != GX_OK)
    return hr;
  if (!manager) return GXE_NOTAVAILABLE;
  return manager->RegisterResource(openString, name, xaSwitch, threadMode, driver);
}

HRESULT GXSYB2Module::GetDataSources(unsigned long, unsigned long, IGXValList** out) {
  if (!out) return GXE_POINTER;
  *out = GXCreateValList();
  if (*out) return GX_OK;
  LogNonDBError(nullptr, GXM_SYB2_NOVALLIST, GX_SYB2_ERROR, GX_MSGARG_END);
  return GXE_OUTOFMEMORY;
}
