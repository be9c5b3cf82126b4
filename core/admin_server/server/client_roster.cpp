#include "client_roster.h"

#include <algorithm>
#include <vector>

#include "tas_messages.h"
#include "tas_state.h"

namespace gx::tas {

ClientRoster& ClientConnections() {
  static ClientRoster* roster = new ClientRoster;
  return *roster;
}

ClientRoster::~ClientRoster() { Stop(); }

void ClientRoster::Stop() {
  std::thread sweeper;
  {
    std::lock_guard<std::mutex> hold(m_mutex);
    m_stop = true;
    sweeper = std::move(m_sweeper);
  }
  m_changed.notify_all();
  if (sweeper.joinable()) sweeper.join();
}

void ClientRoster::Configure(const Limits& limits) {
  std::lock_guard<std::mutex> hold(m_mutex);
  m_limits = limits;
  m_limits.total = std::max<size_t>(m_limits.total, 1);
  m_limits.perAddress = std::clamp<size_t>(m_limits.perAddress, 1, m_limits.total);
}

ClientRoster::Entries::iterator ClientRoster::Find(IGXConn* conn) {
  return std::find_if(m_entries.begin(), m_entries.end(), [conn](const Entry& e) { return e.conn.get() == conn; });
}

ClientRoster::Entries::iterator ClientRoster::Evictable(const uint32_t* address) {
  return std::find_if(m_entries.begin(), m_entries.end(), [address](const Entry& e) {
    return !e.loggedIn && !e.busy && (!address || e.address == *address);
  });
}

bool ClientRoster::Admit(IGXConn* conn, uint32_t address) {
  GXPtr<IGXConn> evicted;
  {
    std::lock_guard<std::mutex> hold(m_mutex);
    if (m_stop) return false;
    if (!m_sweeper.joinable()) {
      try {
        m_sweeper = std::thread([this] { Sweep(); });
      } catch (const std::system_error&) {
        return false;
      }
    }
    const size_t ofAddress = static_cast<size_t>(
        std::count_if(m_entries.begin(), m_entries.end(), [address](const Entry& e) { return e.address == address; }));
    Entries::iterator out = m_entries.end();
    if (ofAddress >= m_limits.perAddress)
      out = Evictable(&address);
    else if (m_entries.size() >= m_limits.total)
      out = Evictable(nullptr);
    const bool full = ofAddress >= m_limits.perAddress || m_entries.size() >= m_limits.total;
    if (full && out == m_entries.end()) {
      TasLog(MSG_TAS_CLIENT_REFUSED, GX_SEV_WARNING, DottedAddress(address).c_str(),
             static_cast<unsigned long>(m_entries.size()));
      return false;
    }
    if (out != m_entries.end()) {
      evicted = std::move(out->conn);
      m_entries.erase(out);
    }
    m_entries.push_back({GXPtr<IGXConn>::Share(conn), address, Clock::now() + m_limits.login});
  }
  // Its serving thread sees the connection end and leaves (no entry left).
  if (evicted) evicted->Close();
  m_changed.notify_all();
  return true;
}

void ClientRoster::Busy(IGXConn* conn) {
  std::lock_guard<std::mutex> hold(m_mutex);
  auto it = Find(conn);
  if (it != m_entries.end()) it->busy = true;
}

void ClientRoster::Idle(IGXConn* conn, bool loggedIn) {
  {
    std::lock_guard<std::mutex> hold(m_mutex);
    auto it = Find(conn);
    if (it == m_entries.end()) return;
    it->busy = false;
    // A login keeps the time it had left; after it the idle time counts.
    if (loggedIn)
      it->deadline = Clock::now() + m_limits.idle;
    else if (it->loggedIn)
      it->deadline = Clock::now() + m_limits.login;
    it->loggedIn = loggedIn;
  }
  m_changed.notify_all();
}

void ClientRoster::Leave(IGXConn* conn) {
  GXPtr<IGXConn> gone;
  std::lock_guard<std::mutex> hold(m_mutex);
  auto it = Find(conn);
  if (it == m_entries.end()) return;
  gone = std::move(it->conn);
  m_entries.erase(it);
}

size_t ClientRoster::Count() {
  std::lock_guard<std::mutex> hold(m_mutex);
  return m_entries.size();
}

void ClientRoster::Sweep() {
  std::unique_lock<std::mutex> hold(m_mutex);
  while (!m_stop) {
    const Clock::time_point now = Clock::now();
    Clock::time_point next = now + std::chrono::seconds(60);
    std::vector<GXPtr<IGXConn>> late;
    for (auto it = m_entries.begin(); it != m_entries.end();) {
      if (it->busy || it->deadline > now) {
        if (!it->busy) next = std::min(next, it->deadline);
        ++it;
        continue;
      }
      TasLog(it->loggedIn ? MSG_TAS_CLIENT_IDLE : MSG_TAS_CLIENT_NO_LOGIN, GX_SEV_INFO,
             DottedAddress(it->address).c_str());
      late.push_back(std::move(it->conn));
      it = m_entries.erase(it);
    }
    if (!late.empty()) {
      hold.unlock();
      for (auto& conn : late) conn->Close();
      late.clear();
      hold.lock();
      continue;
    }
    m_changed.wait_until(hold, next);
  }
}

}  // namespace gx::tas
