// The sweep of idle request connections: one thread per environment, woken
// a few times per CONN\IdleSeconds, shuts down the sockets of request
// connections that carried nothing for that long and have no request in
// flight. A shut-down socket ends its connection the usual way: its reader
// sees the end, and MakeRequestConn leaves it out from then on.
#include <algorithm>
#include <chrono>
#include <thread>

#include "conn_environment.h"
#include "tcp_conn.h"

namespace gx::conn {

void ConnEnvironment::StartSweeping(const std::shared_ptr<ConnEnvironment>& env) {
  {
    std::lock_guard<std::mutex> hold(env->sweepMutex);
    if (env->sweeping || env->sweepStopped) return;
    env->sweeping = true;
  }
  try {
    std::thread([env] {
      std::unique_lock<std::mutex> hold(env->sweepMutex);
      while (!env->sweepStopped) {
        const int32_t idle = std::max(1, env->idleSeconds.load(std::memory_order_relaxed));
        const auto pause = std::chrono::milliseconds(std::clamp(idle * 250, 250, 30000));
        env->sweepWake.wait_for(hold, pause, [&] { return env->sweepStopped; });
        if (env->sweepStopped) break;
        hold.unlock();
        env->SweepIdle();
        hold.lock();
      }
    }).detach();
  } catch (...) {
    std::lock_guard<std::mutex> hold(env->sweepMutex);
    env->sweeping = false;
  }
}

void ConnEnvironment::StopSweeping() {
  std::lock_guard<std::mutex> hold(sweepMutex);
  sweepStopped = true;
  sweepWake.notify_all();
}

void ConnEnvironment::SweepIdle() {
  const auto before =
      std::chrono::steady_clock::now() - std::chrono::seconds(std::max(1, idleSeconds.load(std::memory_order_relaxed)));
  // Under the live-set lock nothing may call back: a connection only has
  // its socket shut down (as Shutdown does), and breaks on its own.
  std::lock_guard<std::mutex> hold(liveMutex);
  for (GXTcpConn* conn : live)
    if (conn->IdleRequestConn(before)) conn->Interrupt();
}

}  // namespace gx::conn
