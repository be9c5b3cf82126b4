#include "reqp_module.h"

#include <new>

#include "gx/admin_commands.h"
#include "gx/protmgr.h"
#include "proxy_mgr.h"
#include "req_prot.h"
#include "reqp_admin.h"

using gx::reqp::GXReqPMgr;

namespace {

// Connections lie apart in memory: their address, mixed so that its low
// bits spread them over the count's shards.
uint64_t ReceivedKey(const IGXConn* conn) { return reinterpret_cast<uintptr_t>(conn) * 0x9E3779B97F4A7C15ull; }

}  // namespace

int32_t GXReqPModule::ReceivedBegins(const IGXConn* conn) {
  const uint64_t key = ReceivedKey(conn);
  return m_received.With(key, [&](auto& counts) { return ++counts[key]; });
}

void GXReqPModule::ReceivedEnds(const IGXConn* conn) {
  // A count back at 0 stays while its shard holds few, so that a connection's
  // next request finds it instead of making it again; a connection gone
  // leaves at most that many behind.
  constexpr size_t kIdleKept = 64;
  const uint64_t key = ReceivedKey(conn);
  m_received.With(key, [&](auto& counts) {
    auto it = counts.find(key);
    if (it != counts.end() && --it->second <= 0 && counts.size() > kIdleKept) counts.erase(it);
  });
}

GXReqPModule::GXReqPModule()
    : GXModuleBase(kReqPSurface),
      m_settings(kReqPSettings, {&m_replyTimeout}) {
  UseAdmin(gx::reqp::MakeReqPAdmin(this, &m_settings));
}

GXReqPModule::~GXReqPModule() {
  m_cc.Detach();
  m_timer->Stop();
}

IUnknown* GXReqPModule::Face(const GUID& iid) {
  if (iid == IID_IGXNewRequest) return static_cast<IGXNewRequest*>(this);
  if (iid == IID_IGXConnMgrClient) return &m_cc;
  return nullptr;
}

HRESULT GXReqPModule::Start(IGXContext* context) {
  {
    std::lock_guard<std::mutex> hold(m_tableMutex);
    m_managersOpen = true;
  }
  m_settings.Load(context);
  GXUseContext(Self(), context, GX_CONNMGR_NAME, &IID_IGXConnMgrClient);
  auto protocol = GXPtr<gx::reqp::GXRequestPProt>::Adopt(new (std::nothrow) gx::reqp::GXRequestPProt(this));
  if (!protocol) return GX_OK;  // the module serves this engine's own callers all the same
  if (HRESULT hr = Register(GX_PROT_REQ_NAME, protocol.get()); hr != GX_OK) return hr;
  // Received requests find the context and the hand-off from before the
  // protocol's first message.
  GXPtr<IGXProtMgr> protocols;
  GXContextGetObject(context, GX_PROTMGR_NAME, IID_IGXProtMgr, protocols.put_void());
  {
    GXPtr<IGXProtHandOff> handOff = protocols.as<IGXProtHandOff>(IID_IGXProtHandOff);  // none: requests are queued
    std::unique_lock<std::shared_mutex> hold(m_liveMutex);
    m_liveContext = context;
    std::swap(m_liveHandOff, handOff);
  }
  if (protocols) {
    unsigned long cookie = 0;
    protocols->AddProt(protocol.get(), GXPROT_KIND_REQ, 0, 0, &cookie);
  }
  return GX_OK;
}

void GXReqPModule::Stop() {
  m_timer->Stop();
  GXPtr<IGXProtHandOff> handOff;  // let go after the lock
  {
    std::unique_lock<std::shared_mutex> hold(m_liveMutex);
    m_liveContext = nullptr;
    std::swap(m_liveHandOff, handOff);
  }
  std::map<uint64_t, GXPtr<GXReqPMgr>> managers;  // they hold the module: let them go
  {
    std::lock_guard<std::mutex> hold(m_tableMutex);
    managers.swap(m_managers);
    m_managersOpen = false;
  }
  // The connection manager holds the context (its environment does), and
  // the context holds this module under its names.
  m_connMgr.Set(nullptr);
}

HRESULT GXReqPModule::FindReqMgr(unsigned long address, unsigned short port, IGXObject** out) {
  if (address == 0 && port == 0) return FindReqMgrIn(Context().get(), 0, 0, out);
  return FindReqMgrIn(nullptr, address, port, out);
}

HRESULT GXReqPModule::FindReqMgrIn(IGXContext* context, unsigned long address, unsigned short port,
                                   IGXObject** out) {
  if (!out) return GXE_CF_POINTER;
  *out = nullptr;
  if (address == 0 && port == 0) {
    if (!context) return GXE_CF_FAIL;
    return context->GetObject(GX_REQUESTMGR_NAME, 0, 0, 0, out, 0);
  }
  const uint32_t host = static_cast<uint32_t>(address);
  const uint64_t key = (uint64_t{host} << 16) | port;
  std::lock_guard<std::mutex> hold(m_tableMutex);
  if (!m_managersOpen) return GXE_CF_FAIL;
  auto& slot = m_managers[key];
  if (!slot) {
    static std::atomic<uint32_t> tokens{1};
    slot = GXPtr<GXReqPMgr>::Adopt(new (std::nothrow) GXReqPMgr(this, host, port, tokens++));
    if (!slot) {
      m_managers.erase(key);
      return GXE_CF_FAIL;
    }
  }
  *out = static_cast<IGXRequestMgr*>(GXPtr<GXReqPMgr>(slot).detach());
  return GX_OK;
}

size_t GXReqPModule::ManagerCount() const {
  std::lock_guard<std::mutex> hold(m_tableMutex);
  return m_managers.size();
}
