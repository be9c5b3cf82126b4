// Fixtures shared by the result cache's tests: value lists built in one
// line, an AppLogic's output carrying a policy, and a cache on a clock the
// test drives, with a capturing event log.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "cluster_flush.h"
#include "gx/clock.h"
#include "gx/eventlog.h"
#include "gx/iids.h"
#include "gx/ptr.h"
#include "gx/reposit.h"
#include "gx/value.h"
#include "gx_reposit.h"

namespace repotest {

inline constexpr GUID kAppLogic = GX_GUID(0x11111111, 0x2222, 0x3333, 0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x01);
inline constexpr GUID kOtherAppLogic =
    GX_GUID(0x11111111, 0x2222, 0x3333, 0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x02);

inline GXPtr<IGXValList> NewList() { return GXPtr<IGXValList>::Adopt(GXCreateValList()); }

// One value of a list: a text or a signed 32-bit number.
using Field = std::pair<const char*, std::variant<const char*, int32_t>>;

inline GXPtr<IGXValList> List(std::initializer_list<Field> fields) {
  GXPtr<IGXValList> list = NewList();
  for (const Field& f : fields) {
    if (const char* const* text = std::get_if<const char*>(&f.second))
      GXSetValListString(list.get(), f.first, *text);
    else
      GXSetValListInt(list.get(), f.first, std::get<int32_t>(f.second));
  }
  return list;
}

inline void SetTyped(IGXValList* list, const char* name, uint16_t type, GXVALUE value) {
  ASSERT_EQ(GXSetValList(list, name, type, value), GX_OK);
}

inline void SetBool(IGXValList* list, const char* name, int16_t value) {
  GXVALUE v{};
  v.boolVal = value;
  SetTyped(list, name, GXVT_BOOL, v);
}

// An AppLogic's output list with a complete policy and a marker of the run
// that produced it, so a hit shows which result came back.
inline GXPtr<IGXValList> Output(const char* criteria, uint32_t timeoutWord, uint32_t sizeLimit,
                                const char* run = "run") {
  GXPtr<IGXValList> out = NewList();
  GXSetValListString(out.get(), GX_REPOSIT_PERSIST, criteria);
  GXSetValListInt(out.get(), GX_REPOSIT_PERSIST_TIMEOUT, static_cast<int32_t>(timeoutWord));
  GXSetValListInt(out.get(), GX_REPOSIT_PERSIST_CACHESIZE, static_cast<int32_t>(sizeLimit));
  GXSetValListString(out.get(), "run", run);
  return out;
}

inline std::string RunOf(IGXObject* output) {
  GXPtr<IGXValList> list;
  if (!output || output->QueryInterface(IID_IGXValList, list.put_void()) != GX_OK) return "";
  const char* run = nullptr;
  return GXGetValListString(list.get(), "run", &run) == GX_OK ? run : "";
}

// Records what the cache would pass on to other servers.
struct RecordingSender final : GXRepositFlushSender {
  struct Call {
    unsigned long command;
    GUID classId;
    bool withInputs;
  };
  HRESULT Send(unsigned long command, const GUID& classId, IGXValList* inputs) override {
    calls.push_back({command, classId, inputs != nullptr});
    return GX_OK;
  }
  std::vector<Call> calls;
};

// A cache on a manual clock with a capturing log, and short forms of its calls.
class CacheFixture : public ::testing::Test {
 protected:
  CacheFixture()
      : clock(std::make_shared<GXManualClock>()),
        log(GXPtr<GXEventLogCapture>::Adopt(new GXEventLogCapture())),
        cache(GXPtr<GXReposit>::Adopt(new GXReposit(nullptr, clock))),
        sender(std::make_shared<RecordingSender>()) {
    cache->SetEventLog(log.get());
    cache->SetFlushSender(sender);
  }

  // Add through the interface; the flag it reports.
  bool Store(IGXValList* inputs, IGXValList* output, const GUID& id = kAppLogic) {
    char added = 9;
    EXPECT_EQ(cache->Add(&id, inputs, output, &added), GX_OK);
    return added == 1;
  }
  // The run marker of the hit, or "" for a miss.
  std::string Lookup(IGXValList* inputs, const GUID& id = kAppLogic) {
    GXPtr<IGXObject> out;
    char hit = 9;
    EXPECT_EQ(cache->Get(&id, inputs, out.put(), &hit), GX_OK);
    EXPECT_EQ(hit != 0, static_cast<bool>(out));
    return hit ? RunOf(out.get()) : "";
  }
  void Advance(int seconds) { clock->Advance(std::chrono::seconds(seconds)); }
  uint32_t Count(const GUID& id = kAppLogic) {
    GXPtr<GXRepositEl> entry = cache->FindEntry(id);
    return entry ? entry->Count() : 0;
  }

  std::shared_ptr<GXManualClock> clock;
  GXPtr<GXEventLogCapture> log;
  GXPtr<GXReposit> cache;
  std::shared_ptr<RecordingSender> sender;
};

}  // namespace repotest
