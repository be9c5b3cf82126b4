#include "peer_prober.h"

#include <algorithm>
#include <thread>

#include "gx/module_glue.h"

namespace gx::bindu {

struct PeerProber::State {
  GXDllLock lock;  // the library stays while the thread runs its code
  std::mutex mutex;
  std::condition_variable wake;
  bool stop = false;
  bool running = false;
  GXPtr<IGXConnMgr> connections;
  std::vector<Watched> watched;
  // Pauses kept for peers that proved and failed again soon: a peer that
  // keeps failing is not tried at once each time.
  std::vector<Watched> history;
  std::vector<Peer> recovered;
  std::atomic<uint64_t> changes{0};
};

PeerProber::PeerProber() : m_state(std::make_shared<State>()) {}

PeerProber::~PeerProber() {
  std::lock_guard<std::mutex> hold(m_state->mutex);
  m_state->stop = true;
  m_state->wake.notify_all();
}

void PeerProber::Watch(const Peer& peer, GXPtr<IGXConnMgr> connections) {
  if (!connections) return;
  State& s = *m_state;
  std::lock_guard<std::mutex> hold(s.mutex);
  if (!s.connections) s.connections = std::move(connections);
  const auto now = Clock::now();
  auto known = std::find_if(s.watched.begin(), s.watched.end(), [&](const Watched& w) { return w.peer == peer; });
  if (known != s.watched.end()) return;  // already waiting for its next try
  Clock::duration pause = kFirstPause;
  auto before = std::find_if(s.history.begin(), s.history.end(), [&](const Watched& w) { return w.peer == peer; });
  if (before != s.history.end()) {
    // It proved less than a long pause ago and failed again.
    if (now - before->due < kLongestPause) pause = std::min<Clock::duration>(before->pause * 2, kLongestPause);
    s.history.erase(before);
  }
  s.watched.push_back({peer, pause, now + pause});
  if (!s.running) {
    try {
      std::thread(&PeerProber::Run, m_state).detach();
      s.running = true;
    } catch (...) {
      // Without the thread the peer stays down until enabled by hand.
    }
  }
  s.wake.notify_all();
}

void PeerProber::Forget(const Peer& peer) {
  std::lock_guard<std::mutex> hold(m_state->mutex);
  std::erase_if(m_state->watched, [&](const Watched& w) { return w.peer == peer; });
  std::erase_if(m_state->history, [&](const Watched& w) { return w.peer == peer; });
}

void PeerProber::ForgetAll() {
  std::lock_guard<std::mutex> hold(m_state->mutex);
  m_state->watched.clear();
  m_state->history.clear();
}

uint64_t PeerProber::Changes() const { return m_state->changes.load(std::memory_order_acquire); }

std::vector<PeerProber::Peer> PeerProber::Recovered() {
  std::lock_guard<std::mutex> hold(m_state->mutex);
  return std::exchange(m_state->recovered, {});
}

void PeerProber::Run(std::shared_ptr<State> state) {
  State& s = *state;
  std::unique_lock<std::mutex> hold(s.mutex);
  while (!s.stop) {
    if (s.watched.empty()) {
      s.wake.wait(hold, [&] { return s.stop || !s.watched.empty(); });
      continue;
    }
    auto next = std::min_element(s.watched.begin(), s.watched.end(),
                                 [](const Watched& a, const Watched& b) { return a.due < b.due; });
    const Clock::time_point due = next->due;
    if (Clock::now() < due) {
      s.wake.wait_until(hold, due);
      continue;
    }
    const Watched tried = *next;
    GXPtr<IGXConnMgr> connections = s.connections;
    hold.unlock();
    // A connection of its own, proved afresh: one made before may still be
    // open to an engine that stopped answering.
    HRESULT hr = connections->ProbeConn(tried.peer.host, tried.peer.port, kProbeWithinMs);
    if (hr == GXE_NOTAVAILABLE) {
      GXPtr<IGXConn> conn;
      unsigned short made = 0;
      hr = connections->MakeConn(tried.peer.host, tried.peer.port, conn.put(), &made);
      if (hr == GX_OK && !conn) hr = GXE_NOTAVAILABLE;
    }
    const bool proved = hr == GX_OK;
    hold.lock();
    auto at = std::find_if(s.watched.begin(), s.watched.end(), [&](const Watched& w) { return w.peer == tried.peer; });
    if (at == s.watched.end()) continue;  // forgotten meanwhile
    if (proved) {
      s.history.push_back({tried.peer, at->pause, Clock::now()});
      s.watched.erase(at);
      s.recovered.push_back(tried.peer);
      s.changes.fetch_add(1, std::memory_order_release);
    } else {
      at->pause = std::min<Clock::duration>(at->pause * 2, kLongestPause);
      at->due = Clock::now() + at->pause;
    }
  }
  s.running = false;
}

}  // namespace gx::bindu
