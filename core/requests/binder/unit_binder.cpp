/*
 * Decides where a requested class runs: Bind tries the known peer engines of the class's type and
 * passes the request to the next binder when none can take it. FindPeers fills one table per type
 * from the settings, and DropPeer and EnablePeer change entries later. MarkDown flags a peer that
 * failed and hands it to the prober, whose recoveries TakeRecovered copies back when Bind or Entry
 * runs. Both tables are guarded by m_tableMutex, which is released before logging, sleeping or
 * calling other objects.
 */
#include "unit_binder.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "bind_executor.h"
#include "binderu_admin.h"
#include "gx/binderu.h"
#include "gx/class_table.h"
#include "gx/connmgr.h"
#include "gx/context_functions.h"
#include "gx/engine_identity.h"
#include "gx/gds.h"
#include "gx/log_args.h"
#include "gx/reqmgr.h"

namespace gx::bindu {

namespace {

constexpr size_t kDefaultMaxEngines = 34;

const char* TokenName(long type) { return type == GXBINDU_TYPE_JAVA ? GX_REQ_JST : GX_REQ_CST; }

// The top byte of host is the first octet, so a top byte of 0x0A prints as 10.
std::string PeerText(uint32_t host, uint16_t port) {
  return std::to_string(host >> 24) + "." + std::to_string((host >> 16) & 0xFF) + "." +
         std::to_string((host >> 8) & 0xFF) + "." + std::to_string(host & 0xFF) + ":" + std::to_string(port);
}

// Just the result code counts, so a value of whatever type passes. A null list gives false, which
// lets callers treat a true result as proof that the list exists.
bool HasValue(IGXValList* list, const char* name) {
  uint16_t type = 0;
  GXVALUE value{};
  return list && GXGetValList(list, name, &type, &value) == GX_OK;
}

}  // namespace

size_t ReadMaxEngines(IGXContext* context) {
  unsigned long n = 0;
  // A missing or zero setting falls back to 34; larger settings are cut to 4096, so 5000 gives
  // 4096.
  if (GXGDSCurrentGetLong(context, "ENG", "MaxEngines", &n, 0) != GX_OK || n == 0) return kDefaultMaxEngines;
  return static_cast<size_t>(std::min<unsigned long>(n, 4096));
}

// The capacity is read from m_env, not from the parameter, which has been moved from by then;
// m_java copies m_cpp's capacity, so m_env, m_cpp and m_java must be declared in that order. The
// result of FindPeers is ignored: with no module or settings the tables stay empty and Bind
// delegates.
GXBinderU::GXBinderU(BinderEnvironment environment)
    : m_env(std::move(environment)),
      m_cpp(ReadMaxEngines(m_env.context.get())),
      m_java(m_cpp.Capacity()) {
  m_admin = MakeBinderAdmin(this);
  FindPeers();
}

GXBinderU::~GXBinderU() {
  m_bc.Detach();
  m_rc.Detach();
  if (m_admin) {
    // The admin object is reference counted and may outlive this one, so it must lose its owner
    // pointer before our reference is released.
    m_admin->DetachOwner();
    m_admin->Release();
  }
}

HRESULT GXBinderU::QueryInterface(const GUID& iid, void** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  // BindData returns a buffer that comes from the next binder, so a caller looking for the
  // matching allocator has to reach that binder and not this object.
  if (iid == IID_IGXMallocClient) {
    GXPtr<IGXBinder> next = m_next.Get();
    return next ? next->QueryInterface(iid, out) : GXE_NOINTERFACE;
  }
  return GXQueryTable(iid, out,
                      {{&IID_IUnknown, this},
                       {&IID_IGXObject, this},
                       {&IID_IGXBinder, this},
                       {&IID_IGXBinderClient, &m_bc},
                       {&IID_IGXModuleReqRemoteClient, &m_rc},
                       {&IID_IGXAdmin, m_admin}});
}

void GXBinderU::Log(unsigned long id, long a, long b, bool two) {
  if (two)
    GXLogMsg(m_env.log.get(), m_env.msgDB, id, GX_SEV_WARNING, 1, a, b);
  else
    GXLogMsg(m_env.log.get(), m_env.msgDB, id, GX_SEV_WARNING, 1, a);
}

// Rebuilds both tables from the ENG key. They are emptied first, so an error return leaves no
// peers rather than old ones; having no ENG key is not an error.
HRESULT GXBinderU::FindPeers() {
  {
    std::lock_guard<std::mutex> hold(m_tableMutex);
    m_cpp.Clear();
    m_java.Clear();
  }
  m_prober.ForgetAll();
  if (!m_env.module || !m_env.context) return GXE_BINDU_NOMODULE;
  auto instance = GXPtr<IGXGDSKey>::Adopt(GXGDSCurrent(m_env.context.get()));
  if (!instance) return GXE_BINDU_NOKEY;
  GXPtr<IGXGDSKey> engines;
  if (instance->GetSubKey("ENG", engines.put()) != GX_OK || !engines) return GX_OK;
  const uint32_t ownHost = GXGetThisEngineHost();
  const uint32_t ownPort = GXGetThisEnginePort();
  size_t taken = 0;
  for (unsigned long index = 0;; ++index) {
    char name[100];
    unsigned long size = sizeof name;
    if (engines->EnumSubKeys(index, name, &size) != GX_OK) break;
    // A leading ';' marks an entry as switched off; the same holds for the Host value below.
    if (name[0] == '\0' || name[0] == ';') continue;
    GXPtr<IGXGDSKey> engine;
    if (engines->GetSubKey(name, engine.put()) != GX_OK || !engine) continue;
    char host[200];
    if (GXGDSGetKeyValueString(engine.get(), "Host", host, sizeof host) != GX_OK || host[0] == '\0' || host[0] == ';')
      continue;
    uint32_t address = GXHostStringToINET(host);
    unsigned long id = 0, port = 0, disable = 0;
    if (GXGDSGetKeyValueLong(engine.get(), "ID", &id) != GX_OK ||
        GXGDSGetKeyValueLong(engine.get(), "Port", &port) != GX_OK)
      continue;
    // The result is ignored because Disable is optional: disable keeps its 0 when the value is
    // absent.
    GXGDSGetKeyValueLong(engine.get(), "Disable", &disable);
    // Just the low 16 bits are kept, so 65536 becomes 0 and is rejected by the next check.
    port &= 0xFFFF;
    if (id == 0 || address == 0 || port == 0 || disable != 0) continue;
    if (address == ownHost && port == ownPort) continue;  // never bind to ourselves
    // taken counts peers of both types together, so with a limit of 34, 20 of one type leave room
    // for 14 of the other.
    if (taken >= MaxEngines()) {
      Log(GXMSG_BINDU_TABLEFULL, static_cast<long>(MaxEngines()));
      break;
    }
    bool added = false;
    {
      std::lock_guard<std::mutex> hold(m_tableMutex);
      if (id == static_cast<unsigned long>(GXBINDU_TYPE_CPP)) added = m_cpp.Append(address, static_cast<uint16_t>(port));
      if (id == static_cast<unsigned long>(GXBINDU_TYPE_JAVA)) added = m_java.Append(address, static_cast<uint16_t>(port));
    }
    if (added)
      ++taken;
    else
      Log(GXMSG_BINDU_TABLEFULL, static_cast<long>(MaxEngines()));
  }
  return GX_OK;
}

// Without force the last enabled peer of a type stays: a count of 1 is below 2, so the call does
// nothing. The entry is marked -1 and not erased, because sticky tokens and executors refer to
// peers by table index.
void GXBinderU::DropPeer(bool force, long type, uint16_t port, uint32_t host) {
  std::lock_guard<std::mutex> hold(m_tableMutex);
  EngineTable& table = TableOf(type);
  if (table.EnabledCount(2) < (force ? 1u : 2u)) return;
  if (auto i = table.Find(host, port, true)) table[*i].enabled = -1;
}

// Just the call that flips the flag goes on to log and start a watch, so many requests failing on
// one peer at once give one message and one Watch. The connections pointer stays null when there
// is no context.
void GXBinderU::MarkDown(long type, uint16_t port, uint32_t host, HRESULT why) {
  bool marked = false;
  {
    std::lock_guard<std::mutex> hold(m_tableMutex);
    EngineTable& table = TableOf(type);
    for (size_t i = 0; i < table.Count(); ++i)
      if (table[i].host == host && table[i].port == port && !table[i].down) {
        table[i].down = true;
        marked = true;
      }
  }
  if (!marked) return;
  GXLogMsg(m_env.log.get(), m_env.msgDB, GXMSG_BINDU_DOWN, GX_SEV_WARNING, 1, PeerText(host, port), why);
  GXPtr<IGXConnMgr> connections;
  if (m_env.context)
    GXContextGetObject(m_env.context.get(), GX_CONNMGR_NAME, IID_IGXConnMgr, connections.put_void());
  m_prober.Watch({type, host, port}, std::move(connections));
}

void GXBinderU::LogPeerFailure(const GUID& classId, uint32_t host, uint16_t port, HRESULT code,
                               const std::string& text) {
  unsigned long held = 0;
  // Allow can refuse, and then nothing is logged; the number it puts in held goes out with the
  // next message let through.
  if (!m_peerFailureLog.Allow(&held)) return;
  char id[GX_GUID_STRING_SIZE];
  if (GXGUIDToString(&classId, id, sizeof id) != GX_OK) id[0] = '\0';
  GXLogMsg(m_env.log.get(), m_env.msgDB, GXMSG_BINDU_PEERFAILED, GX_SEV_WARNING, 1, id, PeerText(host, port), text,
           code, static_cast<long>(held));
}

void GXBinderU::TakeRecovered() {
  const uint64_t changes = m_prober.Changes();
  if (m_recoveredSeen.load(std::memory_order_relaxed) == changes) return;
  // The count read earlier is stored before Recovered is called. If it moves from 5 to 6 in
  // between, 5 stays stored and the next call looks again, so no recovery is missed. When nothing
  // changed, the mutex is not touched.
  m_recoveredSeen.store(changes, std::memory_order_relaxed);
  for (const PeerProber::Peer& peer : m_prober.Recovered()) {
    bool back = false;
    {
      std::lock_guard<std::mutex> hold(m_tableMutex);
      EngineTable& table = TableOf(peer.type);
      for (size_t i = 0; i < table.Count(); ++i)
        if (table[i].host == peer.host && table[i].port == peer.port && table[i].down) {
          table[i].down = false;
          back = true;
        }
    }
    if (back) GXLogMsg(m_env.log.get(), m_env.msgDB, GXMSG_BINDU_UP, GX_SEV_WARNING, 1, PeerText(peer.host, peer.port));
  }
}

// Puts a peer back into service, blocking the caller until its pending count reaches zero or the
// deadline passes. The prober forgets the peer first, as its state is set here by hand.
void GXBinderU::EnablePeer(long type, uint16_t port, uint32_t host) {
  m_prober.Forget({type, host, port});
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::seconds(kEnableWaitSeconds);
  for (int attempts = 0;; ++attempts) {
    if (attempts) {
      // Pauses grow by a second each round but stop at the deadline: with 4 seconds left, the
      // fifth pause lasts 4. The mutex is free meanwhile, since Adjust needs it to lower the
      // counters.
      auto pause = std::min<Clock::duration>(std::chrono::seconds(attempts), deadline - Clock::now());
      if (pause > Clock::duration::zero()) std::this_thread::sleep_for(pause);
    }
    // Once late is true the branch for a known peer cannot choose kWaiting, so the loop is sure to
    // end.
    const bool late = Clock::now() >= deadline;
    enum { kEnabled, kEnabledLate, kWaiting, kFull } outcome;
    {
      std::lock_guard<std::mutex> hold(m_tableMutex);
      EngineTable& table = TableOf(type);
      if (auto i = table.Find(host, port, false)) {
        if (table[*i].pending == 0 || late) {
          table[*i].enabled = 1;
          table[*i].down = false;
          outcome = table[*i].pending == 0 ? kEnabled : kEnabledLate;
        } else {
          outcome = kWaiting;
        }
      } else if (auto dropped = table.LastDropped()) {
        // A dropped slot is reused before the table grows; the whole entry is replaced so that the
        // new peer does not inherit the old one's counters or down flag.
        table[*dropped] = EngineEntry{host, port, 1, 0, 0, false};
        outcome = kEnabled;
      } else {
        outcome = table.Append(host, port) ? kEnabled : kFull;
      }
    }
    switch (outcome) {
      case kEnabled:
        return;
      case kEnabledLate:  // a bind that never ends must not keep the engine out for ever
        Log(GXMSG_BINDU_PENDING, static_cast<long>(host), port, true);
        return;
      case kFull:
        Log(GXMSG_BINDU_TABLEFULL, static_cast<long>(MaxEngines()));
        return;
      case kWaiting:
        if (attempts % 5 != 0) Log(GXMSG_BINDU_PENDING, static_cast<long>(host), port, true);
        break;
    }
  }
}

// Changes the counter that field selects. An index beyond the table is ignored, as the table may
// have been refilled since the caller got it. A decrement at 0 is dropped because the unsigned
// value would wrap to 4294967295.
void GXBinderU::Adjust(long type, size_t index, uint32_t EngineEntry::*field, int delta) {
  std::lock_guard<std::mutex> hold(m_tableMutex);
  EngineTable& table = TableOf(type);
  if (index >= table.Count()) return;
  uint32_t& value = table[index].*field;
  if (delta < 0 && value == 0) return;
  value += delta;
}

size_t GXBinderU::EngineCount() {
  std::lock_guard<std::mutex> hold(m_tableMutex);
  return m_cpp.Count() + m_java.Count();
}

EngineEntry GXBinderU::Entry(long type, size_t index) {
  // This must run before the lock is taken: TakeRecovered locks the same non-recursive mutex. An
  // index out of range yields a default entry.
  TakeRecovered();
  std::lock_guard<std::mutex> hold(m_tableMutex);
  EngineTable& table = TableOf(type);
  return index < table.Count() ? table[index] : EngineEntry{};
}

namespace {

// A class with no readable type setting counts as C++. Other stored numbers are returned
// unchanged, and Bind delegates those it does not know.
long ReadClassType(const GUID& classId, unsigned long flags) {
  char text[GX_GUID_STRING_SIZE];
  if (GXGUIDToString(&classId, text, sizeof text) != GX_OK) return GXBINDU_TYPE_CPP;
  char path[128];
  // The version is packed in flags, high half first: 0x00020001 gives "2.1".
  std::snprintf(path, sizeof path, GX_GDS_CLASSIMP_ROOT "\\%s\\%lu.%lu", text, (flags >> 16) & 0xFFFF, flags & 0xFFFF);
  GXPtr<IGXGDSKey> key;
  if (GXGDSOpenKey(path, key.put()) != GX_OK || !key) return GXBINDU_TYPE_CPP;
  unsigned long type = 0;
  if (GXGDSGetKeyValueLong(key.get(), GX_CLASSIMP_TYPE, &type) != GX_OK) return GXBINDU_TYPE_CPP;
  return static_cast<long>(type);
}

// A class's type changes only with the settings: each thread keeps the
// types it read until the settings change. A request binds a handful of
// classes, so a short list searched in order is enough; it is emptied when full.
struct ClassTypeCache {
  struct Known {
    GUID classId;
    unsigned long flags;
    long type;
  };
  static constexpr size_t kMaxClasses = 64;
  uint64_t generation = 0;
  std::vector<Known> known;
};

}  // namespace

long GXBinderU::ClassType(const GUID& classId, unsigned long flags) {
  thread_local ClassTypeCache cache;
  // The generation is read before the settings. If they change during the read, the next call sees
  // a newer number and discards what was cached. The cache is per thread, so it needs no lock.
  const uint64_t generation = GXGDSGeneration();
  if (cache.generation != generation) {
    cache.known.clear();
    cache.generation = generation;
  }
  for (const ClassTypeCache::Known& k : cache.known)
    if (k.flags == flags && k.classId == classId) return k.type;
  const long type = ReadClassType(classId, flags);
  if (cache.known.size() >= ClassTypeCache::kMaxClasses) cache.known.clear();
  cache.known.push_back({classId, flags, type});
  return type;
}

HRESULT GXBinderU::Delegate(const GUID& classId, unsigned long flags, unsigned long reserved, IGXObject** out) {
  GXPtr<IGXBinder> next = m_next.Get();
  if (!next) return GXE_BINDU_NOBINDER;
  // The caller's input is not passed on; the next binder gets null in its place.
  return next->Bind(classId, flags, reserved, nullptr, out);
}

HRESULT GXBinderU::BindData(const GUID& classId, unsigned long flags, unsigned long reserved, unsigned long type,
                            IGXObject* input, unsigned char** data, unsigned long* length) {
  GXPtr<IGXBinder> next = m_next.Get();
  if (!next) return GXE_BINDU_NOBINDER;
  return next->BindData(classId, flags, reserved, type, input, data, length);
}

// Checks that the class has data and that the peer has a request manager, then wraps that manager
// in an executor. Bind moves on to another peer after a result other than GX_OK.
HRESULT GXBinderU::TryEntry(const GUID& classId, unsigned long flags, unsigned long reserved, long type,
                            size_t index, uint32_t host, uint16_t port, IGXObject** out) {
  GXPtr<IGXBinder> next = m_next.Get();
  GXPtr<IGXModuleReqRemote> remote = m_remote.Get();
  if (!next || !remote) return GXE_NOTAVAILABLE;
  unsigned char* data = nullptr;
  unsigned long length = 0;
  HRESULT hr = next->BindData(classId, flags, reserved, static_cast<unsigned long>(type), nullptr, &data, &length);
  // The length is tested before the first byte is read. The content is not used further, so the
  // buffer is freed at once, through the binder that supplied it.
  bool available = hr == GX_OK && data && length > 0 && data[0] != ';';
  if (data) GXMallocFree(next.get(), data);
  if (!available) return GXE_NOTAVAILABLE;
  GXPtr<IGXObject> found;
  if (remote->FindReqMgr(host, port, found.put()) != GX_OK || !found) return GXE_NOTAVAILABLE;
  GXPtr<IGXRequestMgr> manager = found.as<IGXRequestMgr>(IID_IGXRequestMgr);
  if (!manager) return GXE_NOTAVAILABLE;
  auto* executor = new (std::nothrow) GXBindU_Exec(classId, flags, manager.get(), this, type, port, host, index);
  if (!executor) return GXE_OUTOFMEMORY;
  *out = static_cast<IGXExec*>(executor);
  return GX_OK;
}

HRESULT GXBinderU::Bind(const GUID& classId, unsigned long flags, unsigned long reserved, IGXObject* input,
                        IGXObject** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  if (!m_next.Get()) return GXE_BINDU_NOBINDER;
  GXPtr<IGXValList> list;
  if (input) input->QueryInterface(IID_IGXValList, list.put_void());
  // A request marked GX_FROMPEER goes to the next binder, so it is not sent on to yet another
  // peer.
  if (!m_remote.Get() || reserved != 0 || HasValue(list.get(), GX_FROMPEER))
    return Delegate(classId, flags, reserved, out);
  const long type = ClassType(classId, flags);
  if (type != GXBINDU_TYPE_JAVA && type != GXBINDU_TYPE_CPP) return Delegate(classId, flags, reserved, out);
  TakeRecovered();

  const bool sticky = HasValue(list.get(), GX_REQ_STICKY);
  // The table index the client's sticky token names, -1 without one.
  long token = -1;
  if (sticky) {
    const char* text = nullptr;
    if (GXGetValListString(list.get(), TokenName(type), &text) == GX_OK && text)
      if (std::optional<uint16_t> index = TokenIndex(text)) token = *index;
    if (token < 0 && HasValue(list.get(), TokenName(type))) list->RemoveVal(TokenName(type));  // not a token
  }
  // Runs just when token is 0 or more, which requires sticky and therefore a non-null list.
  auto dropToken = [&] {
    list->RemoveVal(TokenName(type));
    token = -1;
  };

  EngineTable& table = TableOf(type);
  size_t start = 0;
  auto choose = [&] {
    std::lock_guard<std::mutex> hold(m_tableMutex);
    start = table.ChooseStart(sticky);
  };
  if (token < 0) choose();
  size_t tries = 0;
  // Each pass copies one entry under the lock and tries it without the lock. With 3 entries and
  // start 2 the order is 2, 0, 1. A failed or stale token does not count as a try, so the full
  // round still follows.
  for (;;) {
    size_t index;
    EngineEntry entry;
    size_t count;
    {
      std::lock_guard<std::mutex> hold(m_tableMutex);
      count = table.Count();
      // This also ends the loop for an empty table, before the modulo below could divide by zero.
      // The count is read again each pass because the table can change between passes.
      if (tries >= count) break;
      if (token >= 0 && static_cast<size_t>(token) >= count) {
        index = count;  // stale: placed again below
      } else {
        index = token >= 0 ? static_cast<size_t>(token) : (start + tries) % count;
        entry = table[index];
      }
    }
    if (token >= 0 && index >= count) {
      dropToken();
      // No start was chosen while a token was held, so one is needed now.
      choose();
      continue;
    }
    HRESULT hr = entry.Usable() ? TryEntry(classId, flags, reserved, type, index, entry.host, entry.port, out)
                                : GXE_NOTAVAILABLE;
    if (hr == GX_OK) {
      // A client that came with a valid token is already in its peer's stuck count; just a new
      // placement adds to it and records the index in the list.
      const bool newSticky = sticky && token < 0;
      if (newSticky && list) {
        GXVALUE v{};
        v.ulVal = static_cast<uint32_t>(index);
        GXSetValList(list.get(), GX_REQ_ENG, GXVT_UI4, v);
      }
      ++m_binds;
      IncrPeerLoad(type, index);
      if (newSticky) IncrPeerStuck(type, index);
      return GX_OK;
    }
    if (token >= 0) {
      // The client is leaving this peer, so its share of the stuck count is given back before the
      // token, which names the index, is dropped.
      DecrPeerStuck(type, index);
      dropToken();
      choose();
      continue;
    }
    ++tries;
  }
  // Reached when each entry has been tried or the table is empty.
  return Delegate(classId, flags, reserved, out);
}

}  // namespace gx::bindu
