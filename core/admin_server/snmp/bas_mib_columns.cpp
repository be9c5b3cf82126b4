// The MIB columns whose values live in the engines, and the routines of
// their families. Every value is one request to one engine (a statistic,
// a parameter read or a parameter write, by the module id and number given
// here), bounded by SnmpEngineTimeoutMs so that a slow engine answers genErr
// well within the master agent's wait. A row's counters are read together
// (one request for those of a module the engine answered) and stand
// kCounterFreshFor, so that the requests of one walk over that row share
// them; settings are read each time.
#include "bas_mib_columns.h"

#include <cstdint>
#include <utility>

#include "snmp_subagent.h"
#include "tas_messages.h"
#include "tas_state.h"

namespace gx::tas {
namespace {

constexpr ValueColumn kTesColumns[] = {
    {2, Family::kMainGuarded, 11, 10, "ReqMinThreads", MGMT_INTEGER, 1, 512},
    {3, Family::kMainGuarded, 11, 20, "ReqMaxThreads", MGMT_INTEGER, 1, 512},
    {4, Family::kMainAll, 18, 200, "EngLoadBCPUConfigLoadBalancerDisable", MGMT_INTEGER, 0, 1},
    {5, Family::kMainStat, 18, 10, "EngLoadBCpuLoad", MGMT_GAUGE},
    {6, Family::kMainStat, 18, 20, "EngLoadBDiskLoad", MGMT_GAUGE},
    {7, Family::kMainStat, 18, 30, "EngLoadBMemoryLoad", MGMT_GAUGE},
    {8, Family::kMainStat, 18, 40, "EngLoadBReqLoad", MGMT_GAUGE},
    {9, Family::kMainAll, 18, 10, "EngLoadBCPUConfig", MGMT_INTEGER, 0, 100},
    {10, Family::kMainAll, 18, 20, "EngLoadBDiskConfig", MGMT_INTEGER, 0, 100},
    {11, Family::kMainAll, 18, 30, "EngLoadBMemoryThrashConfig", MGMT_INTEGER, 0, 100},
    {12, Family::kMainAll, 18, 40, "EngLoadBAppLogicsRunning", MGMT_INTEGER, 0, 100},
    {13, Family::kMainAll, 18, 50, "EngLoadBResultCached", MGMT_INTEGER, 0, 100},
    {14, Family::kMainAll, 18, 60, "EngLoadBAverageRunTime", MGMT_INTEGER, 0, 100},
    {15, Family::kMainAll, 18, 70, "EngLoadBLastRunTime", MGMT_INTEGER, 0, 100},
    {16, Family::kMainAll, 18, 80, "EngLoadBHits", MGMT_INTEGER, 0, 100},
    {17, Family::kMainAll, 18, 90, "EngLoadBServerLoad", MGMT_INTEGER, 0, 100},
    {18, Family::kMainAll, 18, 100, "EngLoadBBroadcast", MGMT_INTEGER},
    {19, Family::kMainAll, 18, 110, "EngLoadBAppLogicBroadcast", MGMT_INTEGER},
    {20, Family::kMainAll, 18, 120, "EngLoadBServerBroadcast", MGMT_INTEGER},
    {21, Family::kMainAll, 18, 130, "EngLoadBServerLoadUpdateBroadcast", MGMT_INTEGER},
    {22, Family::kMainAll, 18, 140, "EngLoadBCpuLoadBroadcast", MGMT_INTEGER},
    {23, Family::kMainAll, 18, 150, "EngLoadBDiskLoadBroadcast", MGMT_INTEGER},
    {24, Family::kMainAll, 18, 160, "EngLoadBMemoryLoadBroadcast", MGMT_INTEGER},
    {25, Family::kMainAll, 18, 170, "EngLoadBTotalReqsBroadcast", MGMT_INTEGER},
    {26, Family::kMainAll, 18, 180, "EngLoadBMaxHops", MGMT_INTEGER},
    {27, Family::kDataAccess, 27, 10, "ODBCRequestMinThreads", MGMT_INTEGER},
    {28, Family::kDataAccess, 27, 20, "ODBCRequestMaxThreads", MGMT_INTEGER},
    {29, Family::kDataAccess, 27, 30, "ODBCCacheMaxConns", MGMT_INTEGER},
    {30, Family::kDataAccess, 27, 40, "ODBCCacheFreeSlots", MGMT_INTEGER},
    {31, Family::kDataAccess, 27, 60, "ODBCCacheTimeout", MGMT_INTEGER},
    {32, Family::kDataAccess, 27, 70, "ODBCCacheInterval", MGMT_INTEGER},
    {33, Family::kDataAccess, 27, 130, "ODBCConnectionGiveupTime", MGMT_INTEGER},
    {34, Family::kDataAccess, 27, 80, "ODBCCacheDebug", MGMT_INTEGER, 0, 1},
    {35, Family::kDataAccess, 27, 90, "ODBCResultSetInitRows", MGMT_INTEGER},
    {36, Family::kDataAccess, 27, 100, "ODBCResultSetMaxRows", MGMT_INTEGER},
    {37, Family::kDataAccess, 27, 110, "ODBCResultSetMaxSize", MGMT_INTEGER},
    {38, Family::kDataAccess, 27, 140, "ODBCSqlDebug", MGMT_INTEGER, 0, 1},
    {39, Family::kDataAccess, 27, 150, "ODBCEnableSqlParser", MGMT_INTEGER, 0, 1},
    {40, Family::kDataAccess, 41, 10, "ORCLRequestMinThreads", MGMT_INTEGER},
    {41, Family::kDataAccess, 41, 20, "ORCLRequestMaxThreads", MGMT_INTEGER},
    {42, Family::kDataAccess, 41, 30, "ORCLCacheMaxConns", MGMT_INTEGER},
    {43, Family::kDataAccess, 41, 40, "ORCLCacheFreeSlots", MGMT_INTEGER},
    {44, Family::kDataAccess, 41, 60, "ORCLCacheTimeout", MGMT_INTEGER},
    {45, Family::kDataAccess, 41, 70, "ORCLCacheInterval", MGMT_INTEGER},
    {46, Family::kDataAccess, 41, 130, "ORCLConnectionGiveupTime", MGMT_INTEGER},
    {47, Family::kDataAccess, 41, 80, "ORCLCacheDebug", MGMT_INTEGER, 0, 1},
    {48, Family::kDataAccess, 41, 90, "ORCLResultSetInitRows", MGMT_INTEGER},
    {49, Family::kDataAccess, 41, 100, "ORCLResultSetMaxRows", MGMT_INTEGER},
    {50, Family::kDataAccess, 41, 110, "ORCLResultSetMaxSize", MGMT_INTEGER},
    {51, Family::kDataAccess, 41, 140, "ORCLSqlDebug", MGMT_INTEGER},
    {52, Family::kDataAccess, 49, 10, "SYBRequestMinThreads", MGMT_INTEGER},
    {53, Family::kDataAccess, 49, 20, "SYBRequestMaxThreads", MGMT_INTEGER},
    {54, Family::kDataAccess, 49, 30, "SYBCacheMaxConns", MGMT_INTEGER},
    {55, Family::kDataAccess, 49, 40, "SYBCacheFreeSlots", MGMT_INTEGER},
    {56, Family::kDataAccess, 49, 60, "SYBCacheTimeout", MGMT_INTEGER},
    {57, Family::kDataAccess, 49, 70, "SYBCacheInterval", MGMT_INTEGER},
    {58, Family::kDataAccess, 49, 130, "SYBConnectionGiveupTime", MGMT_INTEGER},
    {59, Family::kDataAccess, 49, 80, "SYBCacheDebug", MGMT_INTEGER, 0, 1},
    {60, Family::kDataAccess, 49, 90, "SYBResultSetInitRows", MGMT_INTEGER},
    {61, Family::kDataAccess, 49, 100, "SYBResultSetMaxRows", MGMT_INTEGER},
    {62, Family::kDataAccess, 49, 110, "SYBResultSetMaxSize", MGMT_INTEGER},
};

constexpr ValueColumn kEngineColumns[] = {
    {10, Family::kEngSetting, 11, 10, "EngMinThreads", MGMT_INTEGER, 1, 512},
    {11, Family::kEngSetting, 11, 20, "EngMaxThreads", MGMT_INTEGER, 1, 512},
    {12, Family::kEngStat, 11, 10, "EngReqsRate", MGMT_GAUGE},
    {13, Family::kEngStat, 11, 20, "EngTotalReqs", MGMT_COUNTER},
    {14, Family::kEngStat, 11, 30, "EngReqsNow", MGMT_GAUGE},
    {15, Family::kEngStat, 11, 40, "EngReqsWait", MGMT_GAUGE},
    {16, Family::kEngStat, 11, 50, "EngReqsReady", MGMT_GAUGE},
    {17, Family::kEngStat, 11, 60, "EngAverageReqTime", MGMT_GAUGE},
    {18, Family::kEngStat, 11, 70, "EngThreadsNow", MGMT_GAUGE},
    {19, Family::kEngStat, 11, 80, "EngThreadsWait", MGMT_GAUGE},
    {20, Family::kEngStat, 11, 110, "WebReqQueued", MGMT_GAUGE},
    {21, Family::kEngStat, 11, 120, "EngFailedReqs", MGMT_GAUGE},
    {22, Family::kEngStat, 14, 10, "EngTotalConns", MGMT_COUNTER},
    {23, Family::kEngStat, 14, 20, "EngTotalConnNow", MGMT_GAUGE},
    {24, Family::kEngStat, 14, 30, "EngConnAcceptTotal", MGMT_COUNTER},
    {25, Family::kEngStat, 14, 40, "EngConnAcceptTotalNow", MGMT_GAUGE},
    {26, Family::kEngStat, 14, 50, "EngConnSendTotal", MGMT_COUNTER},
    {27, Family::kEngStat, 14, 60, "EngTotalSentBytes", MGMT_COUNTER},
    {28, Family::kEngStat, 14, 70, "EngConnRecvTotal", MGMT_COUNTER},
    {29, Family::kEngStat, 14, 80, "EngTotalRecvBytes", MGMT_COUNTER},
    {30, Family::kEngStat, 2, 10, "EngBindTotal", MGMT_COUNTER},
    {31, Family::kEngStat, 2, 20, "EngBindTotalCache", MGMT_COUNTER},
    {32, Family::kEngStat, 5, 10, "EngTotalThreads", MGMT_COUNTER},
    {33, Family::kEngStat, 5, 20, "EngCurrentThreads", MGMT_GAUGE},
    {34, Family::kEngStat, 5, 30, "EngSleepingThreads", MGMT_GAUGE},
    {35, Family::kEngStat, 22, 10, "EngDataTotalQueries", MGMT_COUNTER},
    {36, Family::kEngStat, 22, 20, "EngDataQueriesNow", MGMT_GAUGE},
    {37, Family::kEngStat, 22, 30, "EngDataConnTotal", MGMT_COUNTER},
    {38, Family::kEngStat, 22, 40, "EngDataConnNow", MGMT_GAUGE},
    {39, Family::kEngStat, 22, 50, "EngDataCacheCount", MGMT_GAUGE},
    {40, Family::kEngStat, 27, 10, "EngODBCQueryTotal", MGMT_COUNTER},
    {41, Family::kEngStat, 27, 20, "EngODBCPreparedQueryTotal", MGMT_COUNTER},
    {42, Family::kEngStat, 27, 30, "EngODBCConnTotal", MGMT_COUNTER},
    {43, Family::kEngStat, 27, 40, "EngODBCConnNow", MGMT_GAUGE},
    {44, Family::kEngStat, 41, 10, "EngORCLQueryTotal", MGMT_COUNTER},
    {45, Family::kEngStat, 41, 20, "EngORCLPreparedQueryTotal", MGMT_COUNTER},
    {46, Family::kEngStat, 41, 30, "EngORCLConnTotal", MGMT_COUNTER},
    {47, Family::kEngStat, 41, 40, "EngORCLConnNow", MGMT_GAUGE},
    {48, Family::kEngStat, 49, 10, "EngSYBQueryTotal", MGMT_COUNTER},
    {49, Family::kEngStat, 49, 20, "EngSYBPreparedQueryTotal", MGMT_COUNTER},
    {50, Family::kEngStat, 49, 30, "EngSYBConnTotal", MGMT_COUNTER},
    {51, Family::kEngStat, 49, 40, "EngSYBConnNow", MGMT_GAUGE},
};

unsigned long Timeout() { return ReadSetting(g_tas.settings.snmpEngineTimeoutMs); }

// The value as the object's type shows it: INTEGER columns are signed.
void Store(const ValueColumn& c, uint32_t value, mgmt_value* v) {
  v->number = c.type == MGMT_INTEGER ? static_cast<int64_t>(static_cast<int32_t>(value)) : static_cast<int64_t>(value);
}
uint32_t Wire(const mgmt_value* v) { return static_cast<uint32_t>(static_cast<int64_t>(v->number)); }

HRESULT Read(const ValueColumn& c, GXEng* engine, uint32_t& value) {
  return c.family == Family::kMainStat || c.family == Family::kEngStat
             ? engine->GetStatistics(c.module, c.number, value, Timeout())
             : engine->GetConfigurationParam(c.module, c.number, value, Timeout());
}
bool Statistic(const ValueColumn& c) { return c.family == Family::kMainStat || c.family == Family::kEngStat; }
unsigned long ReadFailure(const ValueColumn& c) {
  return Statistic(c) ? MSG_TAS_SNMP_NO_STATISTIC : MSG_TAS_SNMP_NO_SETTING;
}

// The column's value from the engine: 0 with it stored; MGMT_NO_SUCH_NAME
// when the engine answers that it has no such value (a module or number it
// does not serve: the row has no instance, and a walk passes over it); 1,
// logged, when there is no answer (no engine object, a dead engine, a
// time-out), which the dispatch answers genErr.
// An engine's answer that it does not serve a value stands for
// kUnservedFor (a walk asks it once, not once for each of its neighbours'
// requests), or until the engine registers again. No value is kept. A
// statistic and a setting of the same module and number are two values:
// one the engine lacks hides nothing of the other.
constexpr auto kUnservedFor = std::chrono::seconds(5);

// A counter read stands this long: the requests of a walk over a row come
// within it, a monitor polling at a second or more reads afresh.
constexpr auto kCounterFreshFor = std::chrono::milliseconds(250);

uint32_t Key(const ValueColumn& c) { return static_cast<uint32_t>(c.module) << 16 | c.number; }
uint64_t UnservedKey(const ValueColumn& c) { return uint64_t{Statistic(c)} << 32 | Key(c); }

// The counter from the row's last read, or from one request for every
// counter of its module the engine answered before (the first time a
// counter is asked alone). GX_OK with the value, or the engine's answer.
HRESULT ReadCounter(const ValueColumn& c, Engine* row, std::chrono::steady_clock::time_point now,
                    uint32_t& value) {
  const uint32_t key = Key(c);
  GXEng* engine = row->engine.get();
  // A value read over a connection since dropped is the lost engine's: it
  // is read afresh (and fails) rather than served.
  const uint64_t link = engine->LinkGeneration();
  auto kept = row->counters.find(key);
  if (kept != row->counters.end() && now - kept->second.at < kCounterFreshFor && kept->second.link == link) {
    value = kept->second.value;
    return GX_OK;
  }
  if (row->served.count(key)) {
    std::vector<uint16_t> numbers;
    for (auto k = row->served.lower_bound(key & 0xFFFF0000u); k != row->served.end() && (*k >> 16) == c.module; ++k)
      numbers.push_back(static_cast<uint16_t>(*k & 0xFFFF));
    std::vector<uint32_t> values;
    const HRESULT hr = engine->GetStatistics(c.module, numbers, values, Timeout());
    if (hr == GX_OK) {
      for (size_t i = 0; i < numbers.size(); ++i)
        row->counters[(key & 0xFFFF0000u) | numbers[i]] = Engine::Counter{values[i], now, link};
      value = row->counters[key].value;
      return GX_OK;
    }
    if (hr != GXE_TAS_ENGINE_FAILED) return hr;
    // The engine no longer answers one of them: learn them again alone.
    for (uint16_t number : numbers) row->served.erase((key & 0xFFFF0000u) | number);
  }
  const HRESULT hr = engine->GetStatistics(c.module, c.number, value, Timeout());
  if (hr == GX_OK) {
    row->served.insert(key);
    row->counters[key] = Engine::Counter{value, now, link};
  }
  return hr;
}

int Fetch(const ValueColumn& c, Engine* row, mgmt_value* v) {
  GXEng* engine = row ? row->engine.get() : nullptr;
  const uint64_t key = UnservedKey(c);
  const auto now = std::chrono::steady_clock::now();
  if (engine) {
    auto known = row->unserved.find(key);
    if (known != row->unserved.end() && now < known->second) return MGMT_NO_SUCH_NAME;
  }
  uint32_t value = 0;
  const HRESULT hr = !engine                       ? GXE_TAS_REFUSED
                     : c.family == Family::kEngStat ? ReadCounter(c, row, now, value)
                                                    : Read(c, engine, value);
  if (hr == GXE_TAS_ENGINE_FAILED) {
    row->unserved[key] = now + kUnservedFor;
    return MGMT_NO_SUCH_NAME;
  }
  if (hr != GX_OK) {
    TasLog(ReadFailure(c), GX_SEV_WARNING, c.name);
    return 1;
  }
  Store(c, value, v);
  return 0;
}

// A SET drops the counters read of the rows it reaches.
void Forget(Engine& row) { row.counters.clear(); }

int GetTesValue(const ValueColumn& c, BasTes* tes, mgmt_value* v) {
  if (!tes) return 1;
  switch (c.family) {
    case Family::kMainGuarded:
    case Family::kMainAll: {
      Engine* main = tes->FindMainEngine();
      if (!main) return 1;
      if (!main->engine) {
        Store(c, 0, v);
        return 0;
      }
      return Fetch(c, main, v);
    }
    case Family::kMainStat: {
      Engine* main = tes->FindMainEngine();
      if (!main || !main->engine) {
        TasLog(MSG_TAS_SNMP_NO_TES, GX_SEV_WARNING, 0ul);
        Store(c, 0, v);  // 0 without a main engine
        return 0;
      }
      return Fetch(c, main, v);
    }
    default: {  // kDataAccess
      Engine* first = tes->FindFirstNonMainEngine();
      if (!first) {
        TasLog(MSG_TAS_SNMP_NO_ENGINE, GX_SEV_WARNING, static_cast<unsigned long>(tes->port));
        return 1;
      }
      return Fetch(c, first, v);
    }
  }
}

// The engines a set of the column reaches; empty when the set would be
// refused (no main engine for the guarded family, no engine whose type is
// not 0 for the data-access one).
std::vector<GXEng*> SetTargets(const ValueColumn& c, BasTes* tes, bool log) {
  std::vector<GXEng*> targets;
  if (!tes) return targets;
  if (c.family == Family::kDataAccess) {
    Engine* first = tes->FindFirstNonMainEngine();
    if (!first && log) TasLog(MSG_TAS_SNMP_NO_ENGINE, GX_SEV_WARNING, static_cast<unsigned long>(tes->port));
    if (first && first->engine) targets.push_back(first->engine.get());
    return targets;
  }
  if (c.family == Family::kMainGuarded && !tes->FindMainEngine()) return targets;
  for (auto& [port, row] : tes->engines)
    if (row.engine && row.status != kEngHidden) targets.push_back(row.engine.get());
  return targets;
}

int TestTesValue(const ValueColumn& c, BasTes* tes, const mgmt_value*) {
  if (!tes) return MGMT_NO_SUCH_NAME;
  // An all-engine set on an instance without engines changes nothing and
  // passes; the others need their engine.
  if (c.family == Family::kMainAll) return MGMT_NO_ERROR;
  return SetTargets(c, tes, false).empty() ? MGMT_BAD_VALUE : MGMT_NO_ERROR;
}

int SetTesValue(const ValueColumn& c, BasTes* tes, const mgmt_value* v) {
  if (tes)
    for (auto& [port, row] : tes->engines) Forget(row);
  const std::vector<GXEng*> targets = SetTargets(c, tes, true);
  if (c.family == Family::kDataAccess) {
    if (targets.empty()) return 1;
    if (targets[0]->SetConfigurationParam(c.module, c.number, Wire(v), Timeout()) != GX_OK) {
      TasLog(MSG_TAS_SNMP_NOT_STORED, GX_SEV_WARNING, c.name);
      return 1;
    }
    return 0;
  }
  if (c.family == Family::kMainGuarded && (!tes || !tes->FindMainEngine())) return 1;
  for (GXEng* engine : targets)
    if (engine->SetConfigurationParam(c.module, c.number, Wire(v), Timeout()) != GX_OK)
      TasLog(MSG_TAS_SNMP_SET_ONE, GX_SEV_WARNING);
  return 0;
}

int GetEngineValue(const ValueColumn& c, Engine* row, mgmt_value* v) {
  return Fetch(c, row, v);
}

int TestEngineValue(const ValueColumn&, Engine* row, const mgmt_value*) {
  return row && row->engine ? MGMT_NO_ERROR : MGMT_BAD_VALUE;
}

int SetEngineValue(const ValueColumn& c, Engine* row, const mgmt_value* v) {
  if (!row || !row->engine) return 1;
  Forget(*row);
  if (row->engine->SetConfigurationParam(c.module, c.number, Wire(v), Timeout()) != GX_OK) {
    TasLog(MSG_TAS_SNMP_NOT_STORED, GX_SEV_WARNING, c.name);
    return 1;
  }
  return 0;
}

bool Writable(Family f) { return f != Family::kMainStat && f != Family::kEngStat; }

// The kit's callbacks carry no object: each column's are instances of
// these, bound to their row of a table above. They run under gEngMtx, which
// the polling thread holds around each request.
template <const ValueColumn* Table, size_t I, class Row>
struct Bound {
  template <auto Routine>
  static int Get(void* row, mgmt_index*, mgmt_value* v) {
    return Routine(Table[I], static_cast<Row*>(row), v);
  }
  template <auto Routine>
  static int Put(void* row, mgmt_index*, const mgmt_value* v) {
    return Routine(Table[I], static_cast<Row*>(row), v);
  }
};

template <const ValueColumn* Table, class Row, auto Get, auto Set, auto Test, size_t... I>
std::vector<mgmt_object> Objects(std::index_sequence<I...>) {
  auto object = [](const ValueColumn& c, mgmt_get_fn get, mgmt_set_fn set, mgmt_test_fn test) {
    const bool writable = Writable(c.family);
    // A writable count or time without a range of its own takes no
    // negative value: the engines keep them as unsigned 32-bit numbers.
    const bool unranged = writable && c.type == MGMT_INTEGER && c.min > c.max;
    return mgmt_object{.subid = c.column,
                       .type = c.type,
                       .access = writable ? MGMT_READ_WRITE : MGMT_READ_ONLY,
                       .min = unranged ? 0 : c.min,
                       .max = unranged ? int64_t{INT32_MAX} : c.max,
                       .get = get,
                       .set = writable ? set : nullptr,
                       .test = writable ? test : nullptr};
  };
  return {object(Table[I], Bound<Table, I, Row>::template Get<Get>, Bound<Table, I, Row>::template Put<Set>,
                 Bound<Table, I, Row>::template Put<Test>)...};
}

}  // namespace

std::vector<mgmt_object> TesValueObjects() {
  return Objects<kTesColumns, BasTes, GetTesValue, SetTesValue, TestTesValue>(
      std::make_index_sequence<std::size(kTesColumns)>());
}
std::vector<mgmt_object> EngineValueObjects() {
  return Objects<kEngineColumns, Engine, GetEngineValue, SetEngineValue, TestEngineValue>(
      std::make_index_sequence<std::size(kEngineColumns)>());
}

}  // namespace gx::tas
