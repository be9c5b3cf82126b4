// The SNMP subagent of the administration server: one SMUX session with the
// master agent on this host, the administration MIB registered on it
// (bas_mib.h), and the subagent's own records of the instances and engines
// that the MIB's rows show.
//
// Threads: the engines, the instances and the monitor never call the kit
// themselves. CreateTes, CreateEngine, ShutdownEngine and SendStatusTrap
// queue what they report and return at once (they run under engine and
// instance locks); the subagent's one thread (ConnectionDaemon) opens the
// session, opens it again after it ends, and polls it (StartPolling),
// applying the queued reports and serving the master agent's requests under
// gEngMtx. Lock order: gEngMtx, then the kit's session lock, then instance
// and engine locks; no code that holds an engine or instance lock waits
// for gEngMtx.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "gx/ptr.h"
#include "gx/types.h"
#include "smux_kit.h"
#include "tas_engine.h"
#include "tas_instance.h"

namespace gx::tas {

class GXSnmpSubAgent;

// The subagent, from InitCommon (unless DisableSnmp is 1) to the end of the
// process; callers check it before they call in.
extern GXSnmpSubAgent* pSnmpSubAgent;
// The lock of the subagent's records and of every use of its session.
extern RankedLock gEngMtx;

// The administration MIB's enterprise arc (RFC 5612's documentation number).
inline const std::vector<uint32_t> kBasEnterprise = {1, 3, 6, 1, 4, 1, 32473};

// Engine row statuses.
enum EngineStatus : int32_t { kEngEnabled = 1, kEngDisabled = 2, kEngReady = 3, kEngHidden = 99 };

// A row of the engine table.
struct Engine {
  uint32_t tesPort = 0;  // the first index
  uint32_t port = 0;     // the second index
  int32_t number = -1;   // -1: a row made by SNMP without an engine yet
  int32_t type = -1;     // 0 txs, 1000 tjs, 3000 tcs; -1 until set
  int32_t status = kEngHidden;
  uint64_t order = 0;   // registration order, by which the main engine is found
  GXPtr<GXEng> engine;  // none in a row made by SNMP
  // (statistic << 32 | module << 16 | number) of the values the engine
  // answered it does not serve, each until when that answer stands for a
  // new request (a few seconds, so a walk asks once); emptied when the
  // engine registers again.
  std::map<uint64_t, std::chrono::steady_clock::time_point> unserved;
  // Counters by (module << 16 | number): those the engine answered (a
  // module's are then asked together), and the values of the last such
  // request with when they were read. A value stands a short while (a walk's
  // requests of one row share it) and while the engine keeps the connection
  // it was read over; a SET of the row or of its instance drops
  // them, and a new registration empties both.
  std::set<uint32_t> served;
  struct Counter {
    uint32_t value = 0;
    std::chrono::steady_clock::time_point at;
    uint64_t link = 0;  // the engine's LinkGeneration when it was read
  };
  std::map<uint32_t, Counter> counters;
};

// A row of the instance table and its engines, by engine port.
struct BasTes {
  uint32_t port = 0;  // the instance's main engine port, the row's index
  GXPtr<GXTES> instance;
  std::map<uint32_t, Engine> engines;

  Engine* FindEngineByPort(uint32_t port);
  Engine* FindEngineById(int32_t number);
  // The first engine registered of type 0: the MIB's main engine, which
  // answers for the instance's settings and load figures.
  Engine* FindMainEngine();
  // The first engine registered whose type is not 0: the data-access
  // settings' engine.
  Engine* FindFirstNonMainEngine();
  // Adds the row unless one holds its port; the row of that port.
  Engine* AddEngine(const Engine& row);
  // The row of the engine of that number goes (the instance removed it).
  void DropEngine(int32_t number);
  size_t HiddenRows() const;
};

// The engines a trap may name (added at registration, never removed) and
// the current trap record, from which a trap's variables are taken.
struct TrapEntry {
  uint32_t host = 0, tesPort = 0, engPort = 0, state = 0;
};
class TrapEngineList {
 public:
  TrapEntry* FindEngine(uint32_t host, uint32_t tesPort, uint32_t engPort);
  void AddEngine(uint32_t host, uint32_t tesPort, uint32_t engPort);
  // The entry of the current record with its state; none when no entry
  // matches (and so no trap goes out).
  TrapEntry* GetTrap();
  TrapEntry current;
  size_t Size() const { return m_entries.size(); }

 private:
  std::deque<TrapEntry> m_entries;
};

class GXSnmpSubAgent {
 public:
  GXSnmpSubAgent();
  ~GXSnmpSubAgent();

  // Opens the session and registers the MIB; then the existing instances
  // and engines (InitSnmpMib). 0 when connected; GXE_TAS_REFUSED (logged)
  // otherwise.
  HRESULT Init();
  // Starts the subagent's thread: polling when connected, else (with a
  // SnmpConnectInterval) connecting every interval. 0, or the thread's
  // failure (logged).
  HRESULT Startup();
  // Ends the thread and the session (at shutdown, before the instances go).
  void Stop();
  // The server itself stops: the state-1 trap of every engine shown, sent
  // now (the engines stop after the session has ended).
  void TrapShutdown();
  // Runs `work` (an engine's start or stop a SET asked for) on a thread of
  // its own, so that the polling thread goes on serving; Stop waits for it.
  void RunAside(std::function<void()> work);
  // Drops every record (after Stop).
  void Forget();

  static void ConnectionDaemon(GXSnmpSubAgent* self);
  static void StartPolling(GXSnmpSubAgent* self);

  // Reports of the rest of the server, queued (see above). 0;
  // GXE_POINTER without an object.
  HRESULT CreateTes(GXTES* instance);
  HRESULT CreateEngine(GXEng* engine);
  HRESULT ShutdownEngine(uint32_t host, uint32_t tesPort, uint32_t engPort);
  HRESULT SendStatusTrap(uint32_t host, uint32_t tesPort, uint32_t engPort, uint32_t state);

  // Lookups of the records (under gEngMtx).
  BasTes* FindTes(uint32_t port);
  BasTes* FindTesAfter(uint32_t port);  // the first instance above the port
  BasTes* GetFirstTes();
  Engine* FindEngineByPort(uint32_t tesPort, uint32_t engPort);
  Engine* FindEngineById(uint32_t tesPort, int32_t number);
  std::map<uint32_t, BasTes>& Instances() { return m_instances; }
  TrapEngineList& Traps() { return m_traps; }

  bool Connected() const { return m_connected.load(); }
  // Sessions opened so far (tests, benchmarks).
  unsigned Sessions() const { return m_sessions.load(); }

 private:
  struct Report {
    enum Kind { kTes, kEngine, kShutdown, kTrap } kind;
    GXPtr<GXTES> instance;
    GXPtr<GXEng> engine;
    uint32_t host = 0, tesPort = 0, engPort = 0, state = 0;
  };
  void Queue(Report report);
  void JoinAside();
  // Under gEngMtx on the subagent's thread.
  void ApplyReports();
  void InitSnmpMib();
  void RegisterTes(GXTES* instance);
  void RegisterEngine(GXEng* engine);
  void Shutdown(uint32_t host, uint32_t tesPort, uint32_t engPort);
  void Trap(uint32_t host, uint32_t tesPort, uint32_t engPort, uint32_t state);
  void EndSession();
  // Waits up to `seconds` or until Stop; false once stopping.
  bool Pause(uint32_t seconds);

  mgmt_session* m_session = nullptr;
  std::map<uint32_t, BasTes> m_instances;
  TrapEngineList m_traps;
  uint64_t m_order = 0;
  std::atomic<bool> m_connected{false};
  std::atomic<unsigned> m_sessions{0};

  struct Aside {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };
  std::mutex m_asideLock;
  std::vector<Aside> m_aside;  // RunAside's threads: the ended ones joined at the next, all by Stop
  std::mutex m_queueLock;
  std::vector<Report> m_queue;
  bool m_queueFullLogged = false;

  std::mutex m_threadLock;
  std::condition_variable m_wake;
  bool m_stop = false;
  std::thread m_thread;
};

// Creates the subagent unless DisableSnmp is 1, and tries the first
// connection (InitCommon); false when it is off.
bool StartSnmpSubAgent();
// Ends its thread and session and drops its records; the object stays, for
// the callers that still hold its address.
void StopSnmpSubAgent();

}  // namespace gx::tas
