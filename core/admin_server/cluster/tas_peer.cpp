#include "tas_peer.h"

#include <thread>

#include "admin_messages.h"
#include "gx/admin_wire.h"
#include "gx/connmgr.h"
#include "tas_engine.h"
#include "tas_messages.h"
#include "tas_state.h"

namespace gx::tas {

GXTAS::~GXTAS() {
  std::lock_guard<RankedLock> hold(m_lock);
  GXPtr<IGXConn> conn = m_conn;
  UseConnection(nullptr, 0);
  if (conn) conn->Close();
}

bool GXTAS::IsAlive() {
  std::lock_guard<RankedLock> hold(m_lock);
  if (m_conn) return true;
  if (m_disabled) return false;
  GXPtr<IGXConn> conn;
  unsigned short made = 0;
  HRESULT hr = g_tas.connMgr ? g_tas.connMgr->MakeConn(m_address, static_cast<unsigned short>(m_port & 0xFFFF),
                                                       conn.put(), &made)
                             : GXE_TAS_REFUSED;
  if (hr == GX_OK && conn && made) {
    // The reading thread holds a reference of its own.
    IGXConn* reader = conn.get();
    reader->AddRef();
    try {
      std::thread([reader] { RunOutboundConn(reader); }).detach();
      hr = UseConnection(conn.get(), ReadSetting(g_tas.settings.replyTimeoutSeconds) * 1000UL);
    } catch (const std::system_error&) {
      reader->Release();
      hr = GXE_TAS_REFUSED;
    }
    if (hr == GX_OK) {
      m_disabled = false;
      return true;
    }
    UseConnection(nullptr, 0);
  }
  if (conn) conn->Close();
  m_disabled = true;
  TasLog(MSG_TAS_PEER_UNREACHABLE, GX_SEV_ERROR, static_cast<unsigned long>(m_address),
         static_cast<unsigned long>(m_port));
  return false;
}

void GXTAS::DisableTarget() {
  std::lock_guard<RankedLock> hold(m_lock);
  GXPtr<IGXConn> conn = m_conn;
  UseConnection(nullptr, 0);
  // Closed, so that the next connection is a new one, proved again.
  if (conn) conn->Close();
  m_disabled = true;
}

bool GXTAS::CacheHolds(uint32_t port) const {
  for (uint32_t cached : m_cache)
    if (cached == port) return true;
  return false;
}

bool GXTAS::TakeInstances(const uint8_t* reply, size_t length) {
  uint8_t status = 1;
  const unsigned long prefix =
      reply && length <= 0xFFFFFFFFu ? GXCheckOutPrefix(reply, static_cast<unsigned long>(length), &status, nullptr, 0)
                                     : 0;
  if (prefix && status != 0) return true;  // it runs none now: asked again on the next lookup
  std::vector<InstanceId> entries;
  if (!ReadInstanceList(reply, length, &entries)) return false;
  std::lock_guard<RankedLock> hold(m_lock);
  size_t next = 0;
  while (next < kPeerInstances && m_cache[next]) ++next;
  for (const InstanceId& entry : entries) {
    if (entry.address != m_address || entry.port == 0) {
      TasLog(MSG_TAS_PEER_FOREIGN_INSTANCE, GX_SEV_WARNING, static_cast<unsigned long>(entry.address),
             static_cast<unsigned long>(entry.port), static_cast<unsigned long>(m_address),
             static_cast<unsigned long>(m_port));
      continue;
    }
    if (next < kPeerInstances && !CacheHolds(entry.port)) m_cache[next++] = entry.port;
  }
  return true;
}

std::vector<uint32_t> GXTAS::CachedPorts() {
  std::lock_guard<RankedLock> hold(m_lock);
  std::vector<uint32_t> ports;
  for (uint32_t port : m_cache)
    if (port) ports.push_back(port);
  return ports;
}

bool GXTAS::IsTESMember(uint32_t address, uint32_t port) {
  if (address != m_address || port == 0) return false;
  std::lock_guard<RankedLock> hold(m_lock);
  if (m_cache[0] == 0 && IsAlive()) {
    // ENUMTES of this peer's own instances: the header, scope 20, zeros.
    uint8_t request[64] = {};
    unsigned char* cursor = request;
    const unsigned char record[8] = {0, 0, 0, 1, 0, 0, 0, 0};
    GXSetInPrefix(&cursor, record, 0);
    request[kHeaderBytes] = kTargetThisServer;
    bool readable = false;
    if (DispatchWork(AdminType(30), request, sizeof request) == GX_OK) {
      IGXBuffer* raw = nullptr;
      const HRESULT hr = WaitForCompletion(&raw);
      auto reply = GXPtr<IGXBuffer>::Adopt(raw);
      readable = hr == GX_OK && reply && reply->GetAddress() &&
                 TakeInstances(static_cast<const uint8_t*>(reply->GetAddress()), reply->GetSize());
    }
    // A peer that cannot answer this, or answers garbage, is left alone
    // until it announces itself again.
    if (!readable) DisableTarget();
  }
  // A peer that runs it is given only while it can be reached: one that
  // was disabled and heard of again is connected anew here.
  return CacheHolds(port) && IsAlive();
}

}  // namespace gx::tas
