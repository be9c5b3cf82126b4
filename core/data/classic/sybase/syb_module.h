// GXDSSYBModule: the classic driver over the Client-Library shaped libgxct
// (libsybasesrc, driver id 32 "SYBASE_CTLIB"). It owns the one
// Client-Library context of its connections (made with the module; set up
// with ct_init, CS_MAX_CONNECT = CacheMaxConn and synchronous network I/O at
// the first Init; ended with ct_exit and cs_ctx_drop). Its first Init
// registers it as "IID_IGXModuleData_SYB", reads its settings below
// DAE\SYBASE_CTLIB (syb_config.h), makes its own request manager and sends
// it the thread limits, and starts the connection cache's cleaner.
// Connections come from the kit's connect cascade over the kit's connection
// cache (syb_connect.cpp).
#pragma once

#include <ctpublic.h>

#include <string>

#include "driver_kit/async_steps.h"
#include "driver_kit/driver_module.h"
#include "syb_config.h"
#include "syb_conn.h"
#include "syb_error.h"

// {C452E468-69FB-1410-81EC-0800208055C0}
inline constexpr GUID CLSID_GXModuleDataSource_SYB_Basic =
    GX_GUID(0xC452E468, 0x69FB, 0x1410, 0x81, 0xEC, 0x08, 0x00, 0x20, 0x80, 0x55, 0xC0);

// Records of the asynchronous steps: the call that failed.
constexpr uint32_t GXM_SYB_ASYNC_QUERY = 0x80310003;
constexpr uint32_t GXM_SYB_ASYNC_INSERT = 0x80310004;
constexpr uint32_t GXM_SYB_ASYNC_UPDATE = 0x80310005;
constexpr uint32_t GXM_SYB_ASYNC_DELETE = 0x80310006;

inline constexpr char GX_SYB_MODULE_NAME[] = "IID_IGXModuleData_SYB";

inline constexpr GXModuleName kSybModuleNames[] = {
    {GX_SYB_MODULE_NAME, &IID_IGXModuleData},
};
inline constexpr GXModuleSurface kSybModuleSurface{
    .ownIid = &IID_IGXModuleData,
    .names = kSybModuleNames,
    .msgDB = "gxsyb",
    .codes = &GX_CFDLL_CODES,
    .eventLog = true,
    .settings = kSybSettings,
    .commands = kDriverCommands,
};
inline constexpr GXDriverModuleSpec kSybModuleSpec{
    .admin = kSybAdminSpec,
    .settings = kSybSettings,
    .settingsPath = GX_SYB_SETTINGS_PATH,
    .driver = GX_DA_DRIVER_SYBASE_CTLIB,
    .messages = 0x80310000,
};

class GXDSSYBModule final : public GXDriverModule<GXDSSYBModule, GXDSSYBConn>, public GXDSSYBErrorFace {
 public:
  GXDSSYBModule();

  HRESULT QueryInterface(const GUID& iid, void** out) override { return GXModuleBase::QueryInterface(iid, out); }
  unsigned long AddRef() override { return GXModuleBase::AddRef(); }
  unsigned long Release() override { return GXModuleBase::Release(); }

  HRESULT CreateConn(unsigned long flags, unsigned long driver, IGXValList* properties,
                     IGXDataConn** out) override;

  // One Client-Library connect of `login` to `server` (empty: the default
  // server), tried `tries` times while it fails on the client's side; a
  // login the server refuses fails at once (0x80240011, its text kept).
  // Then the text size and "USE database".
  HRESULT OpenConnection(const std::string& server, const std::string& database, const GXCacheLogin& login,
                         int tries, GXDSSYBConn** out);
  // The record of a cascade that ended in failure (password as 'x's), also
  // left in the module's error object under the code 27.
  void ConnectError(const std::string& dsn, const std::string& db, const std::string& user,
                    const std::string& password, const char* label);

  CS_CONTEXT* ClientContext() const { return m_context; }

  static constexpr uint32_t kAsyncMessages[4] = {GXM_SYB_ASYNC_QUERY, GXM_SYB_ASYNC_INSERT, GXM_SYB_ASYNC_UPDATE,
                                                 GXM_SYB_ASYNC_DELETE};
  // What the kit's transaction table asks of its module (syb_trans.cpp): a
  // server transaction opened with "begin tran" and ended with "commit tran"
  // or "rollback tran"; "auto-commit on" rolls back one still open (a
  // registration refused, an end that failed).
  HRESULT TransAutoCommit(GXDSSYBConn* conn, bool on, const char* context);
  HRESULT TransEnd(GXDSSYBConn* conn, bool commit);

 private:
  ~GXDSSYBModule() override;
  // ct_init, CS_MAX_CONNECT and synchronous network I/O at the first start;
  // the exported words set.
  void StartClient() override;
  IUnknown* Face(const GUID& iid) override {
    if (iid == IID_IGXAsyncDAEOp) return &m_async;
    return GXDriverModule::Face(iid);
  }

  CS_CONTEXT* m_context = nullptr;  // the Client-Library context
  bool m_clientInit = false;        // ct_init done
  GXAsyncFace<GXDSSYBModule> m_async{this};
};

// The exported words the message callbacks read: set by the first Init,
// cleared when the module goes (the callbacks then return at once).
extern "C" {
extern GX_EXPORT CS_CONTEXT* GlobalContext;
extern GX_EXPORT GXDSSYBModule* GlobalMod;
}
