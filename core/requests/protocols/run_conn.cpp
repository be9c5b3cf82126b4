#include "run_conn.h"

#include <unistd.h>

#include <algorithm>
#include <new>
#include <thread>
#include <vector>

#include "gx/context_functions.h"
#include "gx/engine_identity.h"
#include "gx/engine_stop.h"
#include "gx/eventlog.h"
#include "gx/iids.h"
#include "prot_messages.h"
#include "prot_mgr.h"

namespace {

// Makes `run`'s thread on the thread service and starts it; the thread owns
// `run` from then on. On failure `run` is deleted.
template <class Run>
HRESULT StartRun(Run* run, IGXModuleThread* threads, GXPtr<IGXThread> Run::*threadSlot, GXThreadProc proc) {
  GXPtr<IGXThread> thread;
  HRESULT hr = threads->CreateThread(thread.put(), proc, run);
  if (hr != GX_OK) {
    delete run;
    return hr;
  }
  run->*threadSlot = thread;
  if ((hr = thread->Start()) != GX_OK) {
    thread->Abandon();
    delete run;
  }
  return hr;
}

// Makes the object and its thread, and starts it. Without a thread service
// nothing runs and the result is `withoutThreads`.
template <class Run, class Held>
HRESULT ForkRun(GXProtMgr* manager, Held* held, GXPtr<Held> Run::*slot, GXPtr<GXProtMgr> Run::*owner,
                GXPtr<IGXThread> Run::*threadSlot, GXThreadProc proc, void (*prepare)(Run*, void*) = nullptr,
                void* argument = nullptr, HRESULT withoutThreads = GX_OK) {
  if (!manager || !held) return GXE_CF_FAIL;
  GXPtr<IGXModuleThread> threads = manager->Threads();
  if (!threads) return withoutThreads;
  Run* run = new (std::nothrow) Run();
  if (!run) return GXE_OUTOFMEMORY;
  if (prepare) prepare(run, argument);
  run->*owner = GXPtr<GXProtMgr>::Share(manager);
  run->*slot = GXPtr<Held>::Share(held);
  return StartRun(run, threads.get(), threadSlot, proc);
}

// The watch's thread, which holds the manager while it runs.
struct WatchRun {
  GXPtr<GXProtMgr> manager;
  GXPtr<IGXThread> thread;
};

// The run whose thread is dispatching a message now.
thread_local GXRunConn* t_dispatching = nullptr;

}  // namespace

HRESULT GXRunConn::Fork(GXProtMgr* manager, IGXConn* conn) {
  return ForkRun<GXRunConn, IGXConn>(manager, conn, &GXRunConn::m_conn, &GXRunConn::m_manager,
                                     &GXRunConn::m_thread, &GXRunConn::Proc);
}

unsigned long GXRunConn::Proc(void* argument) {
  auto* run = static_cast<GXRunConn*>(argument);
  run->Main();
  delete run;
  return 0;
}

HRESULT GXRunConn::HandOff(IGXConn* conn) {
  GXRunConn* run = t_dispatching;
  if (!run || !conn || run->m_conn.get() != conn || run->m_handedOff) return GXE_NOTAVAILABLE;
  // With more messages waiting, the next receiver would have to wake
  // before they are read: the caller had better not stay.
  unsigned long waiting = 0;
  if (conn->WaitingMessages(&waiting) == GX_OK && waiting > 0) return GXE_NOTAVAILABLE;
  GXConnThreads& shared = *run->m_threads;
  bool wake = false;
  {
    std::lock_guard<std::mutex> hold(shared.mutex);
    if (shared.closed) return GXE_NOTAVAILABLE;
    if (shared.idle > shared.turns) {
      if (!shared.lazyOwner && (shared.watched || run->m_manager->LazyWatch().Watch(run->m_threads))) {
        // Nobody is woken: the manager's watch looks at the connection.
        const auto now = std::chrono::steady_clock::now();
        shared.lazyOwner = run;
        shared.lazySince = now;
        shared.tickUntil = now + kLazyTicking;
        shared.watched = true;
      } else {
        ++shared.turns;
        wake = true;
      }
      run->m_handedOff = true;
    } else if (shared.threads >= kMaxConnThreads) {
      return GXE_NOTAVAILABLE;
    } else {
      ++shared.threads;
    }
  }
  if (run->m_handedOff) {
    if (wake) shared.turn.notify_one();
    return GX_OK;
  }
  // A thread more, which needs the thread service: without one, no hand-off.
  HRESULT hr = ForkRun<GXRunConn, IGXConn>(
      run->m_manager.get(), conn, &GXRunConn::m_conn, &GXRunConn::m_manager, &GXRunConn::m_thread,
      &GXRunConn::Proc, [](GXRunConn* made, void* from) { made->m_threads = static_cast<GXRunConn*>(from)->m_threads; },
      run, GXE_NOTAVAILABLE);
  if (hr != GX_OK) {
    std::lock_guard<std::mutex> hold(shared.mutex);
    --shared.threads;
    return hr;
  }
  run->m_handedOff = true;
  return GX_OK;
}

bool GXRunConn::AwaitTurn() {
  using Clock = std::chrono::steady_clock;
  GXConnThreads& shared = *m_threads;
  std::unique_lock<std::mutex> hold(shared.mutex);
  ++shared.idle;
  const auto idleEnds = Clock::now() + kIdleConnThread;
  bool taken = false;
  while (!shared.closed) {
    if (shared.turns > 0) {
      --shared.turns;
      taken = true;
      break;
    }
    const auto now = Clock::now();
    if (shared.lazyOwner && now >= shared.lazySince + kLazyHandOff) {
      shared.lazyOwner = nullptr;  // its dispatch runs long: receiving is this thread's now
      taken = true;
      break;
    }
    // The watch wakes an idle thread once a lazy hand-off is due; none ends
    // while one is pending (past its end, it looks for that one itself).
    if (!shared.lazyOwner && now >= idleEnds) break;
    shared.turn.wait_until(hold, shared.lazyOwner && now >= idleEnds ? shared.lazySince + kLazyHandOff : idleEnds);
  }
  --shared.idle;
  if (taken) {
    m_handedOff = false;
    return true;
  }
  --shared.threads;
  return false;
}

HRESULT GXRunConn::Main() {
  if (!m_conn) return GXE_CF_FAIL;
  for (;;) {
    unsigned long first = 0, type = 0, key = 0;
    GXPtr<IGXBuffer> buffer;
    HRESULT hr = m_conn->RecvBuffer(&first, &type, &key, buffer.put());
    if (hr != GX_OK) {
      {
        std::lock_guard<std::mutex> hold(m_threads->mutex);
        m_threads->closed = true;
      }
      m_threads->turn.notify_all();
      m_manager->LogMsg(GXMSG_PROT_RECV_FAILED, GX_SEV_INFO, hr);
      m_conn->Close();
      m_manager->TellConnBroken(m_conn.get(), first, key, buffer.get());
      return hr;
    }
    t_dispatching = this;
    m_manager->Dispatch(m_conn.get(), first, type, key, buffer.get(), &m_protocols);
    t_dispatching = nullptr;
    // Handed off: another thread receives now; this one waits for its turn.
    // A hand-off that no thread took yet is taken back: this one receives on.
    if (m_handedOff) {
      std::lock_guard<std::mutex> hold(m_threads->mutex);
      if (m_threads->lazyOwner == this) {
        m_threads->lazyOwner = nullptr;
        m_handedOff = false;
      }
    }
    if (m_handedOff && !AwaitTurn()) return GX_OK;
  }
}

bool GXLazyWatch::Watch(const std::shared_ptr<GXConnThreads>& threads) {
  std::lock_guard<std::mutex> hold(m_mutex);
  try {
    m_conns.push_back(threads);
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (m_running) return true;
  GXPtr<IGXModuleThread> service = m_manager->Threads();
  auto* run = service ? new (std::nothrow) WatchRun{GXPtr<GXProtMgr>::Share(m_manager), {}} : nullptr;
  if (!run || StartRun(run, service.get(), &WatchRun::thread, &GXLazyWatch::Proc) != GX_OK) {
    m_conns.pop_back();
    return false;
  }
  m_running = true;
  return true;
}

unsigned long GXLazyWatch::Proc(void* argument) {
  auto* run = static_cast<WatchRun*>(argument);
  run->manager->LazyWatch().Main();
  delete run;  // may let the manager go
  return 0;
}

void GXLazyWatch::Main() {
  using Clock = std::chrono::steady_clock;
  for (;;) {
    std::vector<std::weak_ptr<GXConnThreads>> conns;
    {
      std::lock_guard<std::mutex> hold(m_mutex);
      std::erase_if(m_conns, [](const std::weak_ptr<GXConnThreads>& conn) { return conn.expired(); });
      if (m_conns.empty()) {
        m_running = false;
        return;
      }
      try {
        conns = m_conns;
      } catch (const std::bad_alloc&) {
        // Looked at on the next round.
      }
    }
    const auto now = Clock::now();
    auto next = now + kLazyHandOff;
    for (const std::weak_ptr<GXConnThreads>& weak : conns)
      if (std::shared_ptr<GXConnThreads> conn = weak.lock()) {
        bool wake = false;
        {
          std::lock_guard<std::mutex> hold(conn->mutex);
          if (!conn->watched) continue;
          if (conn->closed || (!conn->lazyOwner && now >= conn->tickUntil)) {
            conn->watched = false;
            std::lock_guard<std::mutex> list(m_mutex);
            std::erase_if(m_conns, [&](const std::weak_ptr<GXConnThreads>& entry) {
              return !entry.owner_before(conn) && !conn.owner_before(entry);
            });
            continue;
          }
          if (conn->lazyOwner) {
            const auto due = conn->lazySince + kLazyHandOff;
            if (now >= due)
              wake = conn->idle > conn->turns;  // the idle thread woken takes receiving over
            else
              next = std::min(next, due);
          }
        }
        if (wake) conn->turn.notify_one();
      }
    std::this_thread::sleep_until(next);
  }
}

HRESULT GXRunConnAccept::Fork(GXProtMgr* manager, IGXConnAccept* listener) {
  return ForkRun<GXRunConnAccept, IGXConnAccept>(manager, listener, &GXRunConnAccept::m_listener,
                                                 &GXRunConnAccept::m_manager, &GXRunConnAccept::m_thread,
                                                 &GXRunConnAccept::Proc);
}

void GXRunConnAccept::ConnectToSelf() {
  uint32_t host = GXGetThisEngineHost();
  uint32_t port = GXGetThisEnginePort();
  if (host == 0 || port == 0 || port > 0xFFFF) return;
  GXPtr<IGXConnMgr> connections;
  if (GXContextGetObject(m_manager->Context(), GX_CONNMGR_NAME, IID_IGXConnMgr, connections.put_void()) != GX_OK)
    return;
  GXPtr<IGXModuleThread> threads = m_manager->Threads();
  GXPtr<IGXThread> self;
  if (threads) threads->GetCurrentThread(self.put());
  if (self) self->Touch();
  GXLogMsgSwitchTL(1);  // the expected failures while the listener comes up stay out of the log
  for (int i = 0; i < kSelfConnectTries; ++i) {
    GXPtr<IGXConn> conn;
    unsigned short made = 0;
    if (connections->MakeConn(host, static_cast<unsigned short>(port), conn.put(), &made) == GX_OK && conn) break;
    if (self) self->Touch();
    sleep(static_cast<unsigned>((1099 + 100 * i) / 1000));
  }
  GXLogMsgSwitchTL(0);
}

unsigned long GXRunConnAccept::Proc(void* argument) {
  auto* run = static_cast<GXRunConnAccept*>(argument);
  run->ConnectToSelf();
  HRESULT hr = run->Main();
  if (hr != GXE_CONN_CLOSED) {
    // The engine cannot take connections any more: it stops in order, with
    // status 1, so that its monitor starts it again.
    run->m_manager->LogMsg(GXMSG_PROT_LISTENER_DEAD, GX_SEV_ERROR, hr);
    if (GXRequestEngineStop(1) != GX_OK) {
      GXFlushEventLog();
      _exit(1);
    }
  }
  delete run;
  return 0;
}

HRESULT GXRunConnAccept::Main() {
  if (!m_listener) return GXE_CF_FAIL;
  HRESULT hr;
  for (;;) {
    GXPtr<IGXConn> conn;  // new connections reach the manager through the notice
    if ((hr = m_listener->Accept(conn.put())) != GX_OK) break;
  }
  m_listener->Close();
  return hr;
}
