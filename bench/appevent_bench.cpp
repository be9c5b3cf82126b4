// Application events: the next firing time of a specification beside the
// least any answer in local time costs (one localtime_r and one mktime), and
// an event with three actions marshalled and read back beside its four value
// lists marshalled and read back directly. Local time is Europe/Berlin, a
// zone with summer time. Prints each pair's ratio at the end;
// `appevent_bench <side> <count>` runs one side alone for callgrind.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "ae_time.h"
#include "app_event_obj.h"
#include "gx/iids.h"
#include "gx/ptr.h"
#include "rate_reporter.h"

namespace {

const char* const kSpecs[] = {
    "*:*:* */*/*",      "0:0:0 */1/*",      "*:0,30:0 1-5/*/*",  "12:00:00 0/15/*",
    "2:30:0 */*/*",     "0:0:0 */29/2",     "10:*:* */*/*",      "0,12:0:0 */*/6,8",
    "3:15:0 1/13/*",    "8-17:0:0 1-5/*/*", "23:59:59 */31/*",   "0:0:0 0/*/3,10",
};
constexpr size_t kSpecCount = sizeof kSpecs / sizeof kSpecs[0];

// The instants asked at: steps of a little over two hours from 2024 on, so
// that the changes of summer time come up among them.
constexpr time_t kStart = 1'704'067'200;  // 2024-01-01 00:00:00 UTC
constexpr time_t kStep = 7919;
constexpr time_t kSpan = 3 * 365 * 86400;

struct NextTimes {
  std::vector<GXAETime> times = std::vector<GXAETime>(kSpecCount);
  time_t now = kStart;
  size_t i = 0;
  bool valid = true;
  NextTimes() {
    for (size_t k = 0; k < kSpecCount; ++k) valid = valid && times[k].ValidateTime(kSpecs[k]) == GX_OK;
  }
  time_t Next() {
    const time_t t = times[i].CalcNextTimeout(now);
    if (++i == kSpecCount) i = 0;
    now = kStart + (now - kStart + kStep) % kSpan;
    return t;
  }
};

// The floor: the same instants broken down and one answer made in local time.
struct LocalTimes {
  time_t now = kStart;
  time_t Next() {
    struct tm tm;
    localtime_r(&now, &tm);
    tm.tm_hour += 1;  // an answer a little later, as a next time is
    now = kStart + (now - kStart + kStep) % kSpan;
    return mktime(&tm);
  }
};

void BM_CalcNextTimeout(benchmark::State& state) {
  NextTimes next;
  if (!next.valid) state.SkipWithError("a specification is refused");
  for (auto _ : state) benchmark::DoNotOptimize(next.Next());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CalcNextTimeout);

void BM_LocaltimeAndMktime(benchmark::State& state) {
  LocalTimes local;
  for (auto _ : state) benchmark::DoNotOptimize(local.Next());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LocaltimeAndMktime);

GXPtr<IGXValList> Texts(std::initializer_list<std::pair<const char*, const char*>> texts) {
  GXPtr<IGXValList> list = GXPtr<IGXValList>::Adopt(GXCreateValList());
  for (const auto& [name, text] : texts) GXSetValListString(list.get(), name, text);
  return list;
}

// A registered event as the manager keeps it: three attributes, three actions.
struct Event {
  GXPtr<GXAppEventObj> event = GXPtr<GXAppEventObj>::Adopt(GXAppEventObj::Create("nightly-report"));
  std::vector<GXPtr<IGXValList>> lists;  // the attributes, then the actions
  Event() {
    GXPtr<IGXValList> attributes;
    event->GetAttributes(attributes.put());
    GXSetValListInt(attributes.get(), "Enable", 1);
    GXSetValListInt(attributes.get(), "ActionMode", 1);
    GXSetValListString(attributes.get(), "Time", "2:30:0 1-5/*/*");
    lists.push_back(attributes);
    lists.push_back(Texts({{"NewReq", "GUIDGX-{191261DC-1D86-1413-8ED7-0800208055C0}?report=daily&format=html"}}));
    lists.push_back(Texts({{"ServletReq", "shop/cart?clean=1"}}));
    lists.push_back(Texts({{"MailFile", "report.txt"}, {"SenderAddr", "reports@example.com"},
                           {"MailHost", "mail.example.com"}, {"MailTo", "ops@example.com,boss@example.com"}}));
    for (size_t i = 1; i < lists.size(); ++i) event->AddAction(lists[i].get());
  }
};

// The event marshalled as it is sent to another engine and read back as
// the receiving engine reads it.
struct EventRoundTrip {
  Event e;
  std::vector<uint8_t> bytes;
  bool Run() {
    unsigned long size = 0;
    if (e.event->MarshalSize(&size) != GX_OK) return false;
    bytes.resize(size);
    if (e.event->Marshal(bytes.data(), size) != GX_OK) return false;
    GXAppEventObj* back = nullptr;
    if (GXAppEventObj::UnmarshalFrom(bytes.data(), size, &back) != GX_OK) return false;
    back->Release();
    return true;
  }
};

// The same four value lists, each marshalled and read back into a new list.
struct ListsRoundTrip {
  Event e;
  std::vector<GXPtr<IGXMarshal>> marshals;
  std::vector<uint8_t> bytes;
  std::vector<unsigned long> sizes = std::vector<unsigned long>(4);
  ListsRoundTrip() {
    for (auto& l : e.lists) marshals.push_back(l.as<IGXMarshal>(IID_IGXMarshal));
  }
  bool Run() {
    unsigned long total = 0;
    for (size_t i = 0; i < marshals.size(); ++i) {
      if (marshals[i]->MarshalSize(&sizes[i]) != GX_OK) return false;
      total += sizes[i];
    }
    bytes.resize(total);
    unsigned long at = 0;
    for (size_t i = 0; i < marshals.size(); ++i) {
      if (marshals[i]->Marshal(bytes.data() + at, sizes[i]) != GX_OK) return false;
      at += sizes[i];
    }
    at = 0;
    bool ok = true;
    for (size_t i = 0; i < marshals.size(); ++i) {
      IGXValList* list = GXCreateValList();
      IGXMarshal* m = nullptr;
      list->QueryInterface(IID_IGXMarshal, reinterpret_cast<void**>(&m));
      ok = m->Unmarshal(bytes.data() + at, sizes[i]) == GX_OK && ok;
      m->Release();
      list->Release();
      at += sizes[i];
    }
    return ok;
  }
};

template <class RoundTrip>
void RunRoundTrips(benchmark::State& state) {
  RoundTrip trip;
  for (auto _ : state)
    if (!trip.Run()) state.SkipWithError("a round trip failed");
  state.SetItemsProcessed(state.iterations());
  state.counters["bytes"] = static_cast<double>(trip.bytes.size());
}
void BM_EventMarshalRoundTrip(benchmark::State& state) { RunRoundTrips<EventRoundTrip>(state); }
BENCHMARK(BM_EventMarshalRoundTrip);
void BM_ListsMarshalRoundTrip(benchmark::State& state) { RunRoundTrips<ListsRoundTrip>(state); }
BENCHMARK(BM_ListsMarshalRoundTrip);

// `appevent_bench <side> <count>` runs one side `count` times and nothing
// else, for instruction counts under callgrind (subtract a run of count 0).
int CountOneSide(const std::string& side, long count) {
  long failed = 0;
  if (side == "next") {
    NextTimes next;
    for (long k = 0; k < count; ++k) benchmark::DoNotOptimize(next.Next());
  } else if (side == "libc") {
    LocalTimes local;
    for (long k = 0; k < count; ++k) benchmark::DoNotOptimize(local.Next());
  } else if (side == "event") {
    EventRoundTrip trip;
    for (long k = 0; k < count; ++k) failed += !trip.Run();
  } else if (side == "lists") {
    ListsRoundTrip trip;
    for (long k = 0; k < count; ++k) failed += !trip.Run();
  } else {
    std::fprintf(stderr, "appevent_bench: the sides are next, libc, event and lists\n");
    return 2;
  }
  return failed ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  setenv("TZ", "Europe/Berlin", 1);
  tzset();
  if (argc == 3 && argv[1][0] != '-') return CountOneSide(argv[1], std::atol(argv[2]));
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RateReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto rate = [&](const std::string& name) {  // with repetitions, their median
    auto it = reporter.rates.find(name);
    if (it == reporter.rates.end()) it = reporter.rates.find(name + "_median");
    return it == reporter.rates.end() ? 0.0 : it->second;
  };
  auto ratio = [&](const char* a, const char* b) {
    const double x = rate(a), y = rate(b);
    return x > 0 && y > 0 ? x / y : 0.0;
  };
  const double next = ratio("BM_LocaltimeAndMktime", "BM_CalcNextTimeout");
  std::printf("\nCalcNextTimeout costs %.2fx one localtime_r and one mktime (target: at most 4x)\n", next);
  const double marshal = ratio("BM_EventMarshalRoundTrip", "BM_ListsMarshalRoundTrip");
  std::printf("event marshal round trip: %.2fx the rate of its four value lists alone (target: at least 0.8x)\n",
              marshal);
  benchmark::Shutdown();
  return 0;
}
