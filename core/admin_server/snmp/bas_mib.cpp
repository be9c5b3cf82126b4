// The groups of the administration MIB, their row callbacks (walks in
// increasing index order: instances by port, engines by instance port and
// engine port, hidden rows passed over), the scalars, the engine table's own
// columns 1-7 with the row life of basEngStatus, and the status trap.
#include "bas_mib.h"

#include <climits>
#include <cstring>

#include "bas_mib_columns.h"
#include "snmp_subagent.h"
#include "tas_messages.h"
#include "tas_state.h"

namespace gx::tas {
namespace {

// Rows a SET may make for engine ports an instance does not have (hidden
// until status 5): at most this many per instance.
constexpr size_t kMaxHiddenRows = 16;

std::vector<uint32_t> Oid(std::initializer_list<uint32_t> below) {
  std::vector<uint32_t> oid = kBasEnterprise;
  oid.insert(oid.end(), below);
  return oid;
}

GXSnmpSubAgent* Agent(void* context) { return static_cast<GXSnmpSubAgent*>(context); }

// A get of a field the row holds itself.
template <class Row, auto Field>
int GetField(void* row, mgmt_index*, mgmt_value* v) {
  v->number = static_cast<Row*>(row)->*Field;
  return 0;
}

// ---- scalars: this server's settings, running and stored below Admin

struct Scalar {
  uint32_t subid;
  uint32_t TasSettings::*field;
  const char* value;  // its name below Admin
  int64_t min, max;
};
constexpr Scalar kScalars[] = {
    {1, &TasSettings::connRetries, "EngineConnRetries", 0, INT32_MAX},
    {2, &TasSettings::maxRestarts, "EngineMaxRestarts", 0, INT32_MAX},
    {3, &TasSettings::autoStart, "AutoStart", 0, 1},
    {4, &TasSettings::heartbeatInterval, "HeartbeatInterval", 0, 65535},
};

template <size_t I>
int ScalarGet(void*, mgmt_index*, mgmt_value* v) {
  v->number = ReadSetting(g_tas.settings.*(kScalars[I].field));
  return 0;
}
template <size_t I>
int ScalarSet(void*, mgmt_index*, const mgmt_value* v) {
  // The running value at once; the stored one for the next start.
  const uint32_t value = static_cast<uint32_t>(v->number);
  if (g_tas.keyAdmin) g_tas.keyAdmin->SetValue(kScalars[I].value, GX_GDS_TYPE_NUMBER, &value, sizeof value);
  WriteSetting(g_tas.settings.*(kScalars[I].field), value);
  return 0;
}
template <size_t... I>
std::vector<mgmt_object> ScalarObjects(std::index_sequence<I...>) {
  return {mgmt_object{.subid = kScalars[I].subid,
                      .type = MGMT_INTEGER,
                      .access = MGMT_READ_WRITE,
                      .min = kScalars[I].min,
                      .max = kScalars[I].max,
                      .get = ScalarGet<I>,
                      .set = ScalarSet<I>}...};
}

// ---- the instance table

int NextTes(void* context, mgmt_index* index) {
  std::lock_guard<RankedLock> hold(gEngMtx);
  BasTes* next = index[0] ? Agent(context)->FindTesAfter(*index[0]) : Agent(context)->GetFirstTes();
  if (!next) return 2;
  index[0] = &next->port;
  return 0;
}

void* LocateTes(void* context, mgmt_index* index, int mode) {
  if (mode == MGMT_TRAP || !index[0]) return nullptr;
  std::lock_guard<RankedLock> hold(gEngMtx);
  auto& instances = Agent(context)->Instances();
  auto it = instances.find(*index[0]);
  return it == instances.end() ? nullptr : &it->second;
}

// ---- the engine table

bool Visible(const Engine& row) { return row.status != kEngHidden; }

// The first visible row above (tesPort, port); with `whole` false, the
// first at or above tesPort.
Engine* EngineAfter(GXSnmpSubAgent* agent, const uint32_t* tesPort, const uint32_t* port) {
  auto& instances = agent->Instances();
  auto tes = tesPort ? instances.lower_bound(*tesPort) : instances.begin();
  for (bool first = true; tes != instances.end(); ++tes, first = false) {
    auto& engines = tes->second.engines;
    auto row = first && tesPort && port && tes->first == *tesPort ? engines.upper_bound(*port) : engines.begin();
    for (; row != engines.end(); ++row)
      if (Visible(row->second)) return &row->second;
  }
  return nullptr;
}

int NextEngine(void* context, mgmt_index* index) {
  std::lock_guard<RankedLock> hold(gEngMtx);
  Engine* next = EngineAfter(Agent(context), index[0], index[0] ? index[1] : nullptr);
  if (!next) return 2;
  index[0] = &next->tesPort;
  index[1] = &next->port;
  return 0;
}

void* LocateEngine(void* context, mgmt_index* index, int mode) {
  if (mode == MGMT_TRAP) return nullptr;
  std::lock_guard<RankedLock> hold(gEngMtx);
  GXSnmpSubAgent* agent = Agent(context);
  if (!index[0] || !index[1]) {
    Engine* first = EngineAfter(agent, index[0], nullptr);
    return first && (!index[0] || first->tesPort == *index[0]) ? first : nullptr;
  }
  BasTes* tes = agent->FindTes(*index[0]);
  if (!tes) return nullptr;
  Engine* row = tes->FindEngineByPort(*index[1]);
  if (!row && (mode == MGMT_SET_CHECK || mode == MGMT_SET_COMMIT)) {
    // A SET of a port the instance does not have makes a hidden row, the
    // first step of adding an engine; their number is bounded.
    const uint32_t port = *index[1];
    if (port == 0 || port > 65535) return nullptr;
    if (tes->HiddenRows() >= kMaxHiddenRows) {
      TasLog(MSG_TAS_SNMP_ROWS_FULL, GX_SEV_WARNING, static_cast<unsigned long>(tes->port),
             static_cast<unsigned long>(kMaxHiddenRows));
      return nullptr;
    }
    Engine made;
    made.tesPort = tes->port;
    made.port = port;
    row = tes->AddEngine(made);
  }
  if (row && !Visible(*row) && (mode == MGMT_GET || mode == MGMT_GETNEXT)) return nullptr;
  return row;
}

Engine& Row(void* row) { return *static_cast<Engine*>(row); }

int TestEngType(void* row, mgmt_index*, const mgmt_value* v) {
  // Only a row being added takes a type, and only a kind of engine.
  if (Row(row).status != kEngReady) return MGMT_BAD_VALUE;
  return v->number == 0 || v->number == 1000 || v->number == 3000 ? MGMT_NO_ERROR : MGMT_BAD_VALUE;
}
int SetEngType(void* row, mgmt_index*, const mgmt_value* v) {
  if (Row(row).status != kEngReady) return 1;
  Row(row).type = static_cast<int32_t>(v->number);
  return 0;
}
int GetEngName(void* row, mgmt_index*, mgmt_value* v) {
  const char* name = Row(row).engine ? Row(row).engine->ExeName() : nullptr;
  v->text = name ? name : "";
  return 0;
}
int GetEngNewConsole(void* row, mgmt_index*, mgmt_value* v) {
  v->number = Row(row).engine ? Row(row).engine->GetNewConsole(true) : 0;
  return 0;
}
int SetEngNewConsole(void* row, mgmt_index*, const mgmt_value* v) {
  Row(row).counters.clear();
  if (Row(row).status == kEngEnabled && Row(row).engine)
    Row(row).engine->SetNewConsole(static_cast<uint32_t>(v->number), false);
  return 0;
}

// Whether a SET of basEngStatus to `value` is taken from the row's status:
// refused ones are answered badValue in the test, before the manager is
// told of a success.
bool StatusAccepted(const Engine& row, int64_t value) {
  switch (value) {
    case 1:
      return row.status == kEngDisabled || row.status == kEngHidden || (row.status == kEngReady && row.type >= 0);
    case 2:
      return row.status == kEngEnabled || row.status == kEngDisabled;
    case 5:
      return row.status == kEngHidden;
    case 6:
      // The instance never removes its main engine.
      return (row.status == kEngEnabled || row.status == kEngDisabled) && !(row.engine && row.engine->IsMain());
    default:
      return false;
  }
}

int TestEngStatus(void* row, mgmt_index*, const mgmt_value* v) {
  std::lock_guard<RankedLock> hold(gEngMtx);
  if (StatusAccepted(Row(row), v->number)) return MGMT_NO_ERROR;
  if (v->number == 5) TasLog(MSG_TAS_SNMP_ROW_EXISTS, GX_SEV_WARNING, static_cast<unsigned long>(Row(row).port));
  return MGMT_BAD_VALUE;
}

int SetEngStatus(void* row, mgmt_index*, const mgmt_value* v) {
  std::lock_guard<RankedLock> hold(gEngMtx);
  Engine& e = Row(row);
  if (!StatusAccepted(e, v->number)) return 1;
  e.counters.clear();  // a SET of the row: its counters are read afresh
  char text[64];
  switch (v->number) {
    case 1:
      if (e.status == kEngDisabled) {
        e.status = kEngEnabled;
        if (e.engine) e.engine->RunStatus(kRunEnable, text, sizeof text);
      } else if (e.status == kEngReady) {
        // The instance writes the engine's configuration and starts it; its
        // own registration then fills the row's engine.
        // The start runs aside: the polling thread serves on meanwhile.
        BasTes* tes = pSnmpSubAgent ? pSnmpSubAgent->FindTes(e.tesPort) : nullptr;
        if (tes && tes->instance)
          pSnmpSubAgent->RunAside([instance = tes->instance, port = e.port, type = static_cast<uint32_t>(e.type)] {
            uint16_t number = 0;
            instance->AddEngine(port, type, 0, nullptr, nullptr, &number);
          });
        e.status = kEngEnabled;
      }
      return 0;
    case 2:
      if (e.status == kEngEnabled) {
        e.status = kEngDisabled;
        if (e.engine) e.engine->RunStatus(kRunDisable, text, sizeof text);
      }
      return 0;
    case 5:
      e.status = kEngReady;
      return 0;
    case 6: {
      e.status = kEngHidden;
      // The stop runs aside; the row goes once the instance has removed
      // the engine.
      BasTes* tes = pSnmpSubAgent ? pSnmpSubAgent->FindTes(e.tesPort) : nullptr;
      if (tes && tes->instance && e.number >= 0 && e.number <= 0xFFFF)
        pSnmpSubAgent->RunAside([instance = tes->instance, tesPort = e.tesPort, number = e.number] {
          if (instance->RemoveEngine(static_cast<uint16_t>(number)) != GX_OK) return;
          std::lock_guard<RankedLock> hold(gEngMtx);
          if (BasTes* rows = pSnmpSubAgent ? pSnmpSubAgent->FindTes(tesPort) : nullptr) rows->DropEngine(number);
        });
      return 0;
    }
  }
  return 1;
}

// ---- the status trap's variables: located only for a trap

int NextNone(void*, mgmt_index*) { return 2; }

void* LocateTrap(void* context, mgmt_index* index, int mode) {
  if (mode != MGMT_TRAP) return nullptr;
  TrapEntry* entry = static_cast<TrapEngineList*>(context)->GetTrap();
  if (!entry) return nullptr;
  index[0] = &entry->tesPort;
  index[1] = &entry->engPort;
  return entry;
}

mgmt_group MakeTesGroup() {
  mgmt_group group{Oid({kBasArc, kTesTableArc, 1}), {}, LocateTes, NextTes, 1};
  group.objects.push_back(
      {.subid = 1, .type = MGMT_INTEGER, .access = MGMT_READ_ONLY, .get = GetField<BasTes, &BasTes::port>});
  for (const mgmt_object& o : TesValueObjects()) group.objects.push_back(o);
  return group;
}

mgmt_group MakeEngineGroup() {
  mgmt_group group{Oid({kBasArc, kEngineTableArc, 1}), {}, LocateEngine, NextEngine, 2};
  group.objects = {
      {.subid = 1, .type = MGMT_INTEGER, .access = MGMT_NOT_ACCESSIBLE, .get = GetField<Engine, &Engine::tesPort>},
      {.subid = 2, .type = MGMT_INTEGER, .access = MGMT_READ_ONLY, .get = GetField<Engine, &Engine::port>},
      {.subid = 3,
       .type = MGMT_INTEGER,
       .access = MGMT_READ_WRITE,
       .min = 0,
       .max = 3000,
       .get = GetField<Engine, &Engine::type>,
       .set = SetEngType,
       .test = TestEngType},
      {.subid = 4, .type = MGMT_INTEGER, .access = MGMT_READ_ONLY, .get = GetField<Engine, &Engine::number>},
      {.subid = 5, .type = MGMT_OCTETS, .access = MGMT_READ_ONLY, .min = 0, .max = 32, .get = GetEngName},
      {.subid = 6,
       .type = MGMT_INTEGER,
       .access = MGMT_READ_WRITE,
       .min = 0,
       .max = 1,
       .get = GetEngNewConsole,
       .set = SetEngNewConsole},
      {.subid = 7,
       .type = MGMT_INTEGER,
       .access = MGMT_READ_WRITE,
       .min = 1,
       .max = 6,
       .get = GetField<Engine, &Engine::status>,
       .set = SetEngStatus,
       .test = TestEngStatus},
  };
  for (const mgmt_object& o : EngineValueObjects()) group.objects.push_back(o);
  return group;
}

mgmt_group MakeTrapGroup() {
  return mgmt_group{
      Oid({kBasArc, kStatusTrapArc, 1}),
      {
          {.subid = 1, .type = MGMT_IPADDRESS, .access = MGMT_READ_ONLY, .get = GetField<TrapEntry, &TrapEntry::host>},
          {.subid = 2, .type = MGMT_INTEGER, .access = MGMT_READ_ONLY, .get = GetField<TrapEntry, &TrapEntry::tesPort>},
          {.subid = 3, .type = MGMT_INTEGER, .access = MGMT_READ_ONLY, .get = GetField<TrapEntry, &TrapEntry::engPort>},
          {.subid = 4,
           .type = MGMT_INTEGER,
           .access = MGMT_READ_ONLY,
           .min = 0,
           .max = 3,
           .get = GetField<TrapEntry, &TrapEntry::state>},
      },
      LocateTrap,
      NextNone,
      2};
}

}  // namespace

const mgmt_group& BasScalarGroup() {
  static const mgmt_group group{Oid({kBasArc}), ScalarObjects(std::make_index_sequence<std::size(kScalars)>())};
  return group;
}
const mgmt_group& TesGroup() {
  static const mgmt_group group = MakeTesGroup();
  return group;
}
const mgmt_group& EngineGroup() {
  static const mgmt_group group = MakeEngineGroup();
  return group;
}
const mgmt_group& StatusTrapGroup() {
  static const mgmt_group group = MakeTrapGroup();
  return group;
}
const mgmt_trap_def& StatusTrap() {
  static const mgmt_trap_def trap{Oid({kBasArc, kStatusTrapArc, 1}), 6, 0, &StatusTrapGroup(), {1, 2, 3, 4}};
  return trap;
}

}  // namespace gx::tas
