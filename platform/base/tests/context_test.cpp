// The server context, the holders it fills through GXUseContext, and the
// lookups of services by name (sessions and principals included).
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "gx/admin.h"
#include "gx/context_functions.h"
#include "gx/eventlog.h"
#include "gx/holder.h"
#include "gx/iids.h"
#include "gx/kept_object.h"
#include "gx/module.h"
#include "gx/object.h"
#include "gx/ptr.h"
#include "gx/security.h"
#include "session_fakes.h"

namespace {

// A service interface of the tests' own.
inline constexpr GUID IID_ITestService = GX_GUID(0x7E570001, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8);
// Not answered by the server's own objects, so a successful query for it shows that a fake was
// reached.
struct ITestService : IGXObject {
  virtual int Id() = 0;
};

// Counts the live fakes, so a test sees exactly when the last reference goes.
std::atomic<int> g_live{0};

// A service that deletes itself at its last Release. With `answers` false it
// does not answer ITestService (a wrong object handed to a holder).
class FakeService final : public ITestService {
 public:
  // The count goes up here and down in the destructor, so g_live is the number of fakes that exist
  // at that moment.
  explicit FakeService(int id, bool answers = true) : m_id(id), m_answers(answers) { ++g_live; }
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    // With m_answers false the table entry carries a null pointer, and the query then fails with
    // GXE_NOINTERFACE, as the tests below expect.
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this},
                                   {&IID_ITestService, m_answers ? this : nullptr}});
  }
  GX_REFCOUNTED_IMPL(m_ref)
  int Id() override { return m_id; }
  // Reads the count without changing it, which lets a test compare exact numbers of references.
  unsigned long Refs() const { return m_ref.RefCount(); }

 private:
  // Private, so the object cannot be put on the stack or deleted from outside. Its end comes
  // through Release.
  ~FakeService() { --g_live; }
  GXBasic m_ref;
  int m_id;
  bool m_answers;
};

// A new object starts with one reference. Adopt takes that one over without adding another, so
// Refs is 1 until somebody else keeps the service.
GXPtr<FakeService> NewService(int id, bool answers = true) {
  return GXPtr<FakeService>::Adopt(new FakeService(id, answers));
}

// A user of two services, the way module objects hold them: slots under one
// mutex, faces answered by QueryInterface, a counted owner.
class ServiceUser final : public IGXObject {
 public:
  // Users are counted in g_live together with the services, so the expected totals in the tests
  // include them.
  ServiceUser() { ++g_live; }
  // The two client interfaces are answered by member holders, not by base classes. A caller that
  // queries for one gets a pointer into this object, and the holder passes its reference counting
  // on to the user.
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this},
                                   {&IID_IGXQueueClient, &m_queueHolder},
                                   {&IID_IGXEventLogClient, &m_logHolder}});
  }
  GX_REFCOUNTED_IMPL(m_ref)

  HRESULT SetService(IGXObject* o) { ++m_sets; return m_service.Set(o); }
  // Gives the slot's content as a plain IGXObject. An empty slot is a success with a null pointer.
  HRESULT GetService(IGXObject** out) { return m_service.GetObject(out); }
  HRESULT SetLog(IGXObject* o) { return m_log.Set(o); }
  HRESULT GetLog(IGXObject** out) { return m_log.GetObject(out); }

  // The returned pointer carries its own reference, so the service stays alive for the caller even
  // if another thread replaces it in the slot right afterwards.
  GXPtr<ITestService> Service() const { return m_service.Get(); }
  GXPtr<IGXEventLog> Log() const { return m_log.Get(); }
  // Counts the calls of the setter, including those the slot refuses, so a test can tell whether a
  // lookup got as far as the holder.
  int Sets() const { return m_sets; }

 private:
  ~ServiceUser() { --g_live; }

  GXBasic m_ref;
  std::atomic<int> m_sets{0};  // the concurrent test's writers set it from two threads
  // Declared before the slots because members are initialized in this order and both slots are
  // given the mutex.
  mutex_t m_mutex;
  GXServiceSlot<ITestService> m_service{IID_ITestService, m_mutex};
  GXServiceSlot<IGXEventLog> m_log{IID_IGXEventLog, m_mutex};
  // The template binds one client interface to a pair of methods of the owner. SetObject on the
  // holder ends in SetService, and GetObject ends in GetService.
  GXHolder<ServiceUser, IGXQueueClient, &ServiceUser::SetService, &ServiceUser::GetService>
      m_queueHolder{this};
  GXHolder<ServiceUser, IGXEventLogClient, &ServiceUser::SetLog, &ServiceUser::GetLog> m_logHolder{this};
};

// Each test works on a fresh context and ends with a leak check: once the context is gone, no fake
// may be left.
class ContextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Reset here so that a leak in one test does not make the following ones fail too.
    g_live = 0;
    m_context = GXPtr<IGXContext>::Adopt(GXCreateContext());
    ASSERT_TRUE(m_context);
  }
  void TearDown() override {
    // The context goes first because it holds references to whatever is still registered. The
    // test's own local pointers have already gone when TearDown runs.
    m_context.reset();
    EXPECT_EQ(g_live, 0) << "a fake outlived its last reference holder";
  }

  // Registers under a name with the remaining arguments zero. A null object removes the name
  // instead.
  HRESULT Register(const char* name, IGXObject* object) {
    return m_context->SetObject(name, 0, 0, 0, object, 0, 0, 0);
  }
  // The result code is optional. Tests that only need the object leave hr out and get a pointer
  // that holds a reference of its own.
  GXPtr<IGXObject> Lookup(const char* name, HRESULT* hr = nullptr) {
    GXPtr<IGXObject> out;
    HRESULT r = m_context->GetObject(name, 0, 0, 0, out.put(), 0);
    if (hr) *hr = r;
    return out;
  }

  GXPtr<IGXContext> m_context;
};

TEST_F(ContextTest, RegisteredObjectComesBackCountedAndAbsentNameFails) {
  auto service = NewService(1);
  ASSERT_EQ(Register("IID_ITestService", service.get()), GX_OK);
  EXPECT_EQ(service->Refs(), 2u);  // the test's and the context's

  HRESULT hr = 0;
  GXPtr<IGXObject> found = Lookup("IID_ITestService", &hr);
  EXPECT_EQ(hr, GX_OK);
  EXPECT_EQ(found.get(), static_cast<IGXObject*>(service.get()));
  EXPECT_EQ(service->Refs(), 3u);

  // An invalid non-null value, so the check below proves that the call wrote null. It is only
  // compared, never followed.
  IGXObject* absent = reinterpret_cast<IGXObject*>(0x1);
  EXPECT_EQ(m_context->GetObject("IID_itestservice", 0, 0, 0, &absent, 0), GXE_NOTAVAILABLE);
  EXPECT_EQ(absent, nullptr) << "names compare with case; the out-pointer is cleared";
  EXPECT_EQ(m_context->GetObject(nullptr, 0, 0, 0, &absent, 0), GXE_POINTER);
  EXPECT_EQ(m_context->GetObject("IID_ITestService", 0, 0, 0, nullptr, 0), GXE_POINTER);
}

TEST_F(ContextTest, ReplacingAndRemovingReleaseTheContextsReference) {
  // A raw pointer is used so that the test can give up its reference at once and leave the context
  // as the only owner.
  FakeService* first = new FakeService(1);
  ASSERT_EQ(Register("svc", first), GX_OK);
  first->Release();  // the context's reference is the only one left
  ASSERT_EQ(g_live, 1);

  auto second = NewService(2);
  ASSERT_EQ(Register("svc", second.get()), GX_OK);
  // One live fake means that the first was destroyed inside the second Register call, since only
  // the context still held it.
  EXPECT_EQ(g_live, 1) << "the replaced object was not released";
  EXPECT_EQ(Lookup("svc").as<ITestService>(IID_ITestService)->Id(), 2);

  EXPECT_EQ(m_context->RemoveObject("svc"), GX_OK);
  EXPECT_EQ(second->Refs(), 1u);
  // The first removal took the name away, so a second one has nothing to remove and says so.
  EXPECT_EQ(m_context->RemoveObject("svc"), GXE_NOTAVAILABLE);

  ASSERT_EQ(Register("svc", second.get()), GX_OK);
  EXPECT_EQ(Register("svc", nullptr), GX_OK) << "a null object unregisters the name";
  EXPECT_EQ(second->Refs(), 1u);
}

TEST_F(ContextTest, LastReleaseReleasesEveryRegisteredObject) {
  for (const char* name : {"a", "b", "c"}) {
    // Each fake is left to the context alone, so resetting the context must bring the count from 3
    // to 0.
    FakeService* s = new FakeService(0);
    ASSERT_EQ(Register(name, s), GX_OK);
    s->Release();
  }
  EXPECT_EQ(g_live, 3);
  m_context.reset();
  EXPECT_EQ(g_live, 0);
}

TEST_F(ContextTest, AnswersItsAdministrationObjectWithItsOwnCount) {
  GXPtr<IGXAdmin> admin = m_context.as<IGXAdmin>(IID_IGXAdmin);
  ASSERT_TRUE(admin);
  // The context's own count is untouched by the admin object's references.
  EXPECT_EQ(m_context->AddRef(), 2u);
  m_context->Release();

  auto in = GXPtr<IGXValList>::Adopt(GXCreateValList());
  auto out = GXPtr<IGXValList>::Adopt(GXCreateValList());
  // The same request is used before and after the context ends. It succeeds the first time, so the
  // later failure is due to the missing owner and not to the arguments.
  ASSERT_EQ(GXSetValListInt(in.get(), GXADMIN_GENCMD, GXADMIN_CMD_STATS), GX_OK);
  EXPECT_EQ(admin->Execute(0, in.get(), out.get(), nullptr, 0, 0, 0, m_context.get(), nullptr), GX_OK);

  // Kept past the context's end, it reports its owner gone.
  m_context.reset();
  // A second, living context is passed as an argument. The admin object must still refuse, because
  // it belongs to the context that has gone.
  auto context2 = GXPtr<IGXContext>::Adopt(GXCreateContext());
  EXPECT_EQ(admin->Execute(0, in.get(), out.get(), nullptr, 0, 0, 0, context2.get(), nullptr),
            GXE_NOTAVAILABLE);
}

TEST_F(ContextTest, GetContextFindsTheContextInAnInitArgument) {
  IGXContext* found = GXGetContext(m_context.get());
  EXPECT_EQ(found, m_context.get());
  // Release returns what remains, here the fixture's own reference. A result of 0 would mean that
  // the call had handed out a pointer without counting it.
  EXPECT_EQ(found->Release(), 1u) << "the caller gets a reference of its own";

  auto notContext = NewService(1);
  EXPECT_EQ(GXGetContext(notContext.get()), nullptr);
  EXPECT_EQ(GXGetContext(nullptr), nullptr);
}

TEST_F(ContextTest, ContextGetObjectAsksForTheInterface) {
  auto good = NewService(7);
  // This service is registered like the other but does not answer ITestService, so the name is
  // found and the query after it fails.
  auto plain = NewService(8, false);
  Register("good", good.get());
  Register("plain", plain.get());

  ITestService* out = nullptr;
  ASSERT_EQ(GXContextGetObject(m_context.get(), "good", IID_ITestService, reinterpret_cast<void**>(&out)),
            GX_OK);
  EXPECT_EQ(out->Id(), 7);
  // The pointer came back with a reference that belongs to the caller. Without this Release, the
  // check in TearDown would find a live fake.
  out->Release();

  struct Case {
    const char* name;
    HRESULT expected;
  } cases[] = {{"plain", GXE_NOINTERFACE}, {"absent", GXE_NOTAVAILABLE}, {nullptr, GXE_POINTER}};
  for (const Case& c : cases) {
    // Set again for each case, so every failing path has to clear the pointer itself.
    void* o = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(GXContextGetObject(m_context.get(), c.name, IID_ITestService, &o), c.expected)
        << (c.name ? c.name : "(null)");
    EXPECT_EQ(o, nullptr);
  }
  // The two are the test's and the context's. The lookup took a third reference before the query
  // failed and had to give it back.
  EXPECT_EQ(plain->Refs(), 2u) << "a refused lookup leaks no reference";
}

TEST_F(ContextTest, UseContextFillsTheHolderAndAReplacementReleasesTheOld) {
  auto user = GXPtr<ServiceUser>::Adopt(new ServiceUser());
  FakeService* first = new FakeService(1);
  Register("IID_ITestService", first);
  // From here the first service is held by the context, and after GXUseContext by the user's slot
  // as well.
  first->Release();

  ASSERT_EQ(GXUseContext(user.get(), m_context.get(), "IID_ITestService", &IID_IGXQueueClient), GX_OK);
  EXPECT_EQ(user->Service()->Id(), 1);

  // The temporary pointer is released at the end of the statement, which leaves the second service
  // to the context. The first lives on only through the user's slot.
  Register("IID_ITestService", NewService(2).get());
  EXPECT_EQ(g_live, 3) << "user, the first service held by the user, the second";
  ASSERT_EQ(GXUseContext(user.get(), m_context.get(), "IID_ITestService", &IID_IGXQueueClient), GX_OK);
  EXPECT_EQ(user->Service()->Id(), 2);
  // The two are the user and the second service. Filling the slot again dropped the last reference
  // to the first.
  EXPECT_EQ(g_live, 2) << "the holder did not release the service it replaced";
}

TEST_F(ContextTest, UseContextFailuresLeaveTheHolderAsItWas) {
  auto user = GXPtr<ServiceUser>::Adopt(new ServiceUser());
  auto kept = NewService(1);
  auto wrong = NewService(2, false);
  Register("kept", kept.get());
  Register("wrong", wrong.get());
  // Puts a known service in the slot. The failing calls below are then measured against it.
  ASSERT_EQ(GXUseContext(user.get(), m_context.get(), "kept", &IID_IGXQueueClient), GX_OK);

  // An absent name never reaches the holder.
  EXPECT_EQ(GXUseContext(user.get(), m_context.get(), "absent", &IID_IGXQueueClient), GXE_NOTAVAILABLE);
  // Still the one call from the successful setup, so the absent name was noticed before the setter
  // was called.
  EXPECT_EQ(user->Sets(), 1);
  // An object without the service interface is refused by the setter.
  EXPECT_EQ(GXUseContext(user.get(), m_context.get(), "wrong", &IID_IGXQueueClient), GXE_NOINTERFACE);
  // The setter ran this time, but the slot checks the new object before letting go of the old one,
  // so service 1 is still there.
  EXPECT_EQ(user->Service()->Id(), 1);
  EXPECT_EQ(wrong->Refs(), 2u);
  // A user without the client interface.
  EXPECT_EQ(GXUseContext(user.get(), m_context.get(), "kept", &IID_IGXBinderClient), GXE_NOINTERFACE);
  // A null name is told apart from an unknown one: the code is GXE_POINTER, not GXE_NOTAVAILABLE.
  EXPECT_EQ(GXUseContext(user.get(), m_context.get(), nullptr, &IID_IGXQueueClient), GXE_POINTER);
  EXPECT_EQ(user->Service()->Id(), 1);

  // An absent name leaves a fresh holder empty.
  auto fresh = GXPtr<ServiceUser>::Adopt(new ServiceUser());
  // The result is ignored on purpose, as the check below concerns only the slot.
  GXUseContext(fresh.get(), m_context.get(), "absent", &IID_IGXQueueClient);
  EXPECT_FALSE(fresh->Service());
}

TEST_F(ContextTest, UseContextReachesTheEventLogHolder) {
  auto user = GXPtr<ServiceUser>::Adopt(new ServiceUser());
  auto log = GXPtr<GXEventLogCapture>::Adopt(new GXEventLogCapture());
  Register("IID_IGXEventLog", log.get());
  // The user has two holders, and the interface id given here decides which one is filled. This
  // one leads to SetLog, so the service slot is not involved.
  ASSERT_EQ(GXUseContext(user.get(), m_context.get(), "IID_IGXEventLog", &IID_IGXEventLogClient), GX_OK);
  EXPECT_EQ(user->Log().get(), static_cast<IGXEventLog*>(log.get()));
}

TEST_F(ContextTest, HolderForwardsToItsOwnerAndAnswersNotAvailableWithoutOne) {
  auto user = GXPtr<ServiceUser>::Adopt(new ServiceUser());
  GXPtr<IGXQueueClient> holder = user.as<IGXQueueClient>(IID_IGXQueueClient);
  ASSERT_TRUE(holder);
  // The three are user, holder and this call. If the holder counted for itself, the user would
  // show only 2.
  EXPECT_EQ(user->AddRef(), 3u) << "the face's reference went to its owner";
  user->Release();

  auto service = NewService(5);
  ASSERT_EQ(holder->SetObject(service.get()), GX_OK);
  GXPtr<IGXObject> back;
  ASSERT_EQ(holder->GetObject(back.put()), GX_OK);
  EXPECT_EQ(back.get(), static_cast<IGXObject*>(service.get()));
  EXPECT_EQ(holder->GetObject(nullptr), GXE_POINTER);
  ASSERT_EQ(holder->SetObject(nullptr), GX_OK);
  ASSERT_EQ(holder->GetObject(back.put()), GX_OK);
  EXPECT_FALSE(back) << "an empty slot gives null and 0";

  // A holder whose owner is gone, in both code sets.
  struct Owner : IGXObject {
    // The owner answers with success and with 9 everywhere. A result of 0 or an error below can
    // therefore only come from the detached holder, and a call that still reached the owner would
    // be seen.
    HRESULT QueryInterface(const GUID&, void**) override { return GX_OK; }
    unsigned long AddRef() override { return 9; }
    unsigned long Release() override { return 9; }
    HRESULT Set(IGXObject*) { return GX_OK; }
    HRESULT Get(IGXObject**) { return GX_OK; }
  } owner;
  // The two differ only in the last template argument, which selects the set of error codes given
  // to callers.
  GXHolder<Owner, IGXObjectClient, &Owner::Set, &Owner::Get> plain(&owner);
  GXHolder<Owner, IGXObjectClient, &Owner::Set, &Owner::Get, GX_CFDLL_CODES> cfdll(&owner);
  // Detach cuts the link to the owner. The holder object itself remains and must go on answering
  // calls without using the old pointer.
  plain.Detach();
  cfdll.Detach();
  void* out = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(plain.QueryInterface(IID_IUnknown, &out), GXE_NOTAVAILABLE);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(plain.AddRef(), 0u);
  EXPECT_EQ(plain.Release(), 0u);
  EXPECT_EQ(plain.SetObject(service.get()), GXE_NOTAVAILABLE);
  EXPECT_EQ(cfdll.SetObject(service.get()), GXE_CF_FAIL);
  IGXObject* o = nullptr;
  // A null out-pointer is reported as such even when the owner is gone, so the pointer is checked
  // first. With a valid pointer the next line gets the general failure.
  EXPECT_EQ(cfdll.GetObject(nullptr), GXE_CF_POINTER);
  EXPECT_EQ(cfdll.GetObject(&o), GXE_CF_FAIL);
}

// Readers keep using a service while writers replace it: every reader holds
// its own reference, so no service dies under it (the address sanitizer
// build catches a reference taken too late).
TEST_F(ContextTest, ConcurrentReplacementNeverFreesAnObjectInUse) {
  auto user = GXPtr<ServiceUser>::Adopt(new ServiceUser());
  // Registered before any thread starts. The name is only ever replaced afterwards, never removed,
  // so the first round of a reader already finds a service.
  Register("svc", NewService(0).get());
  std::atomic<bool> stop{false};
  std::vector<std::thread> threads;
  for (int w = 0; w < 2; ++w) {
    threads.emplace_back([&, w] {
      for (int i = 0; i < 2000; ++i) {
        // The ids do not overlap: writer 0 uses 0 to 1999 and writer 1 uses 10000 to 11999. The
        // test's own reference ends with this statement, so a replacement destroys the old service
        // unless a slot or a reader still holds it.
        Register("svc", NewService(w * 10000 + i).get());
        // Between the two calls the other writer may have registered its own service. Either one
        // is a correct result for the slot.
        GXUseContext(user.get(), m_context.get(), "svc", &IID_IGXQueueClient);
      }
    });
  }
  std::atomic<long> reads{0};
  for (int r = 0; r < 2; ++r) {
    threads.emplace_back([&] {
      // At least one round each, however late the scheduler starts the thread.
      do {
        // The pointer declared in the condition lives until the statement ends, so the service
        // cannot be destroyed during the call to Id.
        if (auto s = Lookup("svc").as<ITestService>(IID_ITestService)) s->Id();
        if (auto s = user->Service()) s->Id();
        ++reads;
      } while (!stop);
    });
  }
  // The order matters. The writers end by themselves, but the readers loop until stop is set, so
  // joining a reader before that would wait forever.
  threads[0].join();
  threads[1].join();
  stop = true;
  for (size_t i = 2; i < threads.size(); ++i) threads[i].join();
  EXPECT_GT(reads, 0);
  // The slot and the context hold the last references. Both are dropped here so that the count can
  // be checked inside the test itself.
  user.reset();
  m_context.reset();
  EXPECT_EQ(g_live, 0);
}

// --- Sessions and principals -------------------------------------------------

// Knows the principal of the session "s1" only.
struct FakePrincipalModule final : IGXModulePrincipal {
  // Only the two interfaces needed for the lookup are answered. IGXObject is not among them.
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXModulePrincipal, this}});
  }
  GX_REFCOUNTED_IMPL(ref)
  HRESULT GetPrincipal(IGXObject* session, unsigned long, IGXPrincipal** out) override {
    // The session is borrowed from the caller, so Share adds a reference for the time of the
    // query. The cast to FakeSession afterwards holds only because the sessions used in these
    // tests are of that type.
    GXPtr<IGXSession> s = GXPtr<IGXObject>::Share(session).as<IGXSession>(IID_IGXSession);
    *out = s && static_cast<FakeSession*>(s.get())->id == "s1" ? new FakePrincipal() : nullptr;
    // A new principal starts with one reference, which passes to the caller. Otherwise the pointer
    // is null and the code tells why.
    return *out ? GX_OK : GXE_NOTAVAILABLE;
  }
  GXBasic ref;
};

TEST_F(ContextTest, SessionAndPrincipalComeFromTheRegisteredModules) {
  auto sessions = new FakeSessionModule();
  // The cast chooses the base through which the module becomes an IGXObject, which is the form the
  // context stores.
  Register(GX_SESSION_MODULE_NAME, static_cast<IGXModuleSession*>(sessions));
  // The raw pointer stays usable after this, because the context keeps the module registered until
  // the end of the test.
  sessions->Release();
  auto principals = new FakePrincipalModule();
  Register(GX_PRINCIPAL_MODULE_NAME, principals);
  principals->Release();

  GXPtr<IGXObject> session;
  ASSERT_EQ(GXContextGetSession(m_context.get(), 7, "shop", "s1", 0ul, session.put()), GX_OK);
  // The module records what it was given, which shows that the flags travelled through the lookup
  // unchanged.
  EXPECT_EQ(sessions->lastFlags, 7u);
  GXPtr<IGXPrincipal> principal;
  ASSERT_EQ(GXGetPrincipal(session.get(), m_context.get(), 1, principal.put()), GX_OK);
  char name[16];
  ASSERT_EQ(principal->GetName(name, sizeof name), GX_OK);
  EXPECT_STREQ(name, "alice");

  // Unknown application or session: failure and null.
  for (auto [app, id] : {std::pair{"shop", "s2"}, std::pair{"bank", "s1"}}) {
    // Marked with an invalid value for each pair, so both the unknown session and the unknown
    // application must clear it.
    IGXObject* none = reinterpret_cast<IGXObject*>(0x1);
    EXPECT_NE(GXContextGetSession(m_context.get(), 0, app, id, 0ul, &none), GX_OK);
    EXPECT_EQ(none, nullptr);
  }
}

// The forms with an id generator: sessions found, made (with a callback
// event or without), counted and destroyed by the group of the application.
TEST_F(ContextTest, SessionsAreMadeCountedAndDestroyedThroughTheGroup) {
  auto sessions = new FakeSessionModule();
  Register(GX_SESSION_MODULE_NAME, static_cast<IGXModuleSession*>(sessions));
  sessions->Release();
  auto* ids = reinterpret_cast<IGXSessionIDGen*>(0x10);  // passed on, never called
  GXPtr<IGXObject> found;
  // The same lookup as with 0ul, but the generator argument selects another overload, which must
  // lead to the same module.
  ASSERT_EQ(GXContextGetSession(m_context.get(), 3, "shop", "s1", ids, found.put()), GX_OK);
  EXPECT_EQ(sessions->lastFlags, 3u);

  GXPtr<IGXObject> made;
  ASSERT_EQ(GXContextCreateSessionWithCB(m_context.get(), 0, 600, "shop", "s9", ids, "Expired", 2, made.put()), GX_OK);
  // The recorded values show that timeout, event name, event time and generator each arrive in
  // their own place and are not swapped on the way.
  EXPECT_EQ(sessions->lastTimeout, 600u);
  EXPECT_EQ(sessions->lastEvent, "Expired");
  EXPECT_EQ(sessions->lastWhen, 2u);
  EXPECT_EQ(sessions->lastIds, ids);
  unsigned long count = 0;
  ASSERT_EQ(GXContextGetSessionCount(m_context.get(), 5, "shop", &count), GX_OK);
  // One session is s1, which was there from the start, and the other is s9, made above.
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(GXContextDestroySession(m_context.get(), "shop", "s9", nullptr), GX_OK);
  EXPECT_EQ(sessions->destroyed, (std::vector<std::string>{"s9"}));

  // Another application: the module's code, nothing made, a count of 0.
  count = 7;
  EXPECT_NE(GXContextGetSessionCount(m_context.get(), 0, "bank", &count), GX_OK);
  EXPECT_EQ(count, 0u);
  IGXObject* none = reinterpret_cast<IGXObject*>(0x1);
  EXPECT_NE(GXContextCreateSession(m_context.get(), 0, 60, "bank", "b1", nullptr, &none), GX_OK);
  EXPECT_EQ(none, nullptr);
  EXPECT_NE(GXContextDestroySession(m_context.get(), "bank", "b1", nullptr), GX_OK);
  EXPECT_EQ(GXContextDestroySession(m_context.get(), "shop", nullptr, nullptr), GXE_POINTER);
  // Still only s9. Neither the unknown application nor the null id added an entry.
  EXPECT_EQ(sessions->destroyed.size(), 1u);
}

TEST_F(ContextTest, SessionAndPrincipalFailWithoutTheirModules) {
  IGXObject* session = reinterpret_cast<IGXObject*>(0x1);
  EXPECT_EQ(GXContextGetSession(m_context.get(), 0, "shop", "s1", 0ul, &session), GXE_NOTAVAILABLE);
  EXPECT_EQ(session, nullptr);
  // The null application name gives GXE_POINTER although the module is missing too, so arguments
  // are checked before the lookup. The null session further down follows the same rule.
  EXPECT_EQ(GXContextGetSession(m_context.get(), 0, nullptr, "s1", 0ul, &session), GXE_POINTER);

  // A valid session, so that the failure can only come from the missing principal module.
  auto someSession = GXPtr<FakeSession>::Adopt(new FakeSession("s1"));
  IGXPrincipal* principal = reinterpret_cast<IGXPrincipal*>(0x1);
  EXPECT_EQ(GXGetPrincipal(someSession.get(), m_context.get(), 1, &principal), GXE_NOTAVAILABLE);
  EXPECT_EQ(principal, nullptr);
  EXPECT_EQ(GXGetPrincipal(nullptr, m_context.get(), 1, &principal), GXE_POINTER);
}

// A context in front of a server context that counts the lookups reaching
// it; with `answersGeneration` false it hides the generation face, as a
// context of another make would.
class CountingContext final : public IGXContext {
 public:
  // Share takes a reference to the inner context, so it lives at least as long as this wrapper.
  CountingContext(IGXContext* inner, bool answersGeneration)
      : m_inner(GXPtr<IGXContext>::Share(inner)), m_answersGeneration(answersGeneration) {}
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    // Must come before the forwarding at the end, since the inner context would answer the query
    // itself.
    if (iid == IID_IGXContextGeneration && !m_answersGeneration) {
      *out = nullptr;
      return GXE_NOINTERFACE;
    }
    // The wrapper has to answer for these itself. If they went to the inner context, a caller
    // would get a pointer past the wrapper and its lookups would not be counted.
    if (iid == IID_IGXContext || iid == IID_IGXObject || iid == IID_IUnknown) {
      *out = static_cast<IGXContext*>(this);
      AddRef();
      return GX_OK;
    }
    // Everything else, including the generation interface when it is allowed, comes from the inner
    // context. The number seen through the wrapper is therefore the one its registrations change.
    return m_inner->QueryInterface(iid, out);
  }
  GX_REFCOUNTED_IMPL(m_ref)
  HRESULT SetObject(const char* name, unsigned long a, unsigned long b, unsigned long c, IGXObject* object,
                    unsigned long d, unsigned long e, unsigned long f) override {
    return m_inner->SetObject(name, a, b, c, object, d, e, f);
  }
  HRESULT GetObject(const char* name, unsigned long a, unsigned long b, unsigned long c, IGXObject** out,
                    unsigned long d) override {
    // A plain int is enough, because the tests that use this class call it from one thread.
    ++lookups;
    return m_inner->GetObject(name, a, b, c, out, d);
  }
  HRESULT RemoveObject(const char* name) override { return m_inner->RemoveObject(name); }
  int lookups = 0;

 private:
  ~CountingContext() = default;
  GXBasic m_ref;
  GXPtr<IGXContext> m_inner;
  bool m_answersGeneration;
};

// A kept service is looked up again exactly when a registration changed
// since (of its name or any other: the number is the contexts' own), and
// never gives what the context no longer holds under the name.
TEST_F(ContextTest, AKeptServiceIsLookedUpAgainOnlyAfterARegistrationChanged) {
  // What happens before the Get of a step. With none, the step shows what is kept when nothing has
  // changed.
  enum class Change { none, replace, other, remove, back, newContext };
  struct Step {
    const char* what;
    Change change;
    int id;       // the service Get gives (0: none)
    int lookups;  // lookups it took
  };
  // The steps run in order on one kept object and build on each other. After the removal, for
  // instance, one lookup finds nothing, and the next Get repeats that empty answer without asking
  // again. Registering another name costs a lookup although svc is the same, because the number
  // does not say which name changed.
  const Step steps[] = {
      {"the first Get looks up", Change::none, 1, 1},         {"the next is kept", Change::none, 1, 0},
      {"the name registered again", Change::replace, 2, 1},   {"kept again", Change::none, 2, 0},
      {"another name registered", Change::other, 2, 1},       {"the name removed", Change::remove, 0, 1},
      {"an absent name is kept too", Change::none, 0, 0},     {"registered back", Change::back, 1, 1},
      {"a context made elsewhere", Change::newContext, 1, 1},
  };
  auto first = NewService(1), second = NewService(2), other = NewService(3);
  ASSERT_EQ(Register("svc", first.get()), GX_OK);
  auto counting = GXPtr<CountingContext>::Adopt(new CountingContext(m_context.get(), true));
  {
    // The inner block ends the kept object before the references are counted at the end of the
    // test.
    GXKeptObject<ITestService> kept("svc", IID_ITestService);
    for (const Step& step : steps) {
      SCOPED_TRACE(step.what);
      // Declared outside the switch so that the new context is still alive during the Get and the
      // checks of this step.
      GXPtr<IGXContext> elsewhere;
      switch (step.change) {
        case Change::none: break;
        case Change::replace: Register("svc", second.get()); break;
        case Change::other: Register("other", other.get()); break;
        case Change::remove: m_context->RemoveObject("svc"); break;
        case Change::back: Register("svc", first.get()); break;
        case Change::newContext: elsewhere = GXPtr<IGXContext>::Adopt(GXCreateContext()); break;
      }
      // The counter runs on through all steps, so only the difference belongs to this one.
      const int before = counting->lookups;
      GXPtr<ITestService> got = kept.Get(counting.get());
      EXPECT_EQ(got ? got->Id() : 0, step.id);
      EXPECT_EQ(counting->lookups - before, step.lookups);
    }
    // Another context, even with the same names, has answers of its own.
    auto another = GXPtr<IGXContext>::Adopt(GXCreateContext());
    // The same name with a different service, so an answer carried over from the other context
    // would show the wrong id.
    another->SetObject("svc", 0, 0, 0, second.get(), 0, 0, 0);
    EXPECT_EQ(kept.Get(another.get())->Id(), 2);
    // Going back must give service 1 again. An answer is tied to the context it came from, not
    // only to the name.
    EXPECT_EQ(kept.Get(counting.get())->Id(), 1);
    EXPECT_FALSE(kept.Get(nullptr));
  }
  // The two are the test's and the registration in the context.
  EXPECT_EQ(first->Refs(), 2u) << "the holder's references go with it";
}

TEST_F(ContextTest, AContextWithoutTheGenerationFaceIsAskedEveryTime) {
  auto service = NewService(1);
  ASSERT_EQ(Register("svc", service.get()), GX_OK);
  // Without the interface there is no number to compare, so the kept object cannot know whether
  // its answer still holds and must look it up on every call.
  auto foreign = GXPtr<CountingContext>::Adopt(new CountingContext(m_context.get(), false));
  GXKeptObject<ITestService> kept("svc", IID_ITestService);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(kept.Get(foreign.get())->Id(), 1);
  EXPECT_EQ(foreign->lookups, 3);
}

// Readers on several threads while the name is registered again and again:
// every answer is a live service of the name (the sanitizers watch the
// rest), and the holder stops keeping once its replaced answers reach the
// bound, still answering right.
TEST_F(ContextTest, AKeptServiceStaysRightUnderConcurrentRegistrations) {
  // Both services are held by the test throughout, so a correct answer is one of these two ids at
  // any moment.
  auto a = NewService(1), b = NewService(2);
  ASSERT_EQ(Register("svc", a.get()), GX_OK);
  GXKeptObject<ITestService> kept("svc", IID_ITestService);
  std::atomic<bool> done{false};
  std::atomic<int> wrong{0};
  std::vector<std::thread> readers;
  for (int t = 0; t < 4; ++t)
    readers.emplace_back([&] {
      while (!done.load()) {
        GXPtr<ITestService> got = kept.Get(m_context.get());
        // A null pointer counts as wrong too, because the name is replaced but never removed while
        // the readers run.
        if (!got || (got->Id() != 1 && got->Id() != 2)) ++wrong;
      }
    });
  // Four times the bound, so there are enough registrations to pass it while the readers keep
  // asking.
  for (size_t i = 0; i < 4 * GXKeptObject<ITestService>::kMostReplaced; ++i) {
    Register("svc", (i % 2 ? a : b).get());
    // Gives the readers a chance to call Get between two registrations. Without that, many changes
    // could go by unseen and few answers would be replaced.
    std::this_thread::yield();
  }
  // The loop ends on an odd index and so registers a. This call changes the name once more, and
  // the id 2 expected at the end can only come from this last registration.
  Register("svc", b.get());
  // Set after the last registration and before the joins, since the readers stop only when they
  // see it.
  done = true;
  for (std::thread& reader : readers) reader.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_EQ(kept.Get(m_context.get())->Id(), 2) << "the last registration, past the bound";
}

}  // namespace
