// GXDSORCLModule: the classic driver over the OCI 7-shaped client library
// (liboraclesrc, driver id 16 "ORACLE_OCI"). Its first Init registers it as
// "IID_IGXModuleData_ORCL", reads its settings below DAE\ORACLE_OCI
// (orcl_config.h), makes its own request manager and sends it the thread
// limits, sets up the client library (opinit) and starts the connection
// cache's cleaner. Connections come from the kit's connect cascade over the
// kit's connection cache (orcl_connect.cpp).
#pragma once

#include <string>

#include "driver_kit/async_steps.h"
#include "driver_kit/driver_module.h"
#include "driver_kit/trans_table.h"
#include "orcl_config.h"
#include "orcl_conn.h"
#include "orcl_error.h"

// Messages of the asynchronous steps and of transactions.
constexpr uint32_t GXM_ORCL_ASYNC_QUERY = 0x80290003;
constexpr uint32_t GXM_ORCL_ASYNC_INSERT = 0x80290004;
constexpr uint32_t GXM_ORCL_ASYNC_UPDATE = 0x80290005;
constexpr uint32_t GXM_ORCL_ASYNC_DELETE = 0x80290006;
constexpr uint32_t GXM_ORCL_TRANS_SECOND = 0x80290051;
constexpr uint32_t GXM_ORCL_TRANS_REFUSED = 0x80290052;
constexpr uint32_t GXM_ORCL_TRANS_ABANDONED = 0x80290053;

// {957B5790-E768-11D0-8BB0-00A024D18033}
inline constexpr GUID CLSID_GXModuleDataSource_ORCL_Basic =
    GX_GUID(0x957B5790, 0xE768, 0x11D0, 0x8B, 0xB0, 0x00, 0xA0, 0x24, 0xD1, 0x80, 0x33);

inline constexpr char GX_ORCL_MODULE_NAME[] = "IID_IGXModuleData_ORCL";

inline constexpr GXModuleName kOrclModuleNames[] = {
    {GX_ORCL_MODULE_NAME, &IID_IGXModuleData},
};
inline constexpr GXModuleSurface kOrclModuleSurface{
    .ownIid = &IID_IGXModuleData,
    .names = kOrclModuleNames,
    .msgDB = "gxorcl",
    .codes = &GX_CFDLL_CODES,
    .eventLog = true,
    .settings = kOrclSettings,
    .commands = kDriverCommands,
};
inline constexpr GXDriverModuleSpec kOrclModuleSpec{
    .admin = kOrclAdminSpec,
    .settings = kOrclSettings,
    .settingsPath = GX_ORCL_SETTINGS_PATH,
    .driver = GX_DA_DRIVER_ORACLE_OCI,
    .messages = 0x80290000,
};

class GXDSORCLModule final : public GXDriverModule<GXDSORCLModule, GXDSORCLConn>, public GXDSORCLErrorFace {
 public:
  GXDSORCLModule() : GXDriverModule(kOrclModuleSurface, kOrclModuleSpec) {}

  HRESULT QueryInterface(const GUID& iid, void** out) override { return GXModuleBase::QueryInterface(iid, out); }
  unsigned long AddRef() override { return GXModuleBase::AddRef(); }
  unsigned long Release() override { return GXModuleBase::Release(); }

  HRESULT CreateConn(unsigned long flags, unsigned long driver, IGXValList* properties,
                     IGXDataConn** out) override;

  // One logon of `login` on the database alias `db`, tried `retries` times
  // while the server is busy (codes 20 and 568; then 0x80240019).
  HRESULT OpenConnection(const std::string& db, const GXCacheLogin& login, int retries, GXDSORCLConn** out);
  // The record of a cascade that ended in failure (password as 'x's), also
  // left in the module's error object under the code 27.
  void ConnectError(const std::string& dsn, const std::string& db, const std::string& user,
                    const std::string& password, const char* label);

  static constexpr uint32_t kAsyncMessages[4] = {GXM_ORCL_ASYNC_QUERY, GXM_ORCL_ASYNC_INSERT, GXM_ORCL_ASYNC_UPDATE,
                                                 GXM_ORCL_ASYNC_DELETE};
  // What the kit's transaction table asks of its module (orcl_trans.cpp):
  // ocon/ocof, ocom/orol.
  HRESULT TransAutoCommit(GXDSORCLConn* conn, bool on, const char* context);
  HRESULT TransEnd(GXDSORCLConn* conn, bool commit);

 private:
  // The connections and the request manager go before the asynchronous face.
  ~GXDSORCLModule() override { Shutdown(); }
  // opinit, threaded, once a process.
  void StartClient() override;
  IUnknown* Face(const GUID& iid) override {
    if (iid == IID_IGXAsyncDAEOp) return &m_async;
    return GXDriverModule::Face(iid);
  }

  GXAsyncFace<GXDSORCLModule> m_async{this};
};
