#include "run_conn.h"

#include <unistd.h>

#include <new>

#include "gx/context_functions.h"
#include "gx/engine_identity.h"
#include "gx/engine_stop.h"
#include "gx/eventlog.h"
#include "gx/iids.h"
#include "prot_messages.h"
#include "prot_mgr.h"

namespace {

// Makes the object and its thread, and starts it; the thread owns the object
// from then on. Without a thread service nothing runs and the result is
// `withoutThreads`.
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
      if (!shared.lazyOwner) {
        // Nobody is woken unless no idle thread looks for it already.
        const auto now = std::chrono::steady_clock::now();
        shared.lazyOwner = run;
        shared.lazySince = now;
        shared.tickUntil = now + kLazyTicking;
        wake = shared.ticking == 0;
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
    // One idle thread looks for a hand-off without a wake; the others wait
    // for a wake or their end.
    const bool look = shared.ticking == 0 && (shared.lazyOwner || now < shared.tickUntil);
    if (!look && now >= idleEnds) break;
    if (look) {
      ++shared.ticking;
      shared.turn.wait_until(hold, shared.lazyOwner ? shared.lazySince + kLazyHandOff : now + kLazyHandOff);
      --shared.ticking;
    } else {
      shared.turn.wait_until(hold, idleEnds);
    }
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
