// Start-up of the kit: environments, tran_Init (the kit's id), tran_Ready
// (restart upcalls, the end of registration), and the application id.
#include "kit.h"

#include <sys/random.h>

#include <chrono>
#include <cstring>

#include "comm_service.h"
#include "recovery.h"
#include "resource_managers.h"
#include "storage.h"
#include "test_control.h"

namespace txkit {

Kit& TheKit() {
  // Never destroyed: threads that end after main returns still leave their
  // transactions through the kit.
  static Kit* kit = [] {
    Kit* k = new Kit;
    static const trace_component_t components[] = {
        {"xa", kTraceXa}, {"tran", kTraceTran}, {"thread", kTraceThread}, {"comm", kTraceComm}};
    trace_RegisterModuleWithNamesAndVersion("transaction kit", "tmxa", &k->traceMask, nullptr, components,
                                            sizeof components / sizeof components[0], "1");
    return k;
  }();
  return *kit;
}

void RequestAlarm(unsigned long usec) {
  Kit& k = TheKit();
  tran_alarmUpcall_t upcall = k.alarm.load(std::memory_order_acquire);
  if (!upcall) return;
  // The user keeps one alarm: a request for later than the one pending
  // would put that one off, so it is left out (tran_Alarm asks again).
  const int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                          std::chrono::steady_clock::now().time_since_epoch()).count();
  const int64_t due = now + static_cast<int64_t>(usec) * 1000;
  int64_t pending = k.alarmDue.load();
  do {
    if (pending != 0 && pending > now && pending <= due) return;
  } while (!k.alarmDue.compare_exchange_weak(pending, due));
  upcall(usec);
}

namespace {

void FillKitId(uint8_t* id) {
  size_t got = 0;
  while (got < 8) {
    ssize_t n = getrandom(id + got, 8 - got, 0);
    if (n > 0) got += static_cast<size_t>(n);
  }
}

}  // namespace
}  // namespace txkit

using namespace txkit;

extern "C" encina_status_t tran_StandardEnvironment(void) {
  if (encina_status_t s = TakeInjected("tran_StandardEnvironment")) return s;
  TheKit();
  return 0;
}

extern "C" encina_status_t tran_SpecialEnvironment(void*, void*, void*, void*, void*, void*, void*, void*, void*,
                                                   void*, tran_alarmUpcall_t alarm, void*, void*, void*) {
  if (encina_status_t s = TakeInjected("tran_SpecialEnvironment")) return s;
  TheKit().alarm.store(alarm, std::memory_order_release);
  return 0;
}

extern "C" encina_status_t tran_Init(int) {
  if (encina_status_t s = TakeInjected("tran_Init")) return s;
  Kit& k = TheKit();
  std::lock_guard lock(k.mutex);
  if (k.initialized.load()) return TRAN_ALREADY_INITIALIZED;
  // With restart files the kit keeps its id from the cold start and counts
  // its starts there; without, every start is a new kit.
  uint8_t keptId[8];
  uint32_t startCount = 0;
  if (RestartKitState(keptId, &startCount)) {
    ++startCount;
    if (encina_status_t rc = RestartWriteStartCount(startCount)) return rc;
    std::memcpy(k.applId, keptId, 8);
  } else {
    FillKitId(k.applId);
    startCount = 1;
  }
  for (int i = 0; i < 4; ++i) k.applId[8 + i] = static_cast<uint8_t>(startCount >> (24 - 8 * i));
  k.applIdValue = NewValue(k.applId, kApplIdBytes, nullptr, true);
  k.initialized.store(true, std::memory_order_release);
  TXKIT_TRACE(kTraceTran, "tran_Init: kit id %02x%02x%02x%02x%02x%02x%02x%02x, start %u", k.applId[0], k.applId[1],
              k.applId[2], k.applId[3], k.applId[4], k.applId[5], k.applId[6], k.applId[7], startCount);
  return 0;
}

extern "C" encina_status_t tran_CallDuringRestart(tran_restartUpcall_t upcall, void* arg) {
  if (encina_status_t s = TakeInjected("tran_CallDuringRestart")) return s;
  if (!upcall) return TRAN_BAD_ARGUMENT;
  Kit& k = TheKit();
  std::lock_guard lock(k.mutex);
  if (k.ready.load()) return TRAN_TOO_LATE;
  k.restartUpcalls.emplace_back(upcall, arg);
  return 0;
}

extern "C" encina_status_t tran_Ready(void) {
  if (encina_status_t s = TakeInjected("tran_Ready")) return s;
  Kit& k = TheKit();
  std::vector<std::pair<tran_restartUpcall_t, void*>> upcalls;
  {
    std::lock_guard lock(k.mutex);
    if (!k.initialized.load()) return TRAN_NOT_INITIALIZED;
    if (k.ready.load()) return TRAN_ALREADY_READY;
    upcalls.swap(k.restartUpcalls);
  }
  CloseRegistration();
  // Branches of earlier starts: those a replayed decision names commit,
  // the others of this kit roll back.
  RecoverBranches();
  for (auto& [upcall, arg] : upcalls) upcall(arg);
  k.ready.store(true, std::memory_order_release);
  CommReady();
  TXKIT_TRACE(kTraceTran, "tran_Ready: %u resource managers", RmCount());
  return 0;
}

extern "C" encina_status_t tran_ApplIsRecoverable(int* recoverable) {
  if (encina_status_t s = TakeInjected("tran_ApplIsRecoverable")) return s;
  if (!recoverable) return TRAN_BAD_ARGUMENT;
  *recoverable = 1;
  return 0;
}

extern "C" encina_status_t tran_ApplIdLocal(tran_applId_t* out) {
  if (encina_status_t s = TakeInjected("tran_ApplIdLocal")) return s;
  if (!out) return TRAN_BAD_ARGUMENT;
  Kit& k = TheKit();
  if (!k.initialized.load(std::memory_order_acquire)) return TRAN_NOT_INITIALIZED;
  *out = reinterpret_cast<tran_applId_t>(k.applIdValue);
  return 0;
}
