// The state and transaction bridges from Java over the real services: a
// named lock taken with a key while a second taker waits; each thread's
// session information for the calling thread; a coordinated transaction
// committed and its coordinator; a state child made, counted, named and
// deleted; a synchroniser node's data read by a name list with null
// entries; a session made, its data set and read back, its id and
// time-out, destroyed; the holder natives on the modules that hold the
// event log.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "ext_data.h"
#include "gx/context_functions.h"
#include "gx/engine_identity.h"
#include "gx/eventlog.h"
#include "gx/extensions.h"
#include "gx/gds.h"
#include "gx/thread.h"
#include "java_calls.h"
#include "lock_manager.h"
#include "session_module.h"
#include "state_test_support.h"
#include "trans_module.h"

namespace {

using namespace std::chrono_literals;

// Runs the Java natives end to end: a test builds real C++ services, wraps one in its Java class
// and calls natives by name and signature. What one native returns becomes the receiver of later
// calls, so control moves from a manager or module down to a lock, transaction, node or session.
// LockAndTrans only runs the VM and its tests make their own services; StateServices adds the
// state fixture's, and SessionServices puts a session module on the same context and clock. Java
// must let go of its wrappers before the services beneath are taken down. Refusals are compared as
// signed Java ints through kRefused.
constexpr jint kRefused = static_cast<jint>(GXE_NOTAVAILABLE);

class LockAndTrans : public ::testing::Test, public GXJavaCalls {
 protected:
  void SetUp() override { StartJava(); }
  // Two tests end Java themselves before they take their services down, so EndJava is called a
  // second time here and has to accept that.
  void TearDown() override { EndJava(); }
};

TEST_F(LockAndTrans, ANamedLockTakenWithAKeyWhileASecondTakerWaits) {
  auto manager = GXPtr<GXLockManager>::Adopt(new GXLockManager());
  HObject* locks = Keep(GXJavaConstructorCOM("com/tavoware/lockmgr/LockManager", static_cast<IGXLockManager*>(manager.get())));
  // Create and get share this signature, since both take a name and give back a TETLock.
  const char* make = "(Ljava/lang/String;)Lcom/tavoware/lockmgr/TETLock;";
  HObject* lock = Obj(locks, "createLocknative", make, S("orders"));
  ASSERT_TRUE(Is(lock, "com/tavoware/lockmgr/TETLock"));
  // Creating a name again gives null, not the existing lock. An existing lock is reached through
  // getLocknative.
  EXPECT_EQ(Obj(locks, "createLocknative", make, S("orders")), nullptr) << "the name has its lock";
  EXPECT_EQ(Obj(locks, "getLocknative", make, S("nosuch")), nullptr);

  jbyteArray key = Bytes("12345678");
  ASSERT_EQ(Int(lock, "locknative", "(I[BI)I", jint{GXLOCK_EXCL}, key, 8), 0);
  // A second taker of the same name waits until Java lets go.
  GXPtr<IGXLock> same;
  // This reference is looked up by name in the manager, so the wait below shows that the name
  // leads to one shared lock, whichever object it is used through.
  ASSERT_EQ(manager->GetLock(const_cast<char*>("orders"), same.put()), GX_OK);
  // Written by the second thread while this one reads it, hence atomic.
  std::atomic<bool> got{false};
  // The flag is set only after Lock returns, so false means the lock has not been granted. The
  // thread also unlocks again, which the later check that nobody holds the lock depends on.
  std::thread other([&] {
    same->Lock(GXLOCK_EXCL, nullptr, 0);
    got = true;
    same->Unlock(GXLOCK_EXCL, nullptr, 0);
  });
  // Gives the second thread time to reach Lock. If it is slower than that, the flag is still
  // false, so a busy machine cannot fail the check.
  std::this_thread::sleep_for(100ms);
  EXPECT_FALSE(got);
  // 9 passes the 8 bytes of the key, so the native refuses before it reaches the lock, and the
  // exclusive hold taken above stays as it was.
  EXPECT_EQ(Int(lock, "locknative", "(I[BI)I", jint{GXLOCK_EXCL}, key, 9), kRefused) << "a length past the key";
  // Has to come before the join: the other thread is waiting for this release, and joining first
  // would never end.
  EXPECT_EQ(Int(lock, "unlocknative", "(I[BI)I", jint{GXLOCK_EXCL}, key, 8), 0);
  other.join();
  EXPECT_TRUE(got);
  // A null key with length 0 passes the native's length check, so this refusal comes from the lock
  // itself.
  EXPECT_EQ(Int(lock, "unlocknative", "(I[BI)I", jint{GXLOCK_EXCL}, nullptr, 0), kRefused) << "nobody holds it";
  HObject* found = Obj(locks, "getLocknative", make, S("orders"));
  EXPECT_TRUE(Is(found, "com/tavoware/lockmgr/TETLock"));
  EXPECT_EQ(Int(locks, "removeLocknative", "(Ljava/lang/String;)I", S("orders")), 0);
  // The first removal took the name away, so the second finds nothing, although Java and the
  // native pointer still refer to the lock.
  EXPECT_EQ(Int(locks, "removeLocknative", "(Ljava/lang/String;)I", S("orders")), kRefused);
}

// A transaction of the coordinator begun and committed with a resource
// registered through its coordinator; the coordinator's numbers; a nested
// transaction refused; the event log holder on the coordinator.
TEST_F(LockAndTrans, ACoordinatedTransactionCommitted) {
  auto context = GXPtr<IGXContext>::Adopt(GXCreateContext());
  auto module = GXPtr<GXTransModule>::Adopt(new GXTransModule());
  // Paired with the Uninit at the end, which is given the same context.
  ASSERT_EQ(module->Init(context.get()), GX_OK);
  HObject* jmodule = Keep(GXJavaConstructorCOM("com/tavoware/trans/TransModule", static_cast<IGXModuleTrans*>(module.get())));
  HObject* trans = Obj(jmodule, "createTransnative", "()Lcom/tavoware/trans/Trans;");
  ASSERT_TRUE(Is(trans, "com/tavoware/trans/Trans"));
  EXPECT_EQ(Obj(trans, "createTransnative", "()Lcom/tavoware/trans/Trans;"), nullptr) << "no nesting";
  // Goes from the Java object back to its native interface to ask for the coordinator. The pointer
  // carries a reference, given back by the Release below once coord holds its own.
  IGXTrans* native = static_cast<IGXTrans*>(GXJavaGetInterface(GXJvmHandle<Hcom_tavoware_types_COM>(trans), IID_IGXTrans));
  ASSERT_NE(native, nullptr);
  GXPtr<IGXTransCoord> coord;
  ASSERT_EQ(native->QueryInterface(IID_IGXTransCoord, coord.put_void()), GX_OK);
  native->Release();
  HObject* jcoord = Keep(GXJavaConstructorCOM("com/tavoware/trans/TransCoord", static_cast<IGXTransCoord*>(coord.get())));
  unsigned long id = 0;
  // The expected number is asked from the native side, so the test does not depend on what the id
  // happens to be.
  coord->ID(&id);
  EXPECT_EQ(Int(jcoord, "iDnative", "()I"), static_cast<jint>(id));
  // Starts at 99 so that a Compare that wrote nothing would show up as a difference from the Java
  // result.
  unsigned long same = 99;
  coord->Compare(coord.get(), &same);
  EXPECT_EQ(Int(jcoord, "comparenative", "(Lcom/tavoware/types/COM;)I", jcoord), static_cast<jint>(same));
  EXPECT_EQ(Int(jcoord, "comparenative", "(Lcom/tavoware/types/COM;)I", nullptr), 0) << "a null other passes null";

  ASSERT_EQ(Int(trans, "beginnative", "()I"), 0);
  EXPECT_EQ(Int(trans, "beginnative", "()I"), kRefused) << "begun already";
  // The resource, a Java COM over a native one, registered from Java.
  struct Resource final : IGXTransResource {
    // The three ids lead to the same object, and any other id is left to GXQueryTable to turn
    // down.
    HRESULT QueryInterface(const GUID& iid, void** out) override {
      return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXTransResource, this}});
    }
    unsigned long AddRef() override { return ++refs; }
    // Reaching zero deletes nothing, because the resource lives on the test's stack. The count is
    // there to be checked at the end.
    unsigned long Release() override { return --refs; }
    // The comma expression notes the call, votes to commit and then returns its last operand,
    // GX_OK. Commit and Rollback note themselves in the same way.
    HRESULT Prepare(unsigned long* vote) override { return calls += "P", *vote = GX_TRANS_VOTE_COMMIT, GX_OK; }
    HRESULT Commit() override { return calls += "C", GX_OK; }
    HRESULT Rollback() override { return calls += "R", GX_OK; }
    std::atomic<long> refs{1};
    // One letter per call in the order they arrive, so a single comparison checks both which calls
    // came and their order.
    std::string calls;
  } resource;
  HObject* jresource = Keep(GXJavaConstructorCOM("com/tavoware/types/COM", static_cast<IGXTransResource*>(&resource)));
  // The returned object is ignored here; that the registration worked shows in the calls the
  // resource receives on commit.
  Obj(jcoord, "registerResourcenative", "(Lcom/tavoware/types/COM;)Lcom/tavoware/types/COM;", jresource);
  EXPECT_EQ(Obj(trans, "commitnative", "(I)Lcom/tavoware/types/COM;", 0), nullptr);
  // Prepared once, then committed once, with no rollback: the two phases in order after a vote to
  // commit.
  EXPECT_EQ(resource.calls, "PC");
  EXPECT_EQ(Int(trans, "rollbacknative", "()I"), kRefused) << "committed";

  // The coordinator's event log holder.
  auto log = GXPtr<GXEventLogCapture>::Adopt(new GXEventLogCapture());
  CheckHolderNatives("com/tavoware/trans/TransCoordELC", coord.get(), log.get());
  // Ended here and not left to TearDown, because the Java objects still refer to the coordinator
  // and the resource while the module is being taken down and the count is read.
  EndJava();
  module->Uninit(context.get());
  // Back to the one reference it started with. A reference left over would point into this
  // function's stack after it returns.
  EXPECT_EQ(resource.refs, 1) << "the resource given back";
}

// Each thread's session information, saved and read back for the calling
// thread (a null thread); gone, the id is null and the numbers 0.
TEST_F(LockAndTrans, SessionInformationOfTheCallingThread) {
  // The process id in the name keeps test runs at the same time from sharing a directory.
  const std::string dir = (std::filesystem::temp_directory_path() / ("jbextdata_" + std::to_string(::getpid()))).string();
  std::filesystem::create_directories(dir);
  // The stream is a temporary, closed at the end of the statement, so the file is complete before
  // it is read.
  std::ofstream(dir + "/gx.conf") << "[" GX_GDS_SERVER_ROOT "\\CCS0\\REQ]\nThreadMax = 8\n";
  GXGDSSetConfigFile((dir + "/gx.conf").c_str());
  GXGDSRefresh();
  // The same name as in the section header of the file above, so the two have to be changed
  // together.
  GXSetEngineIdentity("CCS0", 0);
  auto context = GXPtr<IGXContext>::Adopt(GXCreateContext());
  GXPtr<IGXModuleThread> threads;
  GXCreateModuleThread(threads.put());
  // The thread module goes into the context before the extension data is initialised with that
  // context.
  context->SetObject("IID_IGXModuleThread", 0, 0, 0, threads.get(), 0, 0, 0);
  auto data = GXPtr<GXExtData>::Adopt(new GXExtData());
  data->Init(context.get());
  {
    HObject* ext = Keep(GXJavaConstructorCOM("com/tavoware/extdata/ExtData", static_cast<IGXModuleExtensionData*>(data.get())));
    const char* com = "(Lcom/tavoware/types/COM;)I";
    // "(null)" is how a null Java string reads here: nothing has been saved for this thread yet.
    EXPECT_EQ(Str(Obj(ext, "getSessionIDnative", "(Lcom/tavoware/types/COM;)Ljava/lang/String;", nullptr)), "(null)");
    // The last argument is the thread, and null means the calling one. The 4 and the 60 are read
    // back below as the flags and the time-out.
    ASSERT_EQ(Int(ext, "saveSessionInfonative", "(Ljava/lang/String;IILcom/tavoware/types/COM;)I", S("session-7"), 4, 60,
                  nullptr),
              0);
    EXPECT_EQ(Str(Obj(ext, "getSessionIDnative", "(Lcom/tavoware/types/COM;)Ljava/lang/String;", nullptr)), "session-7");
    EXPECT_EQ(Int(ext, "getSessionFlagsnative", com, nullptr), 4);
    EXPECT_EQ(Int(ext, "getSessionTimeoutnative", com, nullptr), 60);
    // Another thread has none.
    std::string other;
    // Joined in the same statement, so the string needs no lock. The buffer starts as "unchanged",
    // so a call that reported success without writing an id would be told apart from "none".
    std::thread([&] {
      char id[64] = "unchanged";
      other = data->GetSessionID(id, sizeof id, nullptr) == GX_OK ? id : "none";
    }).join();
    EXPECT_EQ(other, "none");
    EXPECT_EQ(Int(ext, "removeSessionInfonative", com, nullptr), 0);
    EXPECT_EQ(Str(Obj(ext, "getSessionIDnative", "(Lcom/tavoware/types/COM;)Ljava/lang/String;", nullptr)), "(null)");
    // 0 is also what the native gives when the call fails, so after the removal the null id is the
    // clearer sign.
    EXPECT_EQ(Int(ext, "getSessionTimeoutnative", com, nullptr), 0);
    // Java lets go of its wrapper before the extension data is uninitialised and released, and the
    // context goes last.
    EndJava();
  }
  data->Uninit(context.get());
  data.reset();
  context.reset();
  // The configuration file is a setting of the whole process, so it is unset before the directory
  // is deleted; later tests would otherwise be left with a path that no longer exists.
  GXGDSSetConfigFile(nullptr);
  std::filesystem::remove_all(dir);
}

// The state tree, the synchroniser and sessions on their own fixture (the
// synchroniser LOCAL on a driven clock), with the VM beside.
class StateServices : public statetest::StateFixture, public GXJavaCalls {
 protected:
  // Does not call a base SetUp, so the fixture's services must be ready once it is constructed.
  // SessionServices relies on this too, as its constructor already uses the clock and the context.
  void SetUp() override { StartJava(); }
  // Runs before the destructors, so the VM has ended by the time the services are destroyed.
  void TearDown() override { EndJava(); }
  HObject* Wrap(const char* cls, IUnknown* p) { return Keep(GXJavaConstructorCOM(cls, p)); }
  // The names a Java value list holds, in order.
  std::vector<std::string> Names(HObject* list) {
    std::vector<std::string> out;
    auto* native = static_cast<IGXValList*>(GXJavaGetInterface(GXJvmHandle<Hcom_tavoware_types_COM>(list), IID_IGXValList));
    // A text no expected list contains, so a missing list is told apart from an empty one.
    if (!native) return {"(no list)"};
    char key[256];
    // The position belongs to the list and not to this loop, so it is set back to the start before
    // reading.
    native->ResetPosition();
    while (native->GetNextKey(key, sizeof key) == GX_OK) out.push_back(key);
    // Gives back the reference that GXJavaGetInterface returned.
    native->Release();
    return out;
  }
  // The local pointer drops its reference on return, so the list lives on only through the one its
  // Java wrapper holds.
  HObject* List(std::initializer_list<std::pair<const char*, const char*>> values) {
    auto list = GXPtr<IGXValList>::Adopt(GXCreateValList());
    for (const auto& [name, text] : values) GXSetValListString(list.get(), name, text);
    return Wrap("com/tavoware/util/ValList", list.get());
  }
};

TEST_F(StateServices, AStateChildMadeCountedNamedAndDeleted) {
  HObject* jmodule = Wrap("com/tavoware/state/State2Module", static_cast<IGXModuleState2*>(state.get()));
  HObject* tree = Obj(jmodule, "getStateTreenative", "(Ljava/lang/String;I)Lcom/tavoware/state/State2;", S("app"), 0);
  ASSERT_TRUE(Is(tree, "com/tavoware/state/State2"));
  const char* child = "(Ljava/lang/String;)Lcom/tavoware/state/State2;";
  HObject* made =
      Obj(tree, "createStateChildnative", "(Ljava/lang/String;II)Lcom/tavoware/state/State2;", S("cart"), 0, 0);
  ASSERT_TRUE(Is(made, "com/tavoware/state/State2"));
  EXPECT_EQ(Str(Obj(made, "getStateNamenative", "()Ljava/lang/String;")), "cart");
  // The count is asked of the parent, which now has just the child made above.
  EXPECT_EQ(Int(tree, "getStateChildCountnative", "(I)I", 0), 1);
  EXPECT_TRUE(Is(Obj(tree, "getStateChildnative", child, S("cart")), "com/tavoware/state/State2"));
  // This tree keeps no enumeration of its children: null.
  EXPECT_EQ(Obj(tree, "enumStateChildrennative", "()Lcom/tavoware/util/EnumObject;"), nullptr);
  // Its contents set from Java and saved.
  ASSERT_EQ(Int(made, "setStateContentsnative", "(Lcom/tavoware/types/COM;)I", List({{"item", "book"}})), 0);
  ASSERT_EQ(Int(made, "saveStatenative", "(I)I", 0), 0);
  HObject* contents = Obj(made, "getStateContentsnative", "()Lcom/tavoware/util/ValList;");
  // Compares the names only; the value "book" is not checked here.
  EXPECT_EQ(Names(contents), (std::vector<std::string>{"item"}));
  // The node's lock from Java.
  EXPECT_EQ(Int(made, "locknative", "(I[BI)I", jint{GXLOCK_EXCL}, nullptr, 0), 0);
  // Released with the same null key and length 0 it was taken with, and before the child is
  // deleted.
  EXPECT_EQ(Int(made, "unlocknative", "(I[BI)I", jint{GXLOCK_EXCL}, nullptr, 0), 0);
  EXPECT_EQ(Int(tree, "deleteStateChildnative", "(Ljava/lang/String;)I", S("cart")), 0);
  // Looking up a deleted child gives null, not an error code, since this native returns an object.
  EXPECT_EQ(Obj(tree, "getStateChildnative", child, S("cart")), nullptr);
  EXPECT_EQ(Int(tree, "getStateChildCountnative", "(I)I", 0), 0);
  auto other = GXPtr<GXEventLogCapture>::Adopt(new GXEventLogCapture());
  CheckHolderNatives("com/tavoware/state/State2Module", static_cast<IGXModuleState2*>(state.get()), other.get());
}

TEST_F(StateServices, ANodesDataReadByANameListWithNullEntries) {
  HObject* jmodule = Wrap("com/tavoware/dsync/DSyncModule", static_cast<IGXModuleDSync*>(module.get()));
  // A null name is passed for the root.
  HObject* jroot = Obj(jmodule, "getRootNodenative", "(Ljava/lang/String;)Lcom/tavoware/dsync/DSyncNode;", nullptr);
  ASSERT_TRUE(Is(jroot, "com/tavoware/dsync/DSyncNode"));
  HObject* node = Obj(jroot, "createChildNodenative",
                      "(Ljava/lang/String;Lcom/tavoware/types/COM;II)Lcom/tavoware/dsync/DSyncNode;", S("n1"),
                      List({{"a", "1"}, {"b", "2"}, {"c", "3"}}), 0, jint{GXDSYNC_OPT_LOCAL});
  ASSERT_TRUE(Is(node, "com/tavoware/dsync/DSyncNode"));
  // Four null elements to begin with. Only 0 and 2 are filled, so the list reads a, null, b, null.
  jobjectArray names = Env()->NewObjectArray(4, Env()->FindClass("java/lang/String"), nullptr);
  Env()->SetObjectArrayElement(names, 0, S("a"));
  Env()->SetObjectArrayElement(names, 2, S("b"));
  const char* get = "([Ljava/lang/String;)Lcom/tavoware/util/ValList;";
  // The null at index 1 ends the list, so b at index 2 is never asked for and only a comes back.
  EXPECT_EQ(Names(Obj(node, "getDatanative", get, names)), (std::vector<std::string>{"a"}));
  // A null list, unlike an empty one, asks for everything the node holds.
  EXPECT_EQ(Names(Obj(node, "getDatanative", get, nullptr)), (std::vector<std::string>{"a", "b", "c"}));
  // Found again by its path, its child count, and a name deleted.
  EXPECT_TRUE(Is(Obj(jroot, "getNodenative", "(Ljava/lang/String;I)Lcom/tavoware/dsync/DSyncNode;", S("n1"), 0x10005),
                 "com/tavoware/dsync/DSyncNode"));
  EXPECT_EQ(Int(jroot, "getChildCountnative", "(I)I", 0), 1);
  // The last argument fills the element, so this list is just "b" with no null entry, and the
  // bridge has to end it itself.
  jobjectArray drop = Env()->NewObjectArray(1, Env()->FindClass("java/lang/String"), S("b"));
  EXPECT_EQ(Int(node, "deleteDatanative", "([Ljava/lang/String;)I", drop), 0);
  // Only the named entry is gone; the other two keep their order.
  EXPECT_EQ(Names(Obj(node, "getDatanative", get, nullptr)), (std::vector<std::string>{"a", "c"}));
  EXPECT_EQ(Obj(jroot, "getNodenative", "(Ljava/lang/String;I)Lcom/tavoware/dsync/DSyncNode;", S("nosuch"), 0),
            nullptr);
}

// The base is built first and destroyed last, so its clock and context are there for both the
// constructor and the destructor.
struct SessionServices : StateServices {
  SessionServices() {
    sessions = GXPtr<GXSessionModule>::Adopt(new GXSessionModule());
    // Set before Init so that the module starts out on the fixture's clock.
    sessions->SetClock(clock);
    sessions->Init(context.get());
  }
  // TearDown has already ended Java when this runs. The module's name is taken out of the context
  // while the context still exists, and the sessions pointer lets go after this body.
  ~SessionServices() override {
    sessions->Uninit(nullptr);
    context->RemoveObject(GX_SESSION_MODULE_NAME);
  }
  GXPtr<GXSessionModule> sessions;
};

TEST_F(SessionServices, ASessionMadeItsDataReadBackThenDestroyed) {
  HObject* jmodule = Wrap("com/tavoware/session/SessionModule", static_cast<IGXModuleSession*>(sessions.get()));
  HObject* group =
      Obj(jmodule, "getSessionGroupnative", "(Ljava/lang/String;)Lcom/tavoware/session/SessionGroup;", S("shop"));
  ASSERT_TRUE(Is(group, "com/tavoware/session/SessionGroup"));
  EXPECT_EQ(Str(Obj(group, "getGroupAppnative", "()Ljava/lang/String;")), "shop");
  // The id differs from run to run, so it is kept and used as the expected value in later checks.
  const std::string issued = Str(Obj(jmodule, "generateSessIDnative", "(I)Ljava/lang/String;", 0));
  EXPECT_GT(issued.size(), 8u);
  // The id just issued is handed in, and the session must carry exactly that one. The 300 is read
  // back as its time-out.
  HObject* session = Obj(group, "createSessionnative",
                         "(IILcom/tavoware/types/COM;Ljava/lang/String;)Lcom/tavoware/session/Session2wrap;", 0, 300,
                         nullptr, S(issued.c_str()));
  ASSERT_TRUE(Is(session, "com/tavoware/session/Session2wrap"));
  EXPECT_EQ(Str(Obj(session, "getSessionIDnative", "()Ljava/lang/String;")), issued);
  EXPECT_EQ(Int(session, "getSessionTimeoutnative", "()I"), 300);
  // The session reports the application name its group was asked for.
  EXPECT_EQ(Str(Obj(session, "getSessionAppnative", "()Ljava/lang/String;")), "shop");
  ASSERT_EQ(Int(session, "setSessionDatanative", "(Lcom/tavoware/types/COM;)I", List({{"user", "ann"}})), 0);
  // Saved before the session is looked up again by its id below.
  ASSERT_EQ(Int(session, "saveSessionnative", "(I)I", 0), 0);
  EXPECT_EQ(Int(group, "getSessionCountnative", "(I)I", 0), 1);

  // Found again by its id, its data read back.
  const char* get = "(Ljava/lang/String;Lcom/tavoware/types/COM;I)Lcom/tavoware/session/Session2wrap;";
  // A second wrapper, fetched while the first is still held, so the data below is read through
  // another Java object than the one that set it.
  HObject* again = Obj(group, "getSessionnative", get, S(issued.c_str()), nullptr, 0);
  ASSERT_TRUE(Is(again, "com/tavoware/session/Session2wrap"));
  HObject* data = Obj(again, "getSessionDatanative", "()Lcom/tavoware/util/ValList;");
  const std::vector<std::string> names = Names(data);
  // Looks for the one name instead of comparing the whole list, so other entries in the session's
  // data do not matter.
  EXPECT_NE(std::find(names.begin(), names.end(), "user"), names.end());
  EXPECT_EQ(Int(again, "locknative", "(I[BI)I", jint{GXLOCK_EXCL}, nullptr, 0), 0);
  // The lock is released before the session is destroyed.
  EXPECT_EQ(Int(again, "unlocknative", "(I[BI)I", jint{GXLOCK_EXCL}, nullptr, 0), 0);

  EXPECT_EQ(Int(group, "destroySessionnative", "(Ljava/lang/String;Lcom/tavoware/types/COM;)I", S(issued.c_str()), nullptr), 0);
  // A destroyed session and an id that never existed look alike to the caller: both give null.
  EXPECT_EQ(Obj(group, "getSessionnative", get, S(issued.c_str()), nullptr, 0), nullptr);
  EXPECT_EQ(Obj(group, "getSessionnative", get, S("no-such-session"), nullptr, 0), nullptr);
  auto other = GXPtr<GXEventLogCapture>::Adopt(new GXEventLogCapture());
  // The holder natives are checked on the session module itself, with a separate log capture made
  // for the purpose.
  CheckHolderNatives("com/tavoware/session/SessionModule", static_cast<IGXModuleSession*>(sessions.get()), other.get());
}

}  // namespace
