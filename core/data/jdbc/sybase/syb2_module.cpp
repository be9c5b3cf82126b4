/*
 * Owns the driver's Client-Library context from construction to destruction and provides cursor
 * names, SQL tracing and the XA switch. The order is fixed: the context is allocated first,
 * ct_init and the settings follow in StartClient, and the destructor undoes them in reverse.
 */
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
    : GXJDBCOneRecordModule(kSyb2ModuleSurface, kSyb2ModuleSpec, [](dad_config_params& record) {
        record.RSBufferMaxBuffSize = 0;  // until the first read (65536000 when none is configured)
      }) {
  if (cs_ctx_alloc(CS_VERSION_100, &m_context) != CS_SUCCEED) {
    std::fputs("WARNING: Sybase module initialization failed -- Sybase is unusable.\n", stderr);
    // A null context marks the failure for later: StartClient and the destructor then skip their
    // Client-Library calls.
    m_context = nullptr;
  }
}

GXSYB2Module::~GXSYB2Module() {
  Shutdown();  // the cached connections go before Client-Library ends
  if (m_context) {
    // ct_exit is due only after a successful ct_init, and must come before the context is dropped.
    // CS_FORCE_EXIT closes connections that are still open.
    if (m_clientStarted && ct_exit(m_context, CS_FORCE_EXIT) != CS_SUCCEED)
      LogNonDBError(nullptr, GXM_SYB2_CTEXIT, GX_SYB2_ERROR, GX_MSGARG_END);
    if (cs_ctx_drop(m_context) != CS_SUCCEED) LogNonDBError(nullptr, GXM_SYB2_CTXDROP, GX_SYB2_ERROR, GX_MSGARG_END);
  }
}

HRESULT GXSYB2Module::StartClient(IGXContext* context) {
  if (m_context) {
    if (ct_init(m_context, CS_VERSION_100) != CS_SUCCEED) {
      LogNonDBError(nullptr, GXM_SYB2_CTINIT, GX_SYB2_ERROR, GX_MSGARG_END);
      LogNonDBError(nullptr, GXM_SYB2_UNUSABLE, GX_SYB2_ERROR, GX_MSGARG_END);
      return GXE_NOTAVAILABLE;
    }
    // Set only after ct_init succeeded, as the destructor relies on it.
    m_clientStarted = true;
    CS_INT most = static_cast<CS_INT>(Config().CacheMaxConn);
    // Needs an initialised context. Set here, the context's values apply to connections allocated
    // later.
    ct_config(m_context, CS_SET, CS_MAX_CONNECT, &most, CS_UNUSED, nullptr);
    CS_INT io = CS_SYNC_IO;
    ct_config(m_context, CS_SET, CS_NETIO, &io, CS_UNUSED, nullptr);
  }
  ConnCache();
  SetSQLParser(nullptr);
  GXUseContext(Self(), context, GX_SQLPARSER_NAME, &IID_IGXSQLParserClient);
  return GX_OK;
}

// --- Names and logging ----------------------------------------------------------

HRESULT GXSYB2Module::GetCursorName(char* buffer, unsigned long size) {
  // Ten bytes hold the "c", up to eight digits and the terminator.
  if (!buffer || size < 10) return GXE_POINTER;
  // Covers reading and advancing the counter, so two threads cannot get the same name.
  std::lock_guard hold(m_nameMutex);
  std::snprintf(buffer, size, "c%lu", m_nextCursor++);
  return GX_OK;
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
  // An empty XALibrary setting ends here too, since dlopen is then not called.
  if (!handle) {
    LogNonDBError(nullptr, GXM_SYB2_NOXALIB, GX_SYB2_ERROR, GX_MSGARG_STRING, library, GX_MSGARG_END);
    return GXE_NOTAVAILABLE;
  }
  // The symbol is a data object, so dlsym returns the address of the switch structure itself.
  auto* xaSwitch = static_cast<xa_switch_t*>(dlsym(handle, "sybase_xa_switch"));
  if (!xaSwitch) {
    LogNonDBError(nullptr, GXM_SYB2_NOXALIB, GX_SYB2_ERROR, GX_MSGARG_STRING, library, GX_MSGARG_END);
    return GXE_NOTAVAILABLE;  // a null switch is never handed on
  }
  return HandSwitch(openString, name, xaSwitch, threadMode, driver);
}
