// com.tavoware.appevent2 and com.tavoware.appevent from Java over the real
// modules, this process the main engine (engine 0, "ID" 0) with the event
// tests' recording new-request service: in each generation an event is
// created, registered, triggered with values (its request seen here),
// disabled, enumerated and deleted; unknown names give the service's code or
// a null object; each module's holder keeps what Java gives it.
#include <gtest/gtest.h>

#include <string>

#include "appevent_module.h"
#include "counting_object.h"
#include "java_calls.h"
#include "manager_test_support.h"

namespace {

using namespace aetest;

// JNI descriptors must match the Java declarations exactly. This one takes a name and returns an
// event object, and serves both createEvent and getEvent.
constexpr char kName[] = "(Ljava/lang/String;)Lcom/tavoware/appevent2/AppEventObj;";
constexpr char kTrigger[] = "(Ljava/lang/String;Lcom/tavoware/types/COM;I)I";
constexpr char kByName[] = "(Ljava/lang/String;)I";

// Builds a value list from string pairs and integer pairs. Adopt takes over the reference that
// GXCreateValList returns, so the list is released with the last GXPtr.
GXPtr<IGXValList> List(std::initializer_list<std::pair<const char*, const char*>> texts,
                       std::initializer_list<std::pair<const char*, int>> numbers = {}) {
  auto list = GXPtr<IGXValList>::Adopt(GXCreateValList());
  for (const auto& [n, v] : texts) GXSetValListString(list.get(), n, v);
  for (const auto& [n, v] : numbers) GXSetValListInt(list.get(), n, v);
  return list;
}

// Runs Java and the event world side by side in one process, so a test can call a native and then
// check the stored values and recorded requests directly.
class EventsFromJava : public ::testing::Test, protected GXJavaCalls {
 protected:
  void SetUp() override {
    StartJava();
    world.Start();
  }
  void TearDown() override {
    EndJava();
    // Only the first-generation test sets `first`. Uninit takes the world's context, which is
    // still there because the fixture's members outlive TearDown.
    if (first) first->Uninit(world.context.get());
    first.reset();
  }
  HObject* JavaList(IGXValList* list) { return Keep(GXJavaConstructorCOM("com/tavoware/util/ValList", list)); }
  // How many objects the Java enumeration holds (-1 for none).
  long Count(HObject* enumeration) {
    // The separate -1 keeps a missing enumeration apart from an empty one, which the check for 0
    // after a deletion depends on.
    if (!enumeration) return -1;
    auto e = GXPtr<IGXEnumObject>::Adopt(static_cast<IGXEnumObject*>(
        GXJavaGetInterface(GXJvmHandle<Hcom_tavoware_types_COM>(enumeration), IID_IGXEnumObject)));
    return e ? static_cast<long>(e->EnumCount()) : -1;
  }
  // Gives the newest request as its name, a space and its input, or "(none)" before the first, so
  // a failed comparison shows readable text.
  std::string LastInput() {
    auto calls = world.requests->Calls();
    return calls.empty() ? "(none)" : calls.back().name + " " + calls.back().input;
  }

  EventsWorld world{"Workers = 1\n"};
  GXPtr<GXAppEventModule> first;
};

// Takes one event through its whole life. The steps build on each other: the later checks need the
// registration, and the request count at the end covers all triggers before it.
TEST_F(EventsFromJava, TheSecondGeneration) {
  HObject* manager = Keep(GXJavaConstructorCOM("com/tavoware/appevent2/AppEventMgr",
                                               static_cast<IGXAppEventMgr*>(world.manager.get())));
  HObject* event = Obj(manager, "createEventnative", kName, S("nightly"));
  ASSERT_TRUE(Is(event, "com/tavoware/appevent2/AppEventObj"));
  EXPECT_EQ(Str(Obj(event, "getNamenative", "()Ljava/lang/String;")), "nightly");
  EXPECT_TRUE(Is(Obj(event, "getAttributesnative", "()Lcom/tavoware/util/ValList;"), "com/tavoware/util/ValList"));
  const char* kSetList = "(Lcom/tavoware/types/COM;)I";
  EXPECT_EQ(Int(event, "setAttributesnative", kSetList, JavaList(List({}, {{"Enable", 1}, {"ActionMode", 1}}).get())), 0);
  // The part after the question mark becomes input of the request: "from=java" appears again in
  // the input checked after the first trigger.
  const std::string request = std::string("GUIDGX-") + kPingId + "?from=java";
  EXPECT_EQ(Int(event, "addActionnative", kSetList, JavaList(List({{"NewReq", request.c_str()}}).get())), 0);
  EXPECT_EQ(Count(Obj(event, "enumActionsnative", "()Lcom/tavoware/util/ValList_EnumObject;")), 1);
  // The event object itself is the argument. The descriptor for setting a list fits here too,
  // because both natives take a COM object and return an int.
  ASSERT_EQ(Int(manager, "registerEventnative", kSetList, event), 0) << world.LogText();
  // An integer is shown with a leading "#", so "#1" is the number 1 for the single action added
  // above.
  EXPECT_EQ(world.Stored("nightly", "ActionCount"), "#1");

  // Triggered with values: the request's input holds them and the action's own.
  HObject* values = JavaList(List({{"who", "java"}}).get());
  EXPECT_EQ(Int(manager, "triggerEventnative", kTrigger, S("nightly"), values, 1), 0);
  EXPECT_EQ(LastInput(), "Ping from=java who=java");
  // 0x100 is 256, whose low 8 bits are 0, so the engine gets a flag of 0 although the Java int is
  // not zero.
  EXPECT_EQ(Int(manager, "triggerEventnative", kTrigger, S("nightly"), values, 0x100), 0) << "asynchronous: byte 0";
  // An asynchronous trigger may return before its request is recorded, so the test waits for the
  // second call before it goes on.
  ASSERT_TRUE(world.requests->AwaitCalls(2));

  EXPECT_EQ(Int(manager, "disableEventnative", kByName, S("nightly")), 0);
  // The codes are cast to jint because the native returns them to Java as a signed int.
  EXPECT_EQ(Int(manager, "triggerEventnative", kTrigger, S("nightly"), values, 1), static_cast<jint>(GXE_AE2_DISABLED));
  EXPECT_EQ(world.Stored("nightly", "Enable"), "#0");
  // Disabling does not remove the event: it is still enumerated and can still be fetched by name.
  EXPECT_EQ(Count(Obj(manager, "enumEventsnative", "()Lcom/tavoware/appevent2/AppEventObj_EnumObject;")), 1);
  HObject* kept = Obj(manager, "getEventnative", kName, S("nightly"));
  ASSERT_TRUE(Is(kept, "com/tavoware/appevent2/AppEventObj"));
  EXPECT_EQ(Str(Obj(kept, "getNamenative", "()Ljava/lang/String;")), "nightly");

  // Unknown names: the manager's code, or no object.
  EXPECT_EQ(Obj(manager, "getEventnative", kName, S("nothing")), nullptr);
  EXPECT_EQ(Int(manager, "triggerEventnative", kTrigger, S("nothing"), nullptr, 1), static_cast<jint>(GXE_AE2_UNKNOWN));
  EXPECT_EQ(Int(manager, "enableEventnative", kByName, S("nothing")), static_cast<jint>(GXE_AE2_UNKNOWN));

  EXPECT_EQ(Int(manager, "deleteEventnative", kByName, S("nightly")), 0);
  EXPECT_EQ(Obj(manager, "getEventnative", kName, S("nightly")), nullptr);
  // Deletion also reaches the stored data, where "-" stands for a value that is not there.
  EXPECT_EQ(world.Stored("nightly", "Enable"), "-");
  EXPECT_EQ(Count(Obj(manager, "enumEventsnative", "()Lcom/tavoware/appevent2/AppEventObj_EnumObject;")), 0);
  // One synchronous and one asynchronous trigger make two requests; the triggers refused as
  // disabled or unknown added none.
  EXPECT_EQ(world.requests->Calls().size(), 2u);

  HObject* module = Keep(GXJavaConstructorCOM("com/tavoware/appevent2/AppEvent2Module",
                                              static_cast<IGXModuleAppEvent2*>(world.module.get())));
  EXPECT_TRUE(Is(Obj(module, "createAppEventMgrnative", "()Lcom/tavoware/types/COM;"), "com/tavoware/types/COM"));
  ServiceStandIn log;
  CheckHolderNatives("com/tavoware/appevent2/AppEvent2Module", static_cast<IGXModuleAppEvent2*>(world.module.get()),
                     log.Identity());
}

// Here events have no object of their own: a name and a value list register one in a single call,
// and a query returns a list.
TEST_F(EventsFromJava, TheFirstGeneration) {
  first = GXPtr<GXAppEventModule>::Adopt(new GXAppEventModule());
  // The module gets the world's clock before Init, and its service is fetched only after Init has
  // succeeded.
  first->SetClock(world.clock);
  ASSERT_EQ(first->Init(world.context.get()), GX_OK);
  GXPtr<gx::ae1::GXAppEvent> service = first->Service();
  ASSERT_TRUE(service);
  HObject* events = Keep(GXJavaConstructorCOM("com/tavoware/appevent/AppEvent", static_cast<IGXAppEvent*>(service.get())));
  const char* kRegister = "(Ljava/lang/String;Lcom/tavoware/types/COM;)I";
  const char* kSet = "(Ljava/lang/String;ILcom/tavoware/types/COM;)I";
  const char* kQuery = "(Ljava/lang/String;)Lcom/tavoware/util/ValList;";
  const std::string request = std::string("GUIDGX-") + kPingId + "?gen=1";
  ASSERT_EQ(Int(events, "registerEventnative", kRegister, S("one"), JavaList(List({{"NewReq", request.c_str()}}, {{"Enable", 1}}).get())),
            0)
      << world.LogText();

  // Set with values: the request runs (its input the pairs of its text).
  HObject* values = JavaList(List({{"who", "java"}}).get());
  EXPECT_EQ(Int(events, "setEventnative", kSet, S("one"), 0, values), 0);
  // Unlike in the second generation, the values passed with the call do not show up in the input:
  // there is no "who=java" after "gen=1".
  EXPECT_EQ(LastInput(), "Ping gen=1");

  EXPECT_EQ(Int(events, "disableEventnative", kByName, S("one")), 0);
  EXPECT_EQ(Int(events, "setEventnative", kSet, S("one"), 0, values), static_cast<jint>(GXE_AE1_DISABLED));
  EXPECT_EQ(Count(Obj(events, "enumEventsnative", "()Lcom/tavoware/util/ValList_EnumObject;")), 1);
  HObject* kept = Obj(events, "queryEventnative", kQuery, S("one"));
  ASSERT_TRUE(Is(kept, "com/tavoware/util/ValList"));
  // Takes the native list back out of the Java object, to check that the request text was kept as
  // registered, with its prefix and its "?gen=1".
  auto list = GXPtr<IGXValList>::Adopt(
      static_cast<IGXValList*>(GXJavaGetInterface(GXJvmHandle<Hcom_tavoware_types_COM>(kept), IID_IGXValList)));
  const char* text = nullptr;
  ASSERT_TRUE(list && GXGetValListString(list.get(), "NewReq", &text) == GX_OK && text);
  EXPECT_EQ(std::string(text), request);

  EXPECT_EQ(Obj(events, "queryEventnative", kQuery, S("nothing")), nullptr);
  EXPECT_EQ(Int(events, "setEventnative", kSet, S("nothing"), 0, nullptr), static_cast<jint>(GXE_AE1_UNKNOWN));
  EXPECT_EQ(Int(events, "deleteEventnative", kByName, S("one")), 0);
  EXPECT_EQ(Obj(events, "queryEventnative", kQuery, S("one")), nullptr);
  // A second deletion finds nothing and gives the unknown code, not success.
  EXPECT_EQ(Int(events, "deleteEventnative", kByName, S("one")), static_cast<jint>(GXE_AE1_UNKNOWN));
  // Only the first set ran a request; those on the disabled and the unknown event left the count
  // at 1.
  EXPECT_EQ(world.requests->Calls().size(), 1u);

  HObject* module =
      Keep(GXJavaConstructorCOM("com/tavoware/appevent/AppEventModule", static_cast<IGXModuleAppEvent*>(first.get())));
  EXPECT_TRUE(Is(Obj(module, "createAppEventnative", "()Lcom/tavoware/types/COM;"), "com/tavoware/types/COM"));
  ServiceStandIn log;
  CheckHolderNatives("com/tavoware/appevent/AppEventModule", static_cast<IGXModuleAppEvent*>(first.get()), log.Identity());
}

}  // namespace
