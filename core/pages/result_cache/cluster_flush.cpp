// The cluster flush: purges of one AppLogic passed on to the other servers
// that run it, from one flush thread of the cache.
#include "cluster_flush.h"

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "gx/admin_settings.h"
#include "gx/admin_wire.h"
#include "gx/admincli.h"
#include "gx/bigendian.h"
#include "gx/class_servers.h"
#include "gx/conn.h"
#include "gx/connmgr.h"
#include "gx/context_functions.h"
#include "gx/engine_identity.h"
#include "gx/gds.h"
#include "gx/iids.h"
#include "gx/object.h"
#include "gx/protmgr.h"
#include "reposit_log.h"

namespace {

// A count rather than a flag, so that with nested guards the end of the inner one does not switch
// passing on back on too early.
thread_local int t_receivedPurges = 0;

constexpr size_t kMaxQueued = 1024;

struct Purge {
  unsigned long command;
  GUID classId;
  std::vector<uint8_t> inputs;  // command 531: the input values as marshalled when the purge was made
  GXPtr<IGXContext> context;    // held while the purge waits and is sent, never by the idle thread
};

// The command 150 message of a purge for one server.
std::vector<uint8_t> FlushMessage(const Purge& purge, uint32_t host, uint32_t port) {
  const bool values = purge.command == GX_REPOSIT_CMD_REMOVE_RESULT;
  // The part after the header is 31 bytes: module at 0, command at 2, target at 4, host at 5, port
  // at 9, length at 13 and class id at 15. Command 531 adds the input size at 31 and the inputs
  // from 35. The offsets below must change together with this sum.
  std::vector<uint8_t> m(GXADMIN_HEADER_BYTES + 2 + 2 + 1 + 4 + 4 + 2 + 16 + (values ? 4 + purge.inputs.size() : 0));
  const uint8_t record[8] = {0, 0, 0, 1, 0, 0, 0, 0};
  unsigned char* cursor = m.data();
  GXSetInPrefix(&cursor, record, 1);
  // Counted from the start of the message, so it does not depend on where GXSetInPrefix leaves
  // `cursor`.
  uint8_t* p = m.data() + GXADMIN_HEADER_BYTES;
  gx::be::put16(p, GXADMIN_MODULE_REPOSIT);
  gx::be::put16(p + 2, static_cast<uint16_t>(purge.command));
  p[4] = GXADMIN_TARGET_INSTANCE;
  gx::be::put32(p + 5, host);
  gx::be::put32(p + 9, port);
  gx::be::put16(p + 13, static_cast<uint16_t>(values ? purge.inputs.size() + 20 : 16));
  GXhtonGUID(&purge.classId, p + 15);
  if (values) {
    gx::be::put32(p + 31, static_cast<uint32_t>(purge.inputs.size()));
    std::memcpy(p + 35, purge.inputs.data(), purge.inputs.size());
  }
  return m;
}

// Waits for the answer to one flush message.
class AnswerWait final : public IGXConnCallback {
 public:
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXConnCallback, this}});
  }
  GX_REFCOUNTED_IMPL(m_ref)
  HRESULT Execute(IGXBuffer*, unsigned long, unsigned long first, unsigned long, unsigned long) override {
    // Earlier parts of an answer do not end the wait, and the contents are not looked at.
    if (first == GXCONN_LAST_REPLY) Done();
    return GX_OK;
  }
  // A cancelled request wakes the waiter at once instead of letting the time run out. Await then
  // returns true as well, so true means that the wait ended, not that the server agreed.
  HRESULT Cancel(unsigned long) override {
    Done();
    return GX_OK;
  }
  long AddReq() override { return ++m_reqs; }
  long GetReq() override { return m_reqs; }
  long RemoveReq() override { return --m_reqs; }
  bool Await(std::chrono::seconds limit) {
    std::unique_lock<std::mutex> hold(m_mutex);
    // The predicate covers an answer that came before the wait began, as well as spurious wakeups.
    // False means the limit passed.
    return m_changed.wait_for(hold, limit, [this] { return m_done; });
  }

 private:
  // Private, so the object cannot live on the stack or be deleted from outside: its life goes by
  // its references.
  ~AnswerWait() = default;
  void Done() {
    std::lock_guard<std::mutex> hold(m_mutex);
    m_done = true;
    m_changed.notify_all();
  }
  GXBasic m_ref;
  std::atomic<long> m_reqs{0};
  std::mutex m_mutex;
  std::condition_variable m_changed;
  bool m_done = false;
};

// What the flush thread and the sender share; the thread keeps it alive
// until it ends.
struct FlushState {
  explicit FlushState(const RepositLog& log)
      : log(log),
        settings(kRepositSettings, {&timeout}) {}

  // Guards `queue` and `stop`, which the purging threads and the flush thread both touch.
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<Purge> queue;
  bool stop = false;
  RepositLog log;
  // Must stay declared before `settings`, whose constructor is given its address for the single
  // row of kRepositSettings.
  std::atomic<int32_t> timeout{GXREPOSIT_FLUSH_TIMEOUT_DEFAULT};
  GXAdminSettings settings;

  void Run();
  HRESULT Flush(const Purge& purge);
};

void FlushState::Run() {
  for (;;) {
    // Declared inside the loop so that its context is released at the end of each round, before
    // the thread waits again.
    Purge purge;
    {
      std::unique_lock<std::mutex> hold(mutex);
      changed.wait(hold, [this] { return stop || !queue.empty(); });
      // Stopping wins over purges still queued.
      if (stop) break;
      purge = std::move(queue.front());
      queue.pop_front();
    }
    // Runs without the lock, so Send can go on queueing while this thread waits for other servers.
    Flush(purge);
  }
}

HRESULT FlushState::Flush(const Purge& purge) {
  IGXContext* context = purge.context.get();
  if (!context) return GXE_NOTAVAILABLE;
  settings.Load(context);
  std::vector<GXClassServer> servers;
  if (HRESULT hr = GXReadClassServers(purge.classId, &servers); hr != GX_OK) return hr;
  GXPtr<IGXConnMgr> connections;
  if (HRESULT hr = GXContextGetObject(context, GX_CONNMGR_NAME, IID_IGXConnMgr, connections.put_void());
      hr != GX_OK || !connections)
    return hr != GX_OK ? hr : GXE_NOTAVAILABLE;

  // Holds the outcome of the latest server tried, so a later success replaces an earlier failure.
  // With no server to send to it stays GX_OK.
  HRESULT last = GX_OK;
  for (const GXClassServer& server : servers) {
    std::string hostText;
    uint16_t port = 0;
    if (!GXSplitClassServer(server.name, &hostText, &port) || hostText == "127.0.0.1") continue;
    const uint32_t host = GXHostStringToINET(hostText.c_str());
    // Both must match: another engine on this host under a different port still gets the purge.
    if (host == GXGetMainEngineHost() && port == GXGetMainEnginePort()) continue;

    GXPtr<IGXConn> conn;
    unsigned short made = 0;
    last = connections->MakeConn(host, port, conn.put(), &made);
    if (last != GX_OK || !conn) {
      // A success code without a connection counts as a failure, so it is logged and returned like
      // one.
      if (last == GX_OK) last = GXE_NOTAVAILABLE;
      log.FlushFailed(host, port, last);
      continue;
    }
    // Built anew for each server, since the message carries the target's host and port.
    const std::vector<uint8_t> message = FlushMessage(purge, host, port);
    auto buffer = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
    auto answer = GXPtr<AnswerWait>::Adopt(new (std::nothrow) AnswerWait());
    if (!buffer || !answer || buffer->Alloc(message.size()) != GX_OK) {
      last = GXE_OUTOFMEMORY;
      continue;
    }
    std::memcpy(buffer->GetAddress(), message.data(), message.size());
    answer->AddReq();
    last = conn->SendBufferRequestCallback(GXProtType(GXPROT_KIND_ADMIN, GXADMIN_MSG_SPECIFIC), buffer.get(),
                                           answer.get(), 0);
    // Servers are served in turn, so silent ones add up: three of them at the default 10 seconds
    // hold the queue for 30.
    if (last == GX_OK && !answer->Await(std::chrono::seconds(timeout.load()))) last = GXE_NOTAVAILABLE;
  }
  return last;
}

class ClusterFlush final : public GXRepositFlushSender {
 public:
  ClusterFlush(std::shared_ptr<FlushState> state, std::function<GXPtr<IGXContext>()> contextOf)
      : m_state(std::move(state)), m_contextOf(std::move(contextOf)) {
    // The thread is detached and holds its own reference to the state, so it can finish a purge
    // after the sender is gone.
    std::thread([state = m_state] { state->Run(); }).detach();
  }
  // Does not wait for the thread: purges still queued are dropped here, and one being sent runs to
  // its end before the thread sees `stop`.
  ~ClusterFlush() override {
    std::lock_guard<std::mutex> hold(m_state->mutex);
    m_state->stop = true;
    m_state->queue.clear();
    m_state->changed.notify_all();
  }

  HRESULT Send(unsigned long command, const GUID& classId, IGXValList* inputs) override {
    Purge purge{command, classId, {}, m_contextOf()};
    if (!purge.context) return GXE_NOTAVAILABLE;
    if (command == GX_REPOSIT_CMD_REMOVE_RESULT) {
      GXPtr<IGXMarshal> marshal;
      // Only command 531 needs the inputs; for the others the pointer is not looked at.
      if (!inputs) return GXE_POINTER;
      if (HRESULT hr = inputs->QueryInterface(IID_IGXMarshal, marshal.put_void()); hr != GX_OK || !marshal)
        return hr != GX_OK ? hr : GXE_NOINTERFACE;
      unsigned long size = 0;
      if (HRESULT hr = marshal->MarshalSize(&size); hr != GX_OK) return hr;
      try {
        purge.inputs.resize(size);
      } catch (const std::bad_alloc&) {
        return GXE_OUTOFMEMORY;
      }
      // Marshalled on the caller's thread before queueing, so the flush thread never touches the
      // caller's list.
      if (HRESULT hr = marshal->Marshal(purge.inputs.data(), size); hr != GX_OK) return hr;
    }
    // Taken only now, so marshalling does not hold up the flush thread. GX_OK below says that the
    // purge is queued, not that a server received it.
    std::lock_guard<std::mutex> hold(m_state->mutex);
    // With 1023 waiting one more is accepted; at 1024 the new purge is dropped and the older ones
    // stay.
    if (m_state->queue.size() >= kMaxQueued) {
      m_state->log.FlushDropped(m_state->queue.size());
      return GXE_OUTOFMEMORY;
    }
    m_state->queue.push_back(std::move(purge));
    m_state->changed.notify_all();
    return GX_OK;
  }

 private:
  std::shared_ptr<FlushState> m_state;
  std::function<GXPtr<IGXContext>()> m_contextOf;
};

}  // namespace

GXRepositReceivedPurge::GXRepositReceivedPurge() { ++t_receivedPurges; }
GXRepositReceivedPurge::~GXRepositReceivedPurge() { --t_receivedPurges; }
bool GXRepositReceivedPurge::Active() { return t_receivedPurges > 0; }

std::shared_ptr<GXRepositFlushSender> GXMakeClusterFlush(std::function<GXPtr<IGXContext>()> contextOf,
                                                         const RepositLog& log) {
  // Both the allocations and the thread start in the ClusterFlush constructor can throw; the
  // caller then gets null instead of an exception.
  try {
    return std::make_shared<ClusterFlush>(std::make_shared<FlushState>(log), std::move(contextOf));
  } catch (const std::exception&) {  // no memory or no thread: purges stay local
    return nullptr;
  }
}
