#include "cmd_target.h"

#include <cstring>

#include "gx/connmgr.h"
#include "gx/eventmgr.h"
#include "gx/iids.h"
#include "tas_messages.h"
#include "tas_state.h"

namespace gx::tas {

GXWorker::GXWorker(IGXConn* conn, unsigned long replyTimeoutMs)
    : m_conn(GXPtr<IGXConn>::Share(conn)), m_replyTimeoutMs(replyTimeoutMs < 2 ? 2 : replyTimeoutMs) {}

GXWorker::~GXWorker() { Stop(); }

HRESULT GXWorker::Start() {
  std::lock_guard<std::mutex> hold(m_state);
  if (m_thread.joinable()) return GX_OK;
  try {
    m_thread = std::thread([this] { Loop(); });
  } catch (const std::system_error& e) {
    TasLog(MSG_TAS_WORKER_THREAD, GX_SEV_ERROR, static_cast<unsigned long>(e.code().value()));
    return GXE_TAS_REFUSED;
  }
  return GX_OK;
}

HRESULT GXWorker::Stop() {
  {
    std::lock_guard<std::mutex> hold(m_state);
    if (!m_thread.joinable()) return GX_OK;
    m_stop = true;
    m_wake.notify_all();
    m_completion.notify_all();
  }
  if (m_thread.get_id() == std::this_thread::get_id()) {
    m_thread.detach();
    return GX_OK;
  }
  m_thread.join();
  return GX_OK;
}

HRESULT GXWorker::DispatchWork(uint32_t command, const uint8_t* data, uint32_t length, unsigned long timeoutMs) {
  std::unique_lock<std::mutex> hold(m_state);
  if (!m_thread.joinable() || !data || m_stop) return GXE_TAS_REFUSED;
  if (m_pending && m_owner == std::this_thread::get_id()) return GXE_TAS_REFUSED;
  // Another thread's request: this one waits its turn, for no longer than
  // that request may take, and without the request lock.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_timeoutMs + kTurnMarginMs);
  while (m_pending && !m_stop) {
    hold.unlock();
    WaitUnlocked([&] { return !m_pending || m_stop; }, until, [] {});
    hold.lock();
    if (std::chrono::steady_clock::now() >= until) break;
  }
  if (m_pending || m_stop) return GXE_TAS_REFUSED;
  m_pending = true;
  m_owner = std::this_thread::get_id();
  m_ready = true;
  m_done = false;
  m_command = command;
  m_data = data;
  m_length = length;
  m_timeoutMs = timeoutMs ? timeoutMs : m_replyTimeoutMs;
  m_result = GX_OK;
  m_reply.reset();
  m_wake.notify_one();
  return GX_OK;
}

template <class Until, class Then>
void GXWorker::WaitUnlocked(Until until, std::chrono::steady_clock::time_point deadline, Then then) {
  // The request lock goes first and comes back last: it is never taken
  // while the state lock is held.
  RequestLock::Released away(g_tas.clientLock);
  std::unique_lock<std::mutex> hold(m_state);
  if (deadline == std::chrono::steady_clock::time_point::max())
    m_completion.wait(hold, until);
  else
    m_completion.wait_until(hold, deadline, until);
  then();
}

HRESULT GXWorker::WaitForCompletion(IGXBuffer** reply) {
  if (!reply) return GXE_TAS_REFUSED;
  *reply = nullptr;
  std::unique_lock<std::mutex> hold(m_state);
  if (!m_thread.joinable() || !m_pending || m_stop || m_owner != std::this_thread::get_id())
    return GXE_TAS_REFUSED;
  m_waiting = true;
  hold.unlock();
  // The reply is collected and the worker handed to the next request
  // before the request lock is taken back: a request that waits for its
  // turn while it holds the request lock gets it without waiting for this
  // thread.
  bool done = false;
  HRESULT result = GX_OK;
  auto collect = [&] {
    m_waiting = false;
    done = m_done;
    if (!done) return;
    *reply = m_reply.detach();
    result = m_result;
    m_result = GX_OK;
    m_done = false;
    m_pending = false;
    m_owner = std::thread::id();
    m_completion.notify_all();  // a request waiting its turn goes on
  };
  WaitUnlocked([&] { return m_done || m_stop; }, std::chrono::steady_clock::time_point::max(), collect);
  if (!done) {
    TasLog(MSG_TAS_WORKER_WAIT, GX_SEV_ERROR, static_cast<unsigned long>(GXE_TAS_REFUSED));
    return GXE_TAS_REFUSED;
  }
  return result;
}

void GXWorker::Loop() {
  for (;;) {
    uint32_t command, length;
    unsigned long timeoutMs;
    const uint8_t* data;
    {
      std::unique_lock<std::mutex> hold(m_state);
      m_wake.wait(hold, [&] { return m_stop || m_ready; });
      if (m_stop) return;
      m_ready = false;
      command = m_command;
      data = m_data;
      length = m_length;
      timeoutMs = m_timeoutMs;
    }
    HRESULT result = GX_OK;
    GXPtr<IGXBuffer> reply;
    auto request = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
    if (request && request->Alloc(length) == GX_OK) {
      if (length) std::memcpy(request->GetAddress(), data, length);
      GXPtr<IGXEvent> event;
      HRESULT hr = m_conn->SendBufferRequest(command, request.get(), event.put());
      if (hr != GX_OK) {
        TasLog(MSG_TAS_SEND_FAILED, GX_SEV_ERROR, static_cast<unsigned long>(hr));
        result = GXE_TAS_NO_REPLY;
      } else {
        // A target that never answers ends here after the reply time-out,
        // so it cannot hold the request lock for good.
        hr = m_conn->GetNextBuffer(event.get(), timeoutMs, reply.put(), nullptr);
        if (hr != GX_OK && hr != GXCONN_S_LAST) {
          reply.reset();
          if (hr == GXE_CONN_TIMEOUT) m_conn->ForgetRequest(event.get());
          TasLog(MSG_TAS_NO_REPLY, GX_SEV_ERROR, static_cast<unsigned long>(hr));
          result = hr == GXE_CONN_TIMEOUT ? GXE_CONN_TIMEOUT : GXE_TAS_NO_REPLY;
        }
      }
    }
    std::lock_guard<std::mutex> hold(m_state);
    m_reply = std::move(reply);
    m_result = result;
    m_done = true;
    m_completion.notify_all();
  }
}

GXCmdTarget::~GXCmdTarget() {
  if (m_worker) {
    m_worker->Stop();
    m_worker->Release();
  }
}

HRESULT GXCmdTarget::UseConnection(IGXConn* conn, unsigned long replyTimeoutMs) {
  std::lock_guard<RankedLock> hold(m_lock);
  if (m_worker) {
    m_worker->Stop();
    m_worker->Release();
    m_worker = nullptr;
  }
  m_conn = GXPtr<IGXConn>::Share(conn);
  if (!conn) return GX_OK;
  m_worker = new (std::nothrow) GXWorker(conn, replyTimeoutMs);
  if (!m_worker) return GXE_OUTOFMEMORY;
  return m_worker->Start();
}

HRESULT GXCmdTarget::DispatchWork(uint32_t command, const uint8_t* data, uint32_t length) {
  return DispatchWork(command, data, length, 0);
}

GXWorker* GXCmdTarget::Worker() {
  std::lock_guard<RankedLock> hold(m_lock);
  if (m_worker) m_worker->AddRef();
  return m_worker;
}

// The target's lock is not held across the worker's waits: a request
// waiting for a target that does not answer keeps nobody else from the
// target's state.
HRESULT GXCmdTarget::DispatchWork(uint32_t command, const uint8_t* data, uint32_t length, unsigned long timeoutMs) {
  GXWorker* worker = Worker();
  if (!worker) return GXE_TAS_REFUSED;
  const HRESULT hr = worker->DispatchWork(command, data, length, timeoutMs);
  worker->Release();
  return hr;
}

HRESULT GXCmdTarget::WaitForCompletion(IGXBuffer** reply) {
  if (reply) *reply = nullptr;
  GXWorker* worker = Worker();
  if (!worker) return GXE_TAS_REFUSED;
  const HRESULT hr = worker->WaitForCompletion(reply);
  worker->Release();
  return hr;
}

void RunOutboundConn(IGXConn* conn) {
  auto owned = GXPtr<IGXConn>::Adopt(conn);
  if (!owned) return;
  for (;;) {
    unsigned long first = 0, type = 0, key = 0;
    GXPtr<IGXBuffer> message;
    if (owned->RecvBuffer(&first, &type, &key, message.put()) != GX_OK) break;
  }
  owned->Close();
}

}  // namespace gx::tas
