// A server instance of this host (a CCS key below the version key): its
// name, the identity of its main engine (the IPv4 address and port by which
// commands name it) and its engines, up to 64, the main engine in slot 0.
//
// The instance lock guards the slots and the texts Activate sets; engine operations called under it
// take the engines' own locks (instance lock before engine lock).
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "gx/basic.h"
#include "gx/gds.h"
#include "gx/ptr.h"
#include "gx/types.h"
#include "gx/value.h"
#include "request_lock.h"

namespace gx::tas {

class GXCmdTarget;
class GXEng;

inline constexpr size_t kMaxEngines = 64;

// Filters of EnumEngines: 1 every engine, 2 the main engine (the walk ends
// after it), 4 the other engines; with 8 in any state, else only those
// enabled and connected.
enum EngineFilter : uint32_t { kAllEngines = 1, kMainEngine = 2, kOtherEngines = 4, kAnyState = 8 };

class GXTES {
 public:
  // Reads the instance's identity from the configuration: ENG "Main" (text,
  // "0" when missing), that engine's "Host" and "Port"; a missing key or
  // "Host" leaves the port 0.
  explicit GXTES(const char* name);

  unsigned long AddRef() { return m_ref.IncrRefCount(); }
  unsigned long Release() {
    const unsigned long n = m_ref.DecrRefCount();
    if (n == 0) delete this;
    return n;
  }

  // Opens the instance key, reads the cluster name, makes an engine of each
  // ENG sub-key (at most 64), puts the main engine ("Main") in slot 0 and
  // starts them all (attaching only, when AutoStart is 0). Nonzero (logged)
  // when a key is missing, an engine's values are, no engine carries the
  // main number, or there are more than 64.
  HRESULT Activate();
  // With AutoStart set: stops watching and stops every enabled or
  // connected engine. 0.
  HRESULT DeActivate();
  // The engine of that number with a reference; null when none.
  GXEng* GetEngine(uint32_t number);
  // Appends the engines that pass the filter at targets[*count] while
  // *count is below capacity, each with a reference; GXE_TAS_REFUSED
  // without targets or count.
  HRESULT EnumEngines(GXCmdTarget** targets, uint16_t* count, uint16_t capacity, uint32_t filter);
  // Applies a run-state operation to every engine and writes the
  // instance's summary text; 0.
  HRESULT RunStatus(uint8_t operation, char* text, uint16_t size);
  // Every other engine tells the main engine whether it is enabled. 0.
  HRESULT NotifyMainEngineAll();
  // Restarts every enabled engine but the main one (not counted as
  // crashes) and watches those that came back. 0.
  HRESULT RestartEngines();
  // Adds engine number highest + 1 on `port` (GXE_TAS_REFUSED when an
  // engine has it already): its key ENG\<n> with Disable, ID, Port, Host
  // and the packed values at *position (up to `end`; none when null),
  // which are checked before anything is written. A Java engine (1000) gets
  // its transaction log volume. Then it is started; *number is its number.
  // A failure after the key was written deletes the key again.
  HRESULT AddEngine(uint32_t port, uint32_t type, uint32_t disable, const uint8_t** position, const uint8_t* end,
                    uint16_t* number);
  // Stops the engine (not the main one: GXE_TAS_REFUSED; unknown:
  // GXE_TAS_NO_ENGINE) and deletes its key.
  HRESULT RemoveEngine(uint16_t number);
  // A component's two flags at the main engine's local binder. Set: 0
  // whatever happens. Get: 0 with the flags of the entry for this
  // instance's main engine address and `port`; GXE_TAS_REFUSED without
  // one (or without a reply).
  HRESULT SetAppLogicFlags(uint32_t reserved, uint32_t port, const GUID& classId, uint32_t enabled, uint32_t sticky);
  HRESULT GetAppLogicFlags(uint32_t reserved, uint32_t port, const GUID& classId, uint32_t* enabled,
                           uint32_t* sticky);
  uint16_t EngineCount();
  // The engines of the slots, each with a reference.
  std::vector<GXEng*> Engines();

  const std::string& Name() const { return m_name; }
  // The main engine's identity and the cluster name, which Activate sets
  // while other threads (the SNMP subagent, the workers) may read them.
  uint32_t MainAddress() const { return m_mainAddress.load(); }
  uint32_t MainPort() const { return m_mainPort.load(); }
  std::string MainHost() const;
  std::string ClusterName() const;
  // The instance's configuration key (null before Activate).
  IGXGDSKey* Key() const { return m_key.get(); }

 private:
  ~GXTES();
  HRESULT MakeEngines();
  HRESULT MakeLogVolume(uint16_t number);
  // The message to the main engine (slot 0) and its reply.
  HRESULT AskMainEngine(const std::vector<uint8_t>& message, IGXBuffer** reply);

  GXBasic m_ref;
  mutable RankedLock m_lock;
  std::string m_name;
  std::string m_mainHost;
  std::string m_clusterName;
  std::atomic<uint32_t> m_mainAddress{0};
  std::atomic<uint32_t> m_mainPort{0};
  GXPtr<IGXGDSKey> m_key, m_engineKey, m_txnKey;
  GXEng* m_engines[kMaxEngines] = {};
  uint16_t m_count = 0;
};

// The dotted form of an IPv4 address (host order), "a.b.c.d".
std::string ConvertHostToString(uint32_t address);

// The instances of the table in order, each with a reference, appended at
// *count while it is below `capacity`. GXE_POINTER without out or count.
HRESULT EnumTES(GXTES** out, uint16_t* count, uint16_t capacity, uint32_t reserved);
// The first instance whose main engine has this address and port, with a
// reference; null when none has.
GXTES* FindTES(uint32_t address, uint32_t port);

}  // namespace gx::tas
