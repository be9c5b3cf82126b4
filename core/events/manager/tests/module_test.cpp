// The module: its names in the context, interfaces and codes, its C
// creator, and a manager on an engine that is not the main one.
#include <dlfcn.h>

#include <string>

#include "manager_test_support.h"

namespace aetest {
namespace {

TEST(AppEventModule, RegistersTheManagerAndAnswersItsInterfaces) {
  EventsWorld world;
  world.Start();
  GXPtr<IGXAppEventMgr> found;
  ASSERT_EQ(GXContextGetAppEventMgr(world.context.get(), found.put()), GX_OK);
  // Pointer equality, not just success: the context must hand out the very manager the world
  // holds, not a wrapper or a second instance.
  EXPECT_EQ(found.get(), static_cast<IGXAppEventMgr*>(world.manager.get()));
  EXPECT_TRUE(world.manager->IsMain());
  EXPECT_EQ(world.manager->MailPath(), world.mailDir);
  GXPtr<IGXModuleAppEvent2> module;
  EXPECT_EQ(GXContextGetObject(world.context.get(), GX_MODULEAPPEVENT2_NAME, IID_IGXModuleAppEvent2, module.put_void()),
            GX_OK);

  GXPtr<IUnknown> any;
  // A null out pointer and an interface the manager does not answer give different codes, so
  // callers can tell them apart.
  EXPECT_EQ(found->QueryInterface(IID_IGXAppEventMgr, nullptr), 0x80240014u);
  EXPECT_EQ(found->QueryInterface(IID_IGXModuleMailbox, any.put_void()), 0x8024000Eu);
  GXPtr<IGXEventMgr> events;
  // This query hands out a different object, the engine's event manager, so the result is not
  // another view of the manager itself.
  ASSERT_EQ(found->QueryInterface(IID_IGXEventMgr, events.put_void()), GX_OK);
  EXPECT_EQ(events.get(), world.events.get());
  EXPECT_EQ(world.module->QueryInterface(IID_IGXEventMgrClient, any.put_void()), GX_OK);
  EXPECT_EQ(world.module->CreateAppEventMgr(nullptr), GXE_POINTER);

  GXPtr<IGXAppEventObj> event;
  ASSERT_EQ(found->CreateEvent("fresh", event.put()), GX_OK);
  char name[16];
  event->GetName(name, sizeof name);
  EXPECT_STREQ(name, "fresh");
  GXPtr<IGXEnumObject> none;
  ASSERT_EQ(found->EnumEvents(none.put()), GX_OK);
  EXPECT_EQ(none->EnumCount(), 0u) << "a made event is not registered";
  EXPECT_EQ(found->EnumEvents(nullptr), GXE_POINTER);
}

TEST(AppEventModule, AnEngineThatIsNotTheMainOneKeepsNoEvents) {
  EventsWorld world;
  // This engine's "ID" says it is not the main engine. Its calls go to the
  // main engine, which it cannot reach here (no connection manager).
  GXGDSCurrentEngineSetLong(nullptr, nullptr, "ID", 3000);
  // The ID is set before Start, so the manager comes up with it already in place.
  world.Start();
  EXPECT_FALSE(world.manager->IsMain());
  GXPtr<IGXAppEventObj> event;
  EXPECT_EQ(world.manager->CreateEvent("here", event.put()), GX_OK) << "made locally";
  const HRESULT unreachable = 0x8067001E;
  EXPECT_EQ(world.manager->RegisterEvent(MakeEvent({"e", 1, -1, "", {Req(kPingId)}}).get()), unreachable);
  // TriggerEvent checks for the main engine before it looks up the name, so the unregistered "e"
  // gives the connection failure and not GXE_AE2_UNKNOWN.
  EXPECT_EQ(world.manager->TriggerEvent("e", nullptr, 1), unreachable);
  EXPECT_EQ(world.manager->EnableEvent("e"), unreachable);
  EXPECT_EQ(world.manager->DisableEvent("e"), unreachable);
  EXPECT_EQ(world.manager->DeleteEvent("e"), unreachable);
  GXPtr<IGXEnumObject> all;
  EXPECT_EQ(world.manager->EnumEvents(all.put()), unreachable);
  // The pointer still holds the event made above, so the next check also shows that a failed
  // GetEvent leaves it empty.
  EXPECT_EQ(world.manager->GetEvent("e", event.put()), unreachable);
  EXPECT_FALSE(event);
  // One record for each refused call, from RegisterEvent to GetEvent; the local CreateEvent adds
  // none.
  EXPECT_EQ(world.Logged(unreachable), 7u);
  EXPECT_EQ(world.Stored("e", "Enable"), "-");
}

TEST(AppEventModule, TheCCreatorOfTheLibrary) {
  const std::string path = std::string(std::getenv("GX_BUILD_DIR")) + "/lib/libappevents2.so";
  // RTLD_NOW resolves the library's undefined functions at load, so a missing one fails here with
  // dlerror's text and not at a later call.
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  using Creator = HRESULT (*)(IGXObject**);
  // dlsym takes the plain symbol name, so the creator must keep C linkage; the compiler cannot
  // check the signature cast here.
  auto create = reinterpret_cast<Creator>(dlsym(library, "GXModuleAppEvent2Basic"));
  ASSERT_NE(create, nullptr);
  EXPECT_EQ(create(nullptr), GXE_POINTER);
  GXPtr<IGXObject> module;
  // The library is not closed in this test, so the module's code is still mapped when the pointer
  // releases it at the end of the scope.
  ASSERT_EQ(create(module.put()), GX_OK);
  EXPECT_TRUE(module.as<IGXModuleAppEvent2>(IID_IGXModuleAppEvent2));
}

}  // namespace
}  // namespace aetest
