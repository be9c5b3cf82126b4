// Sessions on the state tree and the synchroniser (LOCAL, driven clock):
// flags, ids (issued, adopted once, refused), data and the hidden event
// key, expiry end to end, groups and command 510.
#include <set>
#include <thread>

#include "gx/admin.h"
#include "gx/admin_codec.h"
#include "gx/bigendian.h"
#include "session_module.h"
#include "state_test_support.h"

using namespace statetest;

namespace {

// A caller's own generator: gives `next`, maps ids unchanged.
class FixedIds final : public IGXSessionIDGen {
 public:
  explicit FixedIds(std::string next) : m_next(std::move(next)) {}
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXSessionIDGen, this}});
  }
  // The counts are fixed because the tests keep these objects on the stack: no Release may delete
  // them.
  unsigned long AddRef() override { return 2; }
  unsigned long Release() override { return 1; }
  HRESULT GenerateSessID(unsigned long, unsigned long length, char* out) override {
    // Equal sizes are refused as well, since the terminator needs a byte of its own.
    if (length <= m_next.size()) return GXE_POINTER;
    std::memcpy(out, m_next.c_str(), m_next.size() + 1);
    return GX_OK;
  }
  HRESULT GenerateVariantID(const char* id, unsigned long, unsigned long length, char* out) override {
    return MapToBaseID(id, 0, length, out);
  }
  HRESULT MapToBaseID(const char* id, unsigned long, unsigned long length, char* out) override {
    if (std::strlen(id) >= length) return GXE_POINTER;
    std::strcpy(out, id);
    return GX_OK;
  }

 private:
  std::string m_next;
};

// Adds a session module and the group of "app" to the state fixture. Create and Get wrap the raw
// out pointers in owning ones, so a test drops a session by letting its pointer go.
struct Sessions : StateFixture {
  Sessions() {
    sessions = GXPtr<GXSessionModule>::Adopt(new GXSessionModule());
    // Set before any id is issued, so that issue times and Advance run on the same driven clock.
    sessions->SetClock(clock);
    sessions->Init(context.get());
    IGXSessionGroup* g = nullptr;
    EXPECT_EQ(sessions->GetSessionGroup("app", &g), GX_OK);
    group = GXPtr<IGXSessionGroup>::Adopt(g);
  }
  ~Sessions() override {
    // The group goes before the module is shut down, so the fixture holds no group past Uninit.
    group.reset();
    sessions->Uninit(nullptr);
    context->RemoveObject(GX_SESSION_MODULE_NAME);
  }
  std::string Issue() {
    char id[64] = {};
    EXPECT_EQ(sessions->GenerateSessID(0, sizeof id, id), GX_OK);
    return id;
  }
  // Expects success, so refusals are tested by calling CreateSession directly. Naming an event
  // also asks for the callback on timeout; without one the callback flags are 0.
  GXPtr<IGXSession> Create(const char* id = nullptr, unsigned long flags = 0, const char* event = nullptr,
                           unsigned long timeout = 0, IGXSessionIDGen* generator = nullptr) {
    IGXSession* made = nullptr;
    EXPECT_EQ(group->CreateSessionWithCB(flags, timeout, generator, id, event, event ? unsigned{GXDSYNC_CB_WHEN_TIMEOUT} : 0u,
                                         &made),
              GX_OK);
    return GXPtr<IGXSession>::Adopt(made);
  }
  GXPtr<IGXSession> Get(const std::string& id) {
    IGXSession* found = nullptr;
    // An id that is not found is still GX_OK, with a null session, so tests judge the returned
    // pointer and not the result.
    EXPECT_EQ(group->GetSession(id.c_str(), nullptr, 0, &found), GX_OK);
    return GXPtr<IGXSession>::Adopt(found);
  }
  static std::string IdOf(IGXSession* s) {
    char id[128] = {};
    s->GetSessionID(id, sizeof id);
    return id;
  }
  // Command 510 with these buffers: its result and the out bytes.
  HRESULT Count(const std::vector<uint8_t>& inbuf, size_t outSize, std::vector<uint8_t>* outBytes) {
    GXPtr<IGXAdmin> admin;
    EXPECT_EQ(sessions->QueryInterface(IID_IGXAdmin, admin.put_void()), GX_OK);
    auto in = GXPtr<IGXValList>::Adopt(GXCreateValList());
    auto out = GXPtr<IGXValList>::Adopt(GXCreateValList());
    auto input = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
    input->Alloc(inbuf.size());
    if (!inbuf.empty()) std::memcpy(input->GetAddress(), inbuf.data(), inbuf.size());
    auto output = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
    output->Alloc(outSize);
    // The fill makes bytes the command did not write recognisable in outBytes.
    std::memset(output->GetAddress(), 0xEE, outSize);
    GXAdminSetBuffer(in.get(), "inbuf", input.get());
    // Both buffers travel in the input list, the reply's buffer included; the handler looks for
    // "outbuf" there.
    GXAdminSetBuffer(in.get(), "outbuf", output.get());
    GXSetValListInt(in.get(), GXADMIN_SPECCMD, 510);
    HRESULT hr = admin->Execute(0, in.get(), out.get(), nullptr, 0, 0, 0, context.get(), nullptr);
    outBytes->assign(output->GetAddress(), output->GetAddress() + outSize);
    return hr;
  }
  // Builds the input of command 510: "app" with flags 0 becomes 8 bytes, three letters, the zero
  // and four bytes of big-endian flags.
  static std::vector<uint8_t> CountRequest(const std::string& app, uint32_t flags) {
    std::vector<uint8_t> bytes(app.begin(), app.end());
    bytes.push_back(0);
    uint8_t f[4];
    gx::be::put32(f, flags);
    bytes.insert(bytes.end(), f, f + 4);
    return bytes;
  }

  GXPtr<GXSessionModule> sessions;
  GXPtr<IGXSessionGroup> group;
};

}  // namespace

// The way back need not give the flags that went in: no scope flag comes back as DISTRIB, and
// LOCAL with CLUSTER comes back as LOCAL alone, because LOCAL is tested first.
TEST(SessionFlags, MapOntoStateFlagsAndBack) {
  struct Case {
    unsigned long session, state, back;
  };
  const Case cases[] = {
      {0, GXSTATE_DISTRIB, GXSESSION_DISTRIB},
      {GXSESSION_LOCAL | GXSESSION_CLUSTER, GXSTATE_LOCAL, GXSESSION_LOCAL},
      {GXSESSION_CLUSTER, GXSTATE_CLUSTER, GXSESSION_CLUSTER},
      {GXSESSION_PERSISTENT | GXSESSION_TIMEOUT_ABSOLUTE | GXSESSION_TIMEOUT_CREATE,
       GXSTATE_DISTRIB | GXSTATE_PERSISTENT | GXSTATE_TIMEOUT_ABSOLUTE | GXSTATE_TIMEOUT_CREATE,
       GXSESSION_DISTRIB | GXSESSION_PERSISTENT | GXSESSION_TIMEOUT_ABSOLUTE | GXSESSION_TIMEOUT_CREATE},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GXSessionToStateFlags(c.session), c.state) << c.session;
    EXPECT_EQ(GXStateToSessionFlags(c.state), c.back) << c.session;
    // The same answer must come out when the state flags take the detour through the
    // synchroniser's options, which is the form Execute receives.
    EXPECT_EQ(GXOptionsToSessionFlags(GXStateFlagsToOptions(c.state)), c.back) << c.session;
  }
}

TEST_F(Sessions, PersistenceSurvivesTheFlagsAndTheExpiryCallback) {
  // (The synchroniser keeps no persistent node of one engine alone.)
  auto s = Create(nullptr, GXSESSION_CLUSTER | GXSESSION_PERSISTENT, "E", 60);
  ASSERT_TRUE(s);
  unsigned long flags = 0;
  ASSERT_EQ(s->GetSessionFlags(&flags), GX_OK);
  EXPECT_EQ(flags, GXSESSION_CLUSTER | GXSESSION_PERSISTENT);
  EXPECT_EQ(s->GetSessionFlags(nullptr), GXE_POINTER);
  const std::string id = IdOf(s.get());
  // Dropping the pointer does not end the session; its node stays in the tree and expires there.
  s.reset();
  // One second past the timeout of 60. Time moves only by Advance, and CheckTimeout then looks for
  // expired nodes.
  Advance(61);
  module->CheckTimeout();
  auto triggers = events->Triggers();
  ASSERT_EQ(triggers.size(), 1u);
  // The event's list carries session flags, not the options the synchroniser handed to Execute.
  EXPECT_EQ(GXGetValListInt(triggers[0].values.get(), GX_CB_KEY_FLAGS),
            static_cast<int32_t>(GXSESSION_CLUSTER | GXSESSION_PERSISTENT));
}

TEST_F(Sessions, AnExpiredSessionTriggersItsEventAndNeverComesBack) {
  const std::string s = Issue();
  // The returned pointer is a temporary, so only the tree holds the session when it expires.
  ASSERT_TRUE(Create(s.c_str(), 0, "E", 60));
  Advance(61);
  module->CheckTimeout();
  auto triggers = events->Triggers();
  ASSERT_EQ(triggers.size(), 1u);
  EXPECT_EQ(triggers[0].name, "E");
  EXPECT_EQ(Text(triggers[0].values.get(), GX_CB_KEY_APP), "app");
  // The path and the hidden key are internal: Execute replaces the first by the application's name
  // and takes the second off.
  EXPECT_FALSE(Holds(triggers[0].keys, GX_CB_KEY_PATH));
  EXPECT_FALSE(Holds(triggers[0].keys, GX_SESSION_CB_AE_KEY));
  EXPECT_FALSE(Get(s));
  IGXSession* again = nullptr;
  // Creating the session already took the id out of the issued set, so expiry does not make it
  // usable again.
  EXPECT_EQ(group->CreateSession(0, 0, nullptr, s.c_str(), &again), GXE_NOTAVAILABLE);
  EXPECT_EQ(again, nullptr);
}

TEST_F(Sessions, TheCallbackNeedsItsKeyAndNamesTheApplicationOnlyWhenThePathHasOne) {
  struct Case {
    const char* path;
    const char* app;
  };
  // "/s1" and "s1" have no two slashes, so no application is set. In "//s1" the slashes are at 0
  // and 1 with nothing between them, which sets an empty name.
  const Case cases[] = {{"/gxsessroot/shop/s1", "shop"}, {"/s1", "<none>"}, {"s1", "<none>"}, {"//s1", ""}};
  for (const Case& c : cases) {
    auto list = List({{GX_SESSION_CB_AE_KEY, "E"}, {GX_CB_KEY_PATH, c.path}});
    EXPECT_EQ(sessions->Execute(list.get()), GX_OK) << c.path;
    EXPECT_EQ(Text(list.get(), GX_CB_KEY_APP), c.app) << c.path;
    EXPECT_EQ(Text(list.get(), GX_CB_KEY_PATH), "<none>") << c.path;
  }
  EXPECT_EQ(sessions->Execute(List({{GX_CB_KEY_PATH, "/gxsessroot/shop/s1"}}).get()), GXE_SESSION_NOEVENTKEY);
  EXPECT_EQ(sessions->Execute(nullptr), GXE_SESSION_NOEVENTKEY);
  // The four paths each triggered once; the two calls without an event key triggered nothing.
  EXPECT_EQ(events->Triggers().size(), 4u);
}

TEST_F(Sessions, GeneratedIdsAreRandomHexAndTheBufferMustHoldThem) {
  std::set<std::string> seen;
  // 10000 ids stay below the 65536 the module remembers, so none is pushed out during the loop.
  for (int i = 0; i < 10000; ++i) {
    std::string id = Issue();
    ASSERT_EQ(id.size(), 32u);
    ASSERT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos) << id;
    seen.insert(id);
  }
  EXPECT_EQ(seen.size(), 10000u);
  char small[33];
  // 32 digits and a terminator make 33 the smallest length accepted.
  EXPECT_EQ(sessions->GenerateSessID(0, 32, small), GXE_POINTER);
  EXPECT_EQ(sessions->GenerateSessID(0, 33, small), GX_OK);
  EXPECT_EQ(std::strlen(small), 32u);
  EXPECT_EQ(sessions->GenerateSessID(0, 33, nullptr), GXE_POINTER);
  char mapped[8];
  // Seven characters need 8 bytes; at 7 the copy is refused instead of being cut.
  EXPECT_EQ(sessions->MapToBaseID("abcdefg", 0, 7, mapped), GXE_POINTER);
  EXPECT_EQ(sessions->MapToBaseID("abcdefg", 0, 8, mapped), GX_OK);
  EXPECT_STREQ(mapped, "abcdefg");
}

TEST_F(Sessions, OnlyAnIssuedIdIsAdoptedOnceWithinItsLife) {
  // Without an id the module makes one, which is not an issued id.
  auto made = Create();
  ASSERT_TRUE(made);
  EXPECT_EQ(IdOf(made.get()).size(), 32u);
  // An id made for a session directly must not enter the issued set, or a caller could hand it
  // back.
  EXPECT_EQ(sessions->IssuedIds(), 0u);

  const std::string issued = Issue();
  auto adopted = Create(issued.c_str());
  ASSERT_TRUE(adopted);
  EXPECT_EQ(IdOf(adopted.get()), issued);
  // Issued before the clock moves and never used, so that age alone is the reason for its refusal.
  const std::string old = Issue();
  Advance(601);  // SESSION\IssuedIdLifeSeconds: 600
  struct Case {
    std::string id;
    HRESULT hr;
  };
  // The first five are refused with the result NewSessionId gives for a bad id. The 100 characters
  // get a different error, one that NewSessionId does not return for a given id.
  const Case cases[] = {
      {issued, GXE_NOTAVAILABLE},                        // adopted once already
      {old, GXE_NOTAVAILABLE},                           // issued too long ago
      {"0123456789abcdef0123456789abcdef", GXE_NOTAVAILABLE},  // never issued
      {"a/b", GXE_NOTAVAILABLE},
      {"", GXE_NOTAVAILABLE},
      {std::string(100, 'a'), GXE_POINTER},
  };
  for (const Case& c : cases) {
    IGXSession* out = nullptr;
    EXPECT_EQ(group->CreateSession(0, 0, nullptr, c.id.c_str(), &out), c.hr) << c.id;
    // A refused creation must leave the out pointer null.
    EXPECT_EQ(out, nullptr) << c.id;
  }
  unsigned long count = 0;
  ASSERT_EQ(group->GetSessionCount(0, &count), GX_OK);
  // The sessions of made and adopted; the refused attempts added no node.
  EXPECT_EQ(count, 2u);
  // Logged once a minute, with the count held back.
  EXPECT_EQ(log->RecordsOf(GXE_SESSION_BADID).size(), 1u);

  // A caller's own generator is trusted for what it makes, in the id form.
  FixedIds mine("my.id-1"), bad("a/b");
  auto own = Create(nullptr, 0, nullptr, 0, &mine);
  ASSERT_TRUE(own);
  EXPECT_EQ(IdOf(own.get()), "my.id-1");
  IGXSession* out = nullptr;
  // The generator itself reports success, but the slash fails GXSessionIdFits, so no session is
  // made.
  EXPECT_EQ(group->CreateSession(0, 0, &bad, nullptr, &out), GXE_NOTAVAILABLE);
}

TEST_F(Sessions, IdsOfAnotherFormNeverReachTheTree) {
  auto s = Create();
  const std::string id = IdOf(s.get());
  // Each of these breaks the id form by a slash, a backslash, emptiness or length. The last is the
  // full path of a real session, which must not work as a way to reach it.
  for (const std::string& bad : {std::string("a/b"), std::string(""), std::string(100, 'a'), std::string("..\\x"),
                                 std::string("/gxsessroot/app/") + id}) {
    // Starts as a non-null value, so the test for null below proves that GetSession clears it.
    IGXSession* found = reinterpret_cast<IGXSession*>(1);
    EXPECT_EQ(group->GetSession(bad.c_str(), nullptr, 0, &found), GX_OK) << bad;
    EXPECT_EQ(found, nullptr) << bad;
    EXPECT_EQ(group->DestroySession(bad.c_str(), nullptr), GXE_NOTAVAILABLE) << bad;
  }
  // The real session is still there after all the refused calls, including the DestroySession
  // given its path.
  EXPECT_TRUE(Get(id));
  EXPECT_FALSE(Get("nobody"));
  EXPECT_EQ(group->DestroySession(id.c_str(), nullptr), GX_OK);
  EXPECT_FALSE(Get(id));
  // Null arguments are an error, unlike an id that is merely malformed or unknown.
  EXPECT_EQ(group->GetSession(nullptr, nullptr, 0, nullptr), GXE_POINTER);
}

TEST_F(Sessions, DataIsSavedWithoutShowingTheHiddenKey) {
  auto s = Create(nullptr, 0, "E", 600);
  const std::string id = IdOf(s.get());
  IGXValList* read = nullptr;
  ASSERT_EQ(s->GetSessionData(&read), GX_OK);
  GXPtr<IGXValList> data = GXPtr<IGXValList>::Adopt(read);
  // The event's key is already stored with the session, yet the caller's view of the data counts
  // as empty.
  EXPECT_EQ(data->GetCount(), 0u);
  // Changes the list that GetSessionData gave out; SaveSession stores it without another call to
  // set it.
  GXSetValListString(data.get(), "cart", "3 items");
  ASSERT_EQ(s->SaveSession(0), GX_OK);

  auto found = Get(id);
  ASSERT_TRUE(found);
  ASSERT_EQ(found->GetSessionData(&read), GX_OK);
  GXPtr<IGXValList> again = GXPtr<IGXValList>::Adopt(read);
  EXPECT_EQ(Text(again.get(), "cart"), "3 items");
  EXPECT_EQ(Text(again.get(), GX_SESSION_CB_AE_KEY), "<none>");
  // A found session that sets new data keeps the event for the expiry.
  ASSERT_EQ(found->SetSessionData(List({{"cart", "empty"}}).get()), GX_OK);
  ASSERT_EQ(found->SaveSession(0), GX_OK);
  IGXValList* node = nullptr;
  // Reads the node itself, past the session object, to see what is really stored: the key that the
  // session hides has survived the replacement of its data.
  ASSERT_EQ(Find(("/gxsessroot/app/" + id).c_str())->GetData(nullptr, &node), GX_OK);
  EXPECT_EQ(Text(node, GX_SESSION_CB_AE_KEY), "E");
  EXPECT_EQ(Text(node, "cart"), "empty");
  node->Release();

  // Four bytes are exactly "app" and its terminator, so this is the smallest buffer that can
  // succeed.
  char app[4] = "xxx";
  EXPECT_EQ(found->GetSessionApp(app, 0), GXE_POINTER);
  EXPECT_EQ(found->GetSessionApp(app, sizeof app), GX_OK);
  EXPECT_STREQ(app, "app");
  EXPECT_EQ(group->GetGroupApp(app, 0), GXE_POINTER);
  GXPtr<IGXLock> lock;
  // A session also offers the lock interface; here it is locked and unlocked by the same thread.
  EXPECT_EQ(found->QueryInterface(IID_IGXLock, lock.put_void()), GX_OK);
  EXPECT_EQ(lock->Lock(0, nullptr, 0), GX_OK);
  EXPECT_EQ(lock->Unlock(0, nullptr, 0), GX_OK);
}

TEST_F(Sessions, AGroupOutlivesTheRemovalOfItsApplicationsNode) {
  // The group keeps its application's node; someone removes that node once
  // it holds no session (only a leaf can go), and the group finds it again.
  auto tree = Tree(GX_SESSION_ROOT);
  auto first = Create();
  const std::string old = IdOf(first.get());
  // The session pointer is let go first, then the session is destroyed by id, which leaves the
  // application's node without children.
  first.reset();
  ASSERT_EQ(group->DestroySession(old.c_str(), nullptr), GX_OK);
  ASSERT_EQ(tree->DeleteStateChild("app"), GX_OK);
  EXPECT_FALSE(Find("/gxsessroot/app"));
  // The group must not go on using the node it knew: creation has to put a new one into the tree,
  // where the lookups below find it.
  auto after = Create();
  ASSERT_TRUE(after);
  const std::string id = IdOf(after.get());
  EXPECT_TRUE(Get(id));
  unsigned long count = 0;
  ASSERT_EQ(group->GetSessionCount(0, &count), GX_OK);
  EXPECT_EQ(count, 1u);
  ASSERT_EQ(group->DestroySession(id.c_str(), nullptr), GX_OK);
  ASSERT_EQ(tree->DeleteStateChild("app"), GX_OK);
  // With the node gone again the count is 0 and still a success, and a lookup finds nothing
  // instead of failing.
  EXPECT_EQ(group->GetSessionCount(0, &count), GX_OK);
  EXPECT_EQ(count, 0u);
  EXPECT_FALSE(Get(id));
}

TEST_F(Sessions, TwoThreadsAskingForANewGroupGetTheSameOne) {
  // Every round uses a new name, so both threads may find the map without it. Without the lock
  // around search and insertion, they could each make a group.
  for (int round = 0; round < 20; ++round) {
    const std::string app = "new" + std::to_string(round);
    IGXSessionGroup* seen[2] = {};
    std::thread a([&] { sessions->GetSessionGroup(app.c_str(), &seen[0]); });
    std::thread b([&] { sessions->GetSessionGroup(app.c_str(), &seen[1]); });
    a.join();
    b.join();
    ASSERT_NE(seen[0], nullptr);
    EXPECT_EQ(seen[0], seen[1]);
    // Each call gave its own reference, even though both pointers are the same.
    seen[0]->Release();
    seen[1]->Release();
  }
  IGXSessionGroup* out = nullptr;
  // A name of 100 characters is over the length limit and is refused before a group is made for
  // it.
  EXPECT_EQ(sessions->GetSessionGroup(std::string(100, 'a').c_str(), &out), GXE_POINTER);
  EXPECT_EQ(sessions->GetSessionGroup(nullptr, &out), GXE_POINTER);
}

TEST_F(Sessions, CommandFiveTenCountsTheSessionsOfOneApplication) {
  std::vector<uint8_t> out;
  ASSERT_EQ(Count(CountRequest("app", 0), 6, &out), GX_OK);
  // The length 4 in two bytes, then a count of 0 in four: six bytes, the smallest output accepted.
  EXPECT_EQ(out, (std::vector<uint8_t>{0, 4, 0, 0, 0, 0}));
  for (int i = 0; i < 3; ++i) Create();
  ASSERT_EQ(Count(CountRequest("app", 0), 8, &out), GX_OK);
  // With 8 bytes of room the reply still takes 6, and the last two keep their fill.
  EXPECT_EQ(out, (std::vector<uint8_t>{0, 4, 0, 0, 0, 3, 0xEE, 0xEE}));
  unsigned long count = 0;
  ASSERT_EQ(GXContextGetSessionCount(context.get(), 0, "app", &count), GX_OK);
  EXPECT_EQ(count, 3u);

  struct Bad {
    std::vector<uint8_t> in;
    size_t outSize;
  };
  std::vector<uint8_t> noFlags = CountRequest("app", 0);
  noFlags.pop_back();
  // In turn: an output one byte too small, flags cut to three bytes (7 where 8 are needed), a name
  // with no zero, and an empty input.
  const Bad bad[] = {{CountRequest("app", 0), 5}, {noFlags, 6}, {{'a', 'p', 'p'}, 6}, {{}, 6}};
  for (const Bad& b : bad) {
    EXPECT_EQ(Count(b.in, b.outSize, &out), GXE_NOTAVAILABLE) << b.in.size() << " " << b.outSize;
    // The output is checked before the reply is written, so a refusal leaves the fill in every
    // byte.
    EXPECT_EQ(out, std::vector<uint8_t>(b.outSize, 0xEE)) << "nothing written";
  }
}

TEST_F(Sessions, TheBaseLibraryReachesTheModuleThroughTheContext) {
  IGXObject* made = nullptr;
  // No group for "shop" exists yet; asking through the context makes it on demand.
  ASSERT_EQ(GXContextCreateSession(context.get(), 0, 60, "shop", nullptr, nullptr, &made), GX_OK);
  GXPtr<IGXSession> session;
  ASSERT_EQ(made->QueryInterface(IID_IGXSession, session.put_void()), GX_OK);
  made->Release();
  const std::string id = IdOf(session.get());
  IGXObject* found = nullptr;
  ASSERT_EQ(GXContextGetSession(context.get(), 0, "shop", id.c_str(), 0ul, &found), GX_OK);
  found->Release();
  // "forged" has the form of an id but names no session. Through the context this is an error,
  // where the group's own GetSession reports success with null.
  EXPECT_NE(GXContextGetSession(context.get(), 0, "shop", "forged", 0ul, &found), GX_OK);
  EXPECT_EQ(found, nullptr);
  // The id was never issued, so the rule of NewSessionId holds on this way in too.
  EXPECT_EQ(GXContextCreateSession(context.get(), 0, 60, "shop", "forged", nullptr, &made), GXE_NOTAVAILABLE);
  unsigned long count = 0;
  ASSERT_EQ(GXContextGetSessionCount(context.get(), 0, "shop", &count), GX_OK);
  // Only the first creation counts; the refused one left nothing behind.
  EXPECT_EQ(count, 1u);
}
