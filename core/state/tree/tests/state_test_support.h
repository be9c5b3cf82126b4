// Fixtures of the state and session tests: the synchroniser started LOCAL on
// a clock the test drives (the synchroniser's own fixture), the state tree
// module on the same context, and an application event manager that
// records each trigger.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "dsync_test_support.h"
#include "gx/appevents.h"
#include "gx/state.h"
#include "state_module.h"

namespace statetest {

using namespace dsynctest;

// Records TriggerEvent: the event's name and the values it was given.
class RecordingEvents final : public IGXAppEventMgr {
 public:
  struct Trigger {
    std::string name;
    std::vector<std::string> keys;  // the value names, in order
    GXPtr<IGXValList> values;
  };
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXAppEventMgr, this}});
  }
  GX_REFCOUNTED_IMPL(m_ref)
  HRESULT CreateEvent(const char*, IGXAppEventObj**) override { return GXE_NOTAVAILABLE; }
  HRESULT RegisterEvent(IGXAppEventObj*) override { return GXE_NOTAVAILABLE; }
  HRESULT GetEvent(const char*, IGXAppEventObj**) override { return GXE_NOTAVAILABLE; }
  HRESULT TriggerEvent(const char* name, IGXValList* values, char) override {
    Trigger t{name ? name : "", {}, GXPtr<IGXValList>::Share(values)};
    char key[256];
    if (values) values->ResetPosition();
    while (values && values->GetNextKey(key, sizeof key) == GX_OK) t.keys.push_back(key);
    std::lock_guard<std::mutex> hold(m_mutex);
    m_triggers.push_back(std::move(t));
    return GX_OK;
  }
  HRESULT EnableEvent(const char*) override { return GXE_NOTAVAILABLE; }
  HRESULT DisableEvent(const char*) override { return GXE_NOTAVAILABLE; }
  HRESULT DeleteEvent(const char*) override { return GXE_NOTAVAILABLE; }
  HRESULT EnumEvents(IGXEnumObject**) override { return GXE_NOTAVAILABLE; }
  std::vector<Trigger> Triggers() {
    std::lock_guard<std::mutex> hold(m_mutex);
    return m_triggers;
  }

 private:
  GXBasic m_ref;
  std::mutex m_mutex;
  std::vector<Trigger> m_triggers;
};

inline bool Holds(const std::vector<std::string>& keys, const char* key) {
  for (const std::string& k : keys)
    if (k == key) return true;
  return false;
}

inline std::string NameOf(IGXState2* state) {
  char name[128] = {};
  state->GetStateName(name, sizeof name);
  return name;
}

struct StateFixture : DSyncFixture {
  StateFixture() {
    events = GXPtr<RecordingEvents>::Adopt(new RecordingEvents());
    context->SetObject(GX_APPEVENTMGR_NAME, 0, 0, 0, events.get(), 0, 0, 0);
    state = GXPtr<GXStateModule2>::Adopt(new GXStateModule2());
    state->Init(context.get());
  }
  ~StateFixture() override {
    state->Uninit(nullptr);
    context->RemoveObject(GX_MODULESTATE2_NAME);
    context->RemoveObject(GX_APPEVENTMGR_NAME);
  }
  GXPtr<IGXState2> Tree(const char* name, unsigned long flags = 0) {
    IGXState2* out = nullptr;
    EXPECT_EQ(state->GetStateTree(name, flags, &out), GX_OK) << name;
    return GXPtr<IGXState2>::Adopt(out);
  }
  GXPtr<RecordingEvents> events;
  GXPtr<GXStateModule2> state;
};

}  // namespace statetest
