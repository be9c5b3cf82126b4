// GXReqPModule (libreqremote): remote requests between engines and the
// new-request interface. Its first Init registers, in the context:
//
//   "IID_IGXModuleReqRemote"  the module
//   "IID_IGXNewRequest"       its new-request face
//   "IID_IGXProt_Req"         the kind-6 protocol, also added to "IID_IGXProtMgr"
//
// and takes "IID_IGXConnMgr" and "IID_IGXEventLog" through its holders. The
// protocol manager must be started before it.
//
// Proxy managers are kept by the whole address and port of their engine and
// live as long as the module is started. The last Uninit lets them, the
// connection manager and the context go; a peer's manager asked for after
// it is refused.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <shared_mutex>

#include "gx/admin_settings.h"
#include "gx/connmgr.h"
#include "gx/holder.h"
#include "gx/module_base.h"
#include "gx/protmgr.h"
#include "gx/reqremote.h"
#include "gx/sharded_map.h"
#include "reply_timer.h"

namespace gx::reqp {
class GXReqPMgr;
}

inline constexpr GXModuleName kReqPNames[] = {
    {GX_MODULEREQREMOTE_NAME, &IID_IGXModuleReqRemote},
    {GX_NEWREQUEST_NAME, &IID_IGXNewRequest},
};
inline constexpr char GXREQP_SETTINGS_PATH[] = "REQP";
inline constexpr uint16_t GXREQP_SETTING_REPLYTIMEOUT = 10;

inline constexpr GXSettingRow kReqPSettings[] = {
    {.path = GXREQP_SETTINGS_PATH,
     .name = "ReplyTimeoutSeconds",
     .defaultValue = 0,
     .min = 0,
     .max = 86400,
     .zeroMeans = "a proxy waits as long as its peer stays connected",
     .effect = GXSettingEffect::Set,
     .description = "seconds a request sent to another engine waits for its final reply before it ends failed",
     .adminId = GXREQP_SETTING_REPLYTIMEOUT},
};
inline constexpr GXCommandRow kReqPCommands[] = {
    {140, false, "statistics", "statistic 10: the number of peer engines with a proxy manager"},
    {510, true, "engines", "the address and port of each peer engine with a proxy manager"},
};

inline constexpr GXModuleSurface kReqPSurface{
    .ownIid = &IID_IGXModuleReqRemote,
    .names = kReqPNames,
    .codes = &GX_CFDLL_CODES,
    .eventLog = true,
    .settings = kReqPSettings,
    .commands = kReqPCommands,
};

class GXReqPModule final : public GXModuleBase<IGXModuleReqRemote>, public IGXNewRequest {
 public:
  GXReqPModule();

  HRESULT QueryInterface(const GUID& iid, void** out) override { return GXModuleBase::QueryInterface(iid, out); }
  unsigned long AddRef() override { return GXModuleBase::AddRef(); }
  unsigned long Release() override { return GXModuleBase::Release(); }

  // IGXModuleReqRemote
  HRESULT FindReqMgr(unsigned long address, unsigned short port, IGXObject** out) override;

  // IGXNewRequest (new_request.cpp)
  HRESULT NewRequest(char* name, IGXObject* in, IGXObject* out, unsigned long a, unsigned long b,
                     unsigned long flags) override;
  HRESULT NewRequestAsync(char* name, IGXObject* in, IGXObject* out, unsigned long a, unsigned long b,
                          unsigned long flags, IGXOrder** order) override;

  GXPtr<IGXConnMgr> ConnMgr() const { return m_connMgr.Get(); }
  HRESULT SetConnMgr(IGXObject* manager) { return m_connMgr.Set(manager); }
  HRESULT GetConnMgr(IGXObject** out) { return m_connMgr.GetObject(out); }

  // FindReqMgr with the context at hand (a received request's).
  HRESULT FindReqMgrIn(IGXContext* context, unsigned long address, unsigned short port, IGXObject** out);

  // What a received request needs of the started module, read in one go:
  // the context, and the protocol manager's hand-off for running the
  // request on its receive thread (empty without one). Both empty before
  // Start and after Stop.
  struct Started {
    GXPtr<IGXContext> context;
    GXPtr<IGXProtHandOff> handOff;
  };
  Started Live() const {
    std::shared_lock<std::shared_mutex> hold(m_liveMutex);
    return {GXPtr<IGXContext>::Share(m_liveContext), m_liveHandOff};
  }

  // 0 when proxies wait without a bound.
  int32_t ReplyTimeoutSeconds() const { return m_replyTimeout.load(std::memory_order_relaxed); }
  // Requests received on a connection whose final reply has not gone yet:
  // Begins gives their number with the new one.
  int32_t ReceivedBegins(const IGXConn* conn);
  void ReceivedEnds(const IGXConn* conn);
  const std::shared_ptr<gx::reqp::ReplyTimer>& Timer() const { return m_timer; }

  // Administration (reqp_admin.cpp): the number of proxy managers, and
  // their engines in the table's order.
  size_t ManagerCount() const;
  template <class Visit>
  void ForEachManager(Visit visit) const {
    std::lock_guard<std::mutex> hold(m_tableMutex);
    for (const auto& [key, manager] : m_managers) visit(static_cast<uint32_t>(key >> 16), static_cast<uint16_t>(key));
  }

 private:
  ~GXReqPModule() override;
  HRESULT Start(IGXContext* context) override;
  void Stop() override;
  IUnknown* Face(const GUID& iid) override;

  using ConnMgrHolder = GXHolder<GXReqPModule, IGXConnMgrClient, &GXReqPModule::SetConnMgr, &GXReqPModule::GetConnMgr>;

  mutex_t m_serviceMutex;
  GXServiceSlot<IGXConnMgr> m_connMgr{IID_IGXConnMgr, m_serviceMutex};
  ConnMgrHolder m_cc{this};
  // Read by every received request and changed only by Start and Stop, so
  // readers share the lock and never wait for one another.
  mutable std::shared_mutex m_liveMutex;
  IGXContext* m_liveContext = nullptr;  // the base's, which it holds from before Start to after Stop
  GXPtr<IGXProtHandOff> m_liveHandOff;
  std::atomic<int32_t> m_replyTimeout{0};
  GXShardedMap<int32_t, 64> m_received;  // by ReceivedKey of the connection
  GXAdminSettings m_settings;
  const std::shared_ptr<gx::reqp::ReplyTimer> m_timer = gx::reqp::ReplyTimer::Make();
  mutable std::mutex m_tableMutex;
  std::map<uint64_t, GXPtr<gx::reqp::GXReqPMgr>> m_managers;  // by address << 16 | port
  // From Start to Stop: each proxy manager holds the module, so one kept
  // after the stop would keep the module alive for good.
  bool m_managersOpen = false;
};
