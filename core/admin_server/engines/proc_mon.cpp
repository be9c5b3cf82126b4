/*
 * Turns the end of an engine's connection into a restart, on one thread that takes its work from a
 * queue. AddEngine, RemoveEngine, Stop and the connection callbacks reach that thread by posting
 * messages. MonitorLoop arms a watch for slots that lack one, sleeps until something is queued,
 * then handles messages until the queue is empty. A slot number indexes both the engine table and
 * the callback table, and each entry owns a reference. The queue has its own lock; a second one
 * covers the engine table for readers on other threads.
 */
#include "proc_mon.h"

#include <cstring>

#include "gx/admin_wire.h"
#include "gx/iids.h"
#include "gx/object.h"
#include "snmp_subagent.h"
#include "tas_engine.h"
#include "tas_instance.h"
#include "tas_messages.h"
#include "tas_state.h"

namespace gx::tas {

inline constexpr size_t kSlotsPerInstance = 64;
inline constexpr size_t kWatchRequestBytes = 64;

// A message owns its engine reference, so one that is dropped without being handled still gives it
// back.
GXMonEventMsg::~GXMonEventMsg() {
  if (engine) engine->Release();
}

namespace {

std::unique_ptr<GXMonEventMsg> Message(MonEvent kind, uint32_t slot = 0xFFFFFFFF) {
  auto message = std::unique_ptr<GXMonEventMsg>(new (std::nothrow) GXMonEventMsg);
  if (message) {
    message->kind = kind;
    message->slot = slot;
  }
  return message;
}

}  // namespace

// The callback and the monitor hold references to each other; EraseMonitor breaks that ring, and
// until then the monitor cannot go away under a late reply.
GXProcMonConnCallback::GXProcMonConnCallback(GXProcMon* monitor, uint32_t slot) : m_monitor(monitor), m_slot(slot) {
  if (m_monitor) m_monitor->AddRef();
}

GXProcMonConnCallback::~GXProcMonConnCallback() { EraseMonitor(); }

HRESULT GXProcMonConnCallback::QueryInterface(const GUID& iid, void** out) {
  return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXConnCallback, this}});
}

// The release happens outside the lock: the last one runs the monitor's destructor, which can come
// back to this very callback through EraseCallback and would lock the same mutex again.
void GXProcMonConnCallback::EraseMonitor() {
  GXProcMon* monitor;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    monitor = m_monitor;
    m_monitor = nullptr;
  }
  if (monitor) monitor->Release();
}

HRESULT GXProcMonConnCallback::Execute(IGXBuffer* reply, unsigned long, unsigned long, unsigned long,
                                       unsigned long) {
  if (!reply || !reply->GetAddress()) return Lost();
  std::lock_guard<std::mutex> hold(m_lock);
  if (!m_monitor) return GX_OK;
  auto message = Message(MonEvent::kReply, m_slot);
  if (!message) return GXE_TAS_REFUSED;
  message->reply = GXPtr<IGXBuffer>::Share(reply);
  // Posted under m_lock, so EraseMonitor cannot release the monitor between the test and this
  // call.
  m_monitor->Post(std::move(message));
  return GX_OK;
}

HRESULT GXProcMonConnCallback::Cancel(unsigned long) { return Lost(); }

HRESULT GXProcMonConnCallback::Lost() {
  std::lock_guard<std::mutex> hold(m_lock);
  if (!m_monitor) return GX_OK;
  auto message = Message(MonEvent::kLost, m_slot);
  if (!message) return GXE_TAS_REFUSED;
  // Stamped when the connection ends rather than when the message is handled: the queue can lag a
  // whole restart delay, and Lost compares this time with the engine's last connect.
  message->time = static_cast<int64_t>(GXGetTimeNS());
  m_monitor->Post(std::move(message));
  return GX_OK;
}

GXProcMon::GXProcMon(size_t instances)
    : m_engines(instances * kSlotsPerInstance, nullptr), m_callbacks(instances * kSlotsPerInstance, nullptr) {}

GXProcMon::~GXProcMon() {
  Stop();
  for (uint32_t slot = 0; slot < m_engines.size(); ++slot) {
    EraseEngine(slot);
    EraseCallback(slot);
  }
}

HRESULT GXProcMon::Start() {
  std::lock_guard<std::mutex> hold(m_threadLock);
  if (m_thread.joinable()) return GX_OK;
  // Built before the thread starts, because its first Arm may already send this buffer; one buffer
  // serves the watch requests of all slots.
  m_request = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
  if (!m_request) {
    TasLog(MSG_TAS_MONITOR_NO_BUFFER, GX_SEV_ERROR);
    return GXE_TAS_REFUSED;
  }
  if (m_request->Alloc(kWatchRequestBytes) != GX_OK) {
    TasLog(MSG_TAS_MONITOR_BUFFER_SIZE, GX_SEV_ERROR);
    return GXE_TAS_REFUSED;
  }
  auto* bytes = reinterpret_cast<unsigned char*>(m_request->GetAddress());
  std::memset(bytes, 0, kWatchRequestBytes);
  const unsigned char record[8] = {0, 0, 0, 1, 0, 0, 0, 0};
  GXSetInPrefix(&bytes, record, 1);
  try {
    m_thread = std::thread([this] { MonitorLoop(); });
  } catch (const std::system_error& e) {
    TasLog(MSG_TAS_MONITOR_THREAD, GX_SEV_ERROR, static_cast<unsigned long>(e.code().value()));
    return GXE_TAS_REFUSED;
  }
  return GX_OK;
}

HRESULT GXProcMon::Stop() {
  std::lock_guard<std::mutex> hold(m_threadLock);
  if (!m_thread.joinable()) return GX_OK;
  auto message = Message(MonEvent::kStop, 0);
  if (!message) return GXE_TAS_REFUSED;
  Post(std::move(message));
  // A thread cannot join itself. When the monitor thread is the caller it is detached instead, and
  // the stop message just queued ends its loop once it gets back there.
  if (m_thread.get_id() == std::this_thread::get_id()) {
    m_thread.detach();
    return GX_OK;
  }
  m_thread.join();
  return GX_OK;
}

HRESULT GXProcMon::AddEngine(GXEng* engine) {
  auto message = engine ? Message(MonEvent::kAdd) : nullptr;
  if (!message) return GXE_TAS_REFUSED;
  engine->AddRef();
  message->engine = engine;
  Post(std::move(message));
  return GX_OK;
}

// The reference keeps the address from being reused while the message waits, so the pointer
// comparison in Handle cannot hit a different engine.
HRESULT GXProcMon::RemoveEngine(GXEng* engine) {
  auto message = engine ? Message(MonEvent::kRemove) : nullptr;
  if (!message) return GXE_TAS_REFUSED;
  engine->AddRef();
  message->engine = engine;
  Post(std::move(message));
  return GX_OK;
}

void GXProcMon::Post(std::unique_ptr<GXMonEventMsg> message) {
  std::lock_guard<std::mutex> hold(m_queueLock);
  m_queue.push_back(std::move(message));
  m_wake.notify_one();
}

bool GXProcMon::IsMsgQEmpty() {
  std::lock_guard<std::mutex> hold(m_queueLock);
  return m_queue.empty();
}

std::unique_ptr<GXMonEventMsg> GXProcMon::DequeueMsg() {
  std::lock_guard<std::mutex> hold(m_queueLock);
  if (m_queue.empty()) return nullptr;
  std::unique_ptr<GXMonEventMsg> message = std::move(m_queue.front());
  m_queue.pop_front();
  return message;
}

bool GXProcMon::Watches(const GXEng* engine) {
  std::lock_guard<std::mutex> hold(m_watchLock);
  for (GXEng* watched : m_engines)
    if (watched == engine) return true;
  return false;
}

void GXProcMon::EraseEngine(uint32_t slot) {
  GXEng* engine;
  {
    std::lock_guard<std::mutex> hold(m_watchLock);
    engine = m_engines[slot];
    m_engines[slot] = nullptr;
  }
  if (engine) engine->Release();
}

void GXProcMon::EraseCallback(uint32_t slot) {
  GXProcMonConnCallback* callback = m_callbacks[slot];
  m_callbacks[slot] = nullptr;
  if (!callback) return;
  callback->EraseMonitor();
  callback->Release();
}

void GXProcMon::MonitorLoop() {
  std::lock_guard<std::mutex> run(m_runLock);
  for (;;) {
    Arm();
    {
      std::unique_lock<std::mutex> hold(m_queueLock);
      // The test on the queue catches a message posted before the wait began, Arm's own included.
      m_wake.wait(hold, [&] { return !m_queue.empty(); });
    }
    while (std::unique_ptr<GXMonEventMsg> message = DequeueMsg())
      if (!Handle(*message)) return;
  }
}

void GXProcMon::Arm() {
  for (uint32_t slot = 0; slot < m_engines.size(); ++slot) {
    GXEng* engine = m_engines[slot];
    // An engine without a callback is what marks a slot as needing a watch.
    if (!engine || m_callbacks[slot]) continue;
    auto* callback = new (std::nothrow) GXProcMonConnCallback(this, slot);
    if (!callback) {
      TasLog(MSG_TAS_NO_MEMORY, GX_SEV_ERROR, 2);
      continue;
    }
    m_callbacks[slot] = callback;
    auto conn = GXPtr<IGXConn>::Adopt(engine->GetConn());
    if (!conn) {
      TasLog(MSG_TAS_MONITOR_NO_CONN, GX_SEV_ERROR, static_cast<unsigned long>(engine->Number()),
             engine->InstanceName());
      EraseEngine(slot);
      continue;
    }
    const HRESULT hr = conn->SendBufferRequestCallback(AdminType(kEngineWatchCommand), m_request.get(), callback, 0);
    // A failure other than a closed connection leaves the engine in its slot without a callback,
    // so the next pass tries again; that pass comes after the next message.
    if (hr != GX_OK) {
      TasLog(MSG_TAS_MONITOR_SEND, GX_SEV_ERROR, static_cast<unsigned long>(engine->Number()),
             engine->InstanceName());
      EraseCallback(slot);
      // A connection that broke before the watch went out is a lost engine
      // as much as one that breaks after: without this nothing would ever
      // tell the monitor of its end.
      if (hr == GXE_CONN_CLOSED) {
        auto lost = Message(MonEvent::kLost, slot);
        if (lost) {
          lost->time = static_cast<int64_t>(GXGetTimeNS());
          Post(std::move(lost));
        }
      }
    }
  }
}

bool GXProcMon::Handle(GXMonEventMsg& message) {
  const size_t slots = m_engines.size();
  switch (message.kind) {
    case MonEvent::kReply: {
      if (message.slot < slots && m_engines[message.slot]) {
        EraseEngine(message.slot);
        EraseCallback(message.slot);
      }
      if (message.reply && message.reply->GetSize() >= 4) {
        const auto* b = reinterpret_cast<const uint8_t*>(message.reply->GetAddress());
        // Most significant byte first: 00 00 01 02 is 258.
        const unsigned long word = (static_cast<unsigned long>(b[0]) << 24) | (b[1] << 16) | (b[2] << 8) | b[3];
        if (word != 0) TasLog(MSG_TAS_MONITOR_REPLY, GX_SEV_WARNING, word);
      }
      return true;
    }
    case MonEvent::kLost:
      if (message.slot < slots && m_engines[message.slot]) Lost(message.slot, message.time);
      return true;
    case MonEvent::kRemove:
      for (uint32_t slot = 0; slot < slots; ++slot)
        if (m_engines[slot] == message.engine) {
          EraseEngine(slot);
          EraseCallback(slot);
          break;
        }
      return true;
    case MonEvent::kAdd:
      for (uint32_t slot = 0; slot < slots; ++slot)
        if (!m_engines[slot]) {
          message.engine->AddRef();
          {
            std::lock_guard<std::mutex> hold(m_watchLock);
            m_engines[slot] = message.engine;
          }
          // The slot may still hold the callback that Arm left there when the previous engine had
          // no connection. If it stayed, Arm would take the slot for watched and skip the new
          // engine.
          EraseCallback(slot);
          break;
        }
      return true;  // a full table drops it
    case MonEvent::kStop:
      for (uint32_t slot = 0; slot < slots; ++slot) {
        EraseEngine(slot);
        EraseCallback(slot);
      }
      return false;
  }
  TasLog(MSG_TAS_MONITOR_KIND, GX_SEV_WARNING, static_cast<unsigned long>(message.kind));
  return true;
}

// A loss let go early by RestartDelay can come through here again from Lost, so ConnectionLost may
// be called twice for one loss. With a connect at 500, a loss at 400 is ignored and one at 500 or
// later counts.
void GXProcMon::DropLostConnection(uint32_t slot, int64_t time) {
  GXEng* engine = slot < m_engines.size() ? m_engines[slot] : nullptr;
  if (engine && time >= engine->ConnectTime()) engine->ConnectionLost();
}

void GXProcMon::RestartDelay() {
  // The delay ends early when the server stops (its shutdown posts a message
  // for every engine it stops): a stop must not wait out one delay per
  // engine that ended with it. Losses are handled one at a time, so the
  // connections of those queued behind this one are let go here, that their
  // engines' status says so at once. The engine lock is never taken under
  // the queue lock: the instances post to the queue under engine locks.
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(g_tas.settings.engineRestartDelayMs);
  std::unique_lock<std::mutex> hold(m_queueLock);
  while (!g_tas.stopping) {
    std::vector<std::pair<uint32_t, int64_t>> lost;
    for (const std::unique_ptr<GXMonEventMsg>& message : m_queue)
      if (message->kind == MonEvent::kLost && !message->connectionDropped) {
        message->connectionDropped = true;
        lost.emplace_back(message->slot, message->time);
      }
    if (!lost.empty()) {
      hold.unlock();
      for (const auto& [slot, time] : lost) DropLostConnection(slot, time);
      hold.lock();
      continue;
    }
    // A posted message can end this wait early, but the deadline is fixed, so the total does not
    // grow: woken after 2000 of 5000 ms, it waits the other 3000.
    if (m_wake.wait_until(hold, deadline) == std::cv_status::timeout) break;
  }
}

void GXProcMon::Lost(uint32_t slot, int64_t time) {
  GXEng* engine = m_engines[slot];
  if (time < engine->ConnectTime()) return;  // it was connected again since
  DropLostConnection(slot, time);
  if (pSnmpSubAgent) pSnmpSubAgent->SendStatusTrap(engine->Address(), engine->MainPort(), engine->Port(), 2);
  // Held across the delay and the restart, and given back on both ways out, as EraseEngine below
  // drops the table's reference.
  engine->AddRef();
  RestartDelay();
  // Nothing is restarted once the server stops: its shutdown stops them.
  const bool restarted = !g_tas.stopping && engine->UnSchedRestart(true);
  if (!restarted) {
    EraseEngine(slot);
    EraseCallback(slot);
    engine->Release();
    return;
  }
  EraseCallback(slot);  // the next arm pass watches the new connection
  if (engine->IsMain()) {
    // The instance's other engines leave the table before RestartEngines runs, so losses already
    // queued for their slots find them empty and start no restart of their own.
    for (uint32_t other = 0; other < m_engines.size(); ++other) {
      GXEng* e = m_engines[other];
      if (e && !e->IsMain() && e->MainAddress() == engine->MainAddress() && e->MainPort() == engine->MainPort()) {
        EraseEngine(other);
        EraseCallback(other);
      }
    }
    if (GXTES* instance = FindTES(engine->MainAddress(), engine->MainPort())) {
      instance->RestartEngines();
      instance->Release();
    }
  }
  engine->Release();
}

}  // namespace gx::tas
