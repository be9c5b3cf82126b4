// GXAppLogic over real value lists, a buffering stream and a context: the
// arguments kept between ExecuteBefore and ExecuteAfter, what the operations
// leave in the output for the pipeline's steps, the kept configuration and
// streams, and the context services found by name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gx/applogic.h"
#include "gx/context_functions.h"
#include "gx/eventlog.h"
#include "gx/queryloader.h"
#include "gx/iids.h"
#include "gx/object.h"
#include "gx/ptr.h"
#include "gx/reposit.h"
#include "gx/stream.h"
#include "gx/value.h"
#include "session_fakes.h"

namespace {

// Drives an application logic object through runs: ExecuteBefore hands it the input, the output
// and the context, its operations work on them, and ExecuteAfter makes it let go. Operations that
// need a run answer kNoService outside one. Their effects are read from the output list and the
// buffering stream, or from fakes registered in the context under the names the object looks up.
// Reference counts are compared before and after, so a reference that is leaked or dropped too
// often shows up. Fakes that live on the stack or in the fixture have to be removed from the
// context before they are destroyed.
constexpr HRESULT kNoService = GXE_NOTAVAILABLE;

class RecordingLog final : public IGXEventLog {
 public:
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXEventLog, this}});
  }
  // Counts without deleting at zero, because the log is a fixture member. It starts at 1 for the
  // fixture itself.
  unsigned long AddRef() override { return ++refs; }
  unsigned long Release() override { return --refs; }
  HRESULT Initialize() override { return GX_OK; }
  HRESULT SetSchedule(unsigned long, unsigned long) override { return GX_OK; }
  HRESULT WriteLog(long severity, unsigned long flag, const char* text) override {
    // One line per record, severity/flag and then the text, for example "2/7 from the run".
    records.push_back(std::to_string(severity) + "/" + std::to_string(flag) + " " + text);
    return GX_OK;
  }
  HRESULT Flush() override { return GX_OK; }
  unsigned long refs = 1;
  std::vector<std::string> records;
};

// Release answers the count that remains, so taking and returning one reference reads the count
// without changing it: 1 goes to 2 and back, and 1 is returned.
unsigned long Count(IUnknown* o) {
  o->AddRef();
  return o->Release();
}

class AppLogic : public ::testing::Test {
 protected:
  void SetUp() override {
    tagGXVAL v{};
    // The stream travels in the input list as an object value named "GX_stream", which is where
    // the run's streaming calls get it from.
    v.vt = GXVT_UNKNOWN;
    v.punkVal = stream.get();
    ASSERT_EQ(in->SetVal("GX_stream", &v), GX_OK);
    ASSERT_EQ(context->SetObject("IID_IGXEventLog", 0, 0, 0, &log, 0, 0, 0), GX_OK);
  }
  // log is declared after context and so is destroyed first. Without this the context would still
  // hold a pointer to it when it is destroyed in turn.
  void TearDown() override { context->RemoveObject("IID_IGXEventLog"); }
  HRESULT Before() { return logic->ExecuteBefore(0, in.get(), out.get(), nullptr, 0, 0, 0, context.get(), nullptr); }
  HRESULT After(HRESULT result) {
    return logic->ExecuteAfter(0, in.get(), out.get(), nullptr, 0, 0, 0, context.get(), nullptr, result);
  }
  std::string Written() { return GXStreamBufferText(stream.get()); }
  std::string Text(const std::string& name) {
    const char* text = nullptr;
    // A missing value, a value that is not text and a null text all become "(none)", so
    // std::string is not built from a null pointer.
    return GXGetValListString(out.get(), name.c_str(), &text) == GX_OK && text ? text : "(none)";
  }

  GXPtr<IGXAppLogic> logic = GXPtr<IGXAppLogic>::Adopt(GXCreateAppLogic());
  GXPtr<IGXValList> in = GXPtr<IGXValList>::Adopt(GXCreateValList());
  GXPtr<IGXValList> out = GXPtr<IGXValList>::Adopt(GXCreateValList());
  GXPtr<IGXStreamBuffer> stream = GXPtr<IGXStreamBuffer>::Adopt(GXCreateStreamBuffer(nullptr));
  GXPtr<IGXContext> context = GXPtr<IGXContext>::Adopt(GXCreateContext());
  RecordingLog log;
};

TEST_F(AppLogic, TheRunsArgumentsAreKeptFromBeforeToAfter) {
  ASSERT_TRUE(logic);
  // Taken before the run starts, as the baseline the counts must return to once ExecuteAfter has
  // run.
  const unsigned long inputRefs = Count(in.get()), contextRefs = Count(context.get());
  // Nothing kept yet: no stream, no output, no context.
  EXPECT_EQ(logic->StreamResult("early"), kNoService);
  EXPECT_EQ(logic->Result(nullptr, nullptr), kNoService);
  EXPECT_EQ(logic->Log(1, 0, "early"), kNoService);

  ASSERT_EQ(Before(), GX_OK);
  EXPECT_GT(Count(in.get()), inputRefs);
  EXPECT_EQ(logic->StreamResultHeader("Content-Type: text/plain\n\n"), GX_OK);
  EXPECT_EQ(logic->StreamResult("hello "), GX_OK);
  // The two numbers in the call are offset and length: 1 and 5 select "world" and leave out the x
  // and the y at the ends.
  const unsigned char bytes[] = {'x', 'w', 'o', 'r', 'l', 'd', 'y'};
  EXPECT_EQ(logic->StreamResultBinary(bytes, 1, 5), GX_OK);
  EXPECT_EQ(logic->StreamResultBinary(nullptr, 0, 3), GXE_POINTER);
  EXPECT_EQ(Written(), "Content-Type: text/plain\n\nhello world");

  auto values = GXPtr<IGXValList>::Adopt(GXCreateValList());
  GXSetValListString(values.get(), "title", "Accounts");
  GXSetValListInt(values.get(), "rows", 3);
  // Result does two things: it copies the values to the output list and streams the text. It also
  // leaves the status under "GX_res", checked below as an error-typed value holding GX_OK.
  EXPECT_EQ(logic->Result(values.get(), "!"), GX_OK);
  EXPECT_EQ(Text("title"), "Accounts");
  EXPECT_EQ(GXGetValListInt(out.get(), "rows"), 3);
  uint16_t type = 0;
  GXVALUE res{};
  ASSERT_EQ(GXGetValList(out.get(), "GX_res", &type, &res), GX_OK);
  EXPECT_EQ(type & GXVT_TYPEMASK, GXVT_ERROR);
  EXPECT_EQ(res.codeVal, GX_OK);
  EXPECT_EQ(Written(), "Content-Type: text/plain\n\nhello world!");

  // With no list given, the variable goes to the run's output. Its attributes are stored next to
  // it under the name plus a suffix, such as "lang.maxage".
  EXPECT_EQ(logic->SetVariable(nullptr, "lang", "de", 3600, "example.org", "/", 1), GX_OK);
  EXPECT_EQ(Text("lang"), "de");
  EXPECT_EQ(GXGetValListInt(out.get(), "lang.maxage"), 3600);
  EXPECT_EQ(Text("lang.domain"), "example.org");
  EXPECT_EQ(Text("lang.path"), "/");
  EXPECT_EQ(GXGetValListInt(out.get(), "lang.secure"), 1);
  // An empty name is refused with the same code as a null pointer.
  EXPECT_EQ(logic->SetVariable(nullptr, "", "x", 0, nullptr, nullptr, 0), GXE_POINTER);

  EXPECT_EQ(logic->Log(GX_SEV_WARNING, 7, "from the run"), GX_OK);
  EXPECT_EQ(log.records, (std::vector<std::string>{"2/7 from the run"}));

  // After gives everything up and answers its last argument.
  EXPECT_EQ(After(0x80110007), static_cast<HRESULT>(0x80110007));
  EXPECT_EQ(Count(in.get()), inputRefs);
  EXPECT_EQ(Count(context.get()), contextRefs);
  EXPECT_EQ(logic->StreamResult("late"), kNoService);
}

TEST_F(AppLogic, CacheRequestsAreLeftAsTheCacheStepReadsThem) {
  ASSERT_EQ(Before(), GX_OK);
  // The answer comes from the input list: it changes from 0 to 1 when the flag is set there in the
  // middle of the run.
  EXPECT_EQ(logic->IsCached(), 0);
  tagGXVAL flag{};
  flag.vt = GXVT_BOOL;
  flag.ulVal = 1;
  in->SetVal(GX_REPOSIT_IS_PERSIST, &flag);
  EXPECT_EQ(logic->IsCached(), 1);

  EXPECT_EQ(logic->SetCacheCriteria(GX_REPOSIT_TIMEOUT_FIXED | 30, 50, "qty=1-10,region=EU|US"), GX_OK);
  EXPECT_EQ(Text(GX_REPOSIT_PERSIST), "qty=1-10,region=EU|US");
  // The flag bit and the 30 share one integer. The value is read back as signed and cast so that
  // the comparison is made unsigned.
  EXPECT_EQ(static_cast<uint32_t>(GXGetValListInt(out.get(), GX_REPOSIT_PERSIST_TIMEOUT)),
            GX_REPOSIT_TIMEOUT_FIXED | 30);
  EXPECT_EQ(GXGetValListInt(out.get(), GX_REPOSIT_PERSIST_CACHESIZE), 50);
  EXPECT_EQ(logic->SkipCache(), GX_OK);
  uint16_t type = 0;
  GXVALUE skip{};
  ASSERT_EQ(GXGetValList(out.get(), GX_REPOSIT_PERSIST_SKIP, &type, &skip), GX_OK);
  EXPECT_NE(skip.ulVal, 0u);

  const char* first = "{4C52BAE1-5B90-11CF-A87B-0020AFED9A82}";
  const char* second = "{99DF29F0-2A43-11D1-B6C2-0060082BEECF}";
  GUID firstId{}, secondId{}, read{};
  ASSERT_EQ(GXStringToGUID(first, &firstId), GX_OK);
  ASSERT_EQ(GXStringToGUID(second, &secondId), GX_OK);
  // Count keys with numbered entries from 1.
  EXPECT_EQ(logic->DeleteCache(first), GX_OK);
  EXPECT_EQ(logic->DeleteCache(second), GX_OK);
  EXPECT_EQ(GXGetValListInt(out.get(), GX_REPOSIT_DELCACHE), 2);
  ASSERT_EQ(GXGetValListGUID(out.get(), (std::string(GX_REPOSIT_DELCACHE) + "_2").c_str(), &read), GX_OK);
  EXPECT_EQ(read, secondId);
  EXPECT_EQ(logic->RemoveAllCachedResults(first), GX_OK);
  // Each kind of request numbers its own entries: this one starts at "_1" although two deletions
  // have already been recorded.
  ASSERT_EQ(GXGetValListGUID(out.get(), (std::string(GX_REPOSIT_REMALLELEM) + "_1").c_str(), &read), GX_OK);
  EXPECT_EQ(read, firstId);
  // A removal carries its criteria marshalled beside the class id.
  auto criteria = GXPtr<IGXValList>::Adopt(GXCreateValList());
  GXSetValListString(criteria.get(), "region", "EU");
  // One removal leaves two values with the same number, the class id under "guid_1" and the
  // criteria under "crit_1", so a reader can pair them.
  EXPECT_EQ(logic->RemoveCachedResult(first, criteria.get()), GX_OK);
  ASSERT_EQ(GXGetValListGUID(out.get(), (std::string(GX_REPOSIT_REMELEM) + "guid_1").c_str(), &read), GX_OK);
  EXPECT_EQ(read, firstId);
  const uint8_t* bytes = nullptr;
  unsigned long length = 0;
  ASSERT_EQ(GXGetValListBLOB(out.get(), (std::string(GX_REPOSIT_REMELEM) + "crit_1").c_str(), &bytes, &length),
            GX_OK);
  // Unmarshalled into a new list, so "region" can have come only from the stored bytes.
  auto back = GXPtr<IGXValList>::Adopt(GXCreateValList());
  GXPtr<IGXMarshal> marshal;
  ASSERT_EQ(back->QueryInterface(IID_IGXMarshal, marshal.put_void()), GX_OK);
  ASSERT_EQ(marshal->Unmarshal(bytes, length), GX_OK);
  const char* region = nullptr;
  ASSERT_EQ(GXGetValListString(back.get(), "region", &region), GX_OK);
  EXPECT_STREQ(region, "EU");
  // Refusals: no text, a text that is no id, no criteria.
  EXPECT_EQ(logic->DeleteCache(nullptr), GXE_POINTER);
  EXPECT_NE(logic->DeleteCache("not an id"), GX_OK);
  EXPECT_EQ(logic->RemoveCachedResult(first, nullptr), GXE_POINTER);
  // The refused calls left the count at 2: a request is checked before it is counted, so no number
  // is left without an entry.
  EXPECT_EQ(GXGetValListInt(out.get(), GX_REPOSIT_DELCACHE), 2);
  After(0);
}

TEST_F(AppLogic, ConfigurationAndStreamsAreKeptForTheObjectsLife) {
  // Kept without a run, and across runs.
  EXPECT_EQ(logic->SetAppLogicConfig("sticky_cookie_name", "GX_jst"), GX_OK);
  char buffer[256];
  EXPECT_EQ(logic->GetAppLogicConfig("sticky_cookie_name", buffer, sizeof buffer), GX_OK);
  EXPECT_STREQ(buffer, "GX_jst");
  // "GX_jst" has six characters and needs seven bytes with the terminator. The buffer is then
  // emptied, not filled with a shortened value.
  EXPECT_EQ(logic->GetAppLogicConfig("sticky_cookie_name", buffer, 6), 0x80240006) << "no room for the terminator";
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(logic->GetAppLogicConfig("missing", buffer, sizeof buffer), kNoService);
  // A null value removes the entry, and a later read answers as for a name that was not set.
  EXPECT_EQ(logic->SetAppLogicConfig("sticky_cookie_name", nullptr), GX_OK);
  EXPECT_EQ(logic->GetAppLogicConfig("sticky_cookie_name", buffer, sizeof buffer), kNoService);

  const unsigned long before = Count(stream.get());
  EXPECT_EQ(logic->SetAppLogicStream(3, stream.get()), GX_OK);
  IGXStream* got = nullptr;
  ASSERT_EQ(logic->GetAppLogicStream(3, &got), GX_OK);
  EXPECT_EQ(got, static_cast<IGXStream*>(stream.get()));
  // GetAppLogicStream hands out a reference of its own, which the caller has to release.
  got->Release();
  // got still holds the address from the call above, so the null check that follows shows that a
  // failed lookup clears it.
  EXPECT_EQ(logic->GetAppLogicStream(4, &got), kNoService);
  EXPECT_EQ(got, nullptr);
  // Null gives up the kept stream, and the count falls back to its value from before it was set.
  EXPECT_EQ(logic->SetAppLogicStream(3, nullptr), GX_OK);
  EXPECT_EQ(Count(stream.get()), before);
}

TEST_F(AppLogic, ServicesNotRegisteredOrNotYetProvidedAnswer8024000D) {
  ASSERT_EQ(Before(), GX_OK);
  // The pointers start as null and are checked again at the end, so a refused call must not leave
  // anything in them.
  IGXQuery* query = nullptr;
  IGXHierQuery* hier = nullptr;
  IGXDataConnSet* set = nullptr;
  IGXObject* object = nullptr;
  IGXOrder* order = nullptr;
  EXPECT_EQ(logic->CreateQuery(&query), kNoService);
  EXPECT_EQ(logic->CreateHierQuery(&hier), kNoService);
  EXPECT_EQ(logic->CreateDataConnSet(0, &set), kNoService);
  EXPECT_EQ(logic->LoadQuery("q.gxq", "q", 0, nullptr, &query), kNoService);
  EXPECT_EQ(logic->NewRequest("AppLogic/Other", nullptr, nullptr, 0, 0, 0), kNoService);
  EXPECT_EQ(logic->NewRequestAsync("AppLogic/Other", nullptr, nullptr, 0, 0, 0, &order), kNoService);
  EXPECT_EQ(logic->EvalTemplate("page.html", nullptr, nullptr, nullptr, nullptr), kNoService);
  // The buffer form takes the buffer over even without a template module.
  EXPECT_EQ(logic->EvalTemplateBuffer(new unsigned char[4]{'a', 'b', 'c', 0}, 3, nullptr, nullptr, nullptr, nullptr),
            kNoService);
  EXPECT_EQ(logic->GetStateTreeRoot(0, "root", &object), kNoService);
  // Starts non-zero to show that it is cleared on failure: a caller that ignores the result code
  // does not see a granted right.
  unsigned long granted = 7;
  EXPECT_EQ(logic->IsAuthorized("d", "acl", "read", 0, 0, nullptr, nullptr, &granted), kNoService);
  EXPECT_EQ(granted, 0u);
  char text[16] = "x";
  EXPECT_EQ(logic->EvalExpression("1+1", 0, nullptr, nullptr, text, sizeof text), kNoService);
  EXPECT_STREQ(text, "");
  EXPECT_EQ(query, nullptr);
  EXPECT_EQ(hier, nullptr);
  EXPECT_EQ(set, nullptr);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(order, nullptr);
  After(0);
}

// GetSession finds the caller's session by the id in the run's input; the
// session found or made last is the one SaveSession and DestroySession act on.
TEST_F(AppLogic, TheRunsSessionIsTheOneFoundOrMadeLast) {
  auto* sessions = new FakeSessionModule();
  ASSERT_EQ(context->SetObject(GX_SESSION_MODULE_NAME, 0, 0, 0, static_cast<IGXModuleSession*>(sessions), 0, 0, 0),
            GX_OK);
  // The context now holds the reference that keeps the module alive. The raw pointer stays usable
  // until RemoveObject at the end of the test.
  sessions->Release();
  ASSERT_EQ(Before(), GX_OK);
  IGXObject* session = nullptr;
  EXPECT_EQ(logic->DestroySession(nullptr), kNoService) << "no session yet";
  EXPECT_EQ(logic->GetSession(0, "shop", nullptr, &session), kNoService) << "no session id in the input";
  // Added after ExecuteBefore and still found, because the run refers to this list and does not
  // work on a copy.
  ASSERT_EQ(GXSetValListString(in.get(), (std::string(GX_SESSION_ID_PREFIX) + "shop").c_str(), "s1"), GX_OK);
  ASSERT_EQ(logic->GetSession(4, "shop", nullptr, &session), GX_OK);
  ASSERT_NE(session, nullptr);
  EXPECT_EQ(sessions->lastFlags, 4u);
  EXPECT_EQ(logic->SaveSession(nullptr), GX_OK);
  // The object handed out is the session seen as its IGXObject base, so the cast goes down through
  // IGXSession to reach the fake's counter.
  EXPECT_EQ(static_cast<FakeSession*>(static_cast<IGXSession*>(session))->saves, 1);
  session->Release();

  // An object that is no id generator is refused before the module is asked.
  auto plain = GXPtr<IGXValList>::Adopt(GXCreateValList());
  EXPECT_EQ(logic->CreateSession(0, 60, "shop", "s2", plain.get(), &session), GXE_WRONGTYPE);
  EXPECT_EQ(sessions->made, 0u);
  ASSERT_EQ(logic->CreateSessionWithCB(0, 900, "shop", "s9", nullptr, "Expired", 1, &session), GX_OK);
  // Releases the test's reference only. The run keeps its own, which is why DestroySession can
  // still act on the session afterwards.
  session->Release();
  EXPECT_EQ(sessions->lastEvent, "Expired");
  EXPECT_EQ(logic->DestroySession(nullptr), GX_OK);
  // "s9" and not "s1": the session made last took the place of the one found earlier.
  EXPECT_EQ(sessions->destroyed, (std::vector<std::string>{"s9"}));
  EXPECT_EQ(logic->DestroySession(nullptr), kNoService) << "destroyed, it is no longer the run's";
  After(0);
  context->RemoveObject(GX_SESSION_MODULE_NAME);
}

// An authenticator that takes alice's password "secret" and counts its
// credentials.
class OneUserAuthenticator final : public IGXAuthenticator {
 public:
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXAuthenticator, this}});
  }
  unsigned long AddRef() override { return ++refs; }
  unsigned long Release() override { return --refs; }
  HRESULT Authenticate(unsigned long, unsigned long, unsigned long, const char* user, const char* password,
                       unsigned long, IGXCred** out) override {
    *out = nullptr;
    // The out argument is already null at this point, so a refused login hands out no credential.
    if (std::string(user) != "alice" || std::string(password) != "secret") return 0x80200001;
    *out = issued = new FakeCred;
    return GX_OK;
  }
  struct FakeCred final : IGXCred {
    HRESULT QueryInterface(const GUID& iid, void** out) override {
      return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXCred, this}});
    }
    // Unlike the authenticator, credentials are allocated with new for each login, so they need
    // real reference counting.
    GX_REFCOUNTED_IMPL(ref)
    HRESULT GetPrincipal(unsigned long, unsigned long, IGXPrincipal** out) override {
      *out = new FakePrincipal;
      return GX_OK;
    }
    GXBasic ref;
  };
  unsigned long refs = 1;
  // Holds no reference and is kept for comparing addresses.
  IGXCred* issued = nullptr;
};

// Logins act on the run's session: its user in the session's data (saved),
// the authenticator's credential given back, the session id handed to the
// client with its cookie's visibility, and all of it gone at the logout.
TEST_F(AppLogic, TheRunsSessionsUserLogsInAndOut) {
  auto* sessions = new FakeSessionModule();
  ASSERT_EQ(context->SetObject(GX_SESSION_MODULE_NAME, 0, 0, 0, static_cast<IGXModuleSession*>(sessions), 0, 0, 0),
            GX_OK);
  sessions->Release();
  // A local that the context knows by pointer, so it has to be removed from the fixture's context
  // before this function returns.
  OneUserAuthenticator authenticator;
  ASSERT_EQ(context->SetObject(GX_AUTHENTICATOR_NAME, 0, 0, 0, &authenticator, 0, 0, 0), GX_OK);
  // The password is passed as bytes with a length that includes the terminator: 7 for "secret" and
  // 6 for "wrong".
  const unsigned char secret[] = "secret", wrong[] = "wrong";
  ASSERT_EQ(Before(), GX_OK);
  IGXCred* cred = nullptr;
  EXPECT_EQ(logic->LoginSession("alice", 0, 0, "password", secret, 7), kNoService) << "no session yet";
  EXPECT_EQ(logic->SetSessionVisibility(nullptr, "/", 0), kNoService);
  IGXObject* session = nullptr;
  ASSERT_EQ(logic->CreateSession(0, 60, "shop", "s2", nullptr, &session), GX_OK);
  auto* made = static_cast<FakeSession*>(static_cast<IGXSession*>(session));
  // Looks into the session's data afresh on each call, so it follows logins and logouts. The data
  // may not exist yet, hence the first test.
  const auto user = [&] {
    const char* name = nullptr;
    return made->data && GXGetValListString(made->data.get(), GX_SESSION_USER_KEY, &name) == GX_OK && name
               ? std::string(name)
               : std::string("(none)");
  };
  EXPECT_EQ(logic->GetSessionCred(0, &cred), kNoService) << "no one logged in";
  // The authenticator's own code comes back unchanged, and the session's user is not touched.
  EXPECT_EQ(logic->LoginSession("alice", 0, 0, "password", wrong, 6), 0x80200001u);
  EXPECT_EQ(user(), "(none)");
  EXPECT_EQ(logic->LoginSession("alice", 0, 0, "password", secret, 7), GX_OK);
  EXPECT_EQ(user(), "alice");
  // One save in total: the successful login stored the session and the refused one did not.
  EXPECT_EQ(made->saves, 1);
  ASSERT_EQ(logic->GetSessionCred(0, &cred), GX_OK);
  EXPECT_EQ(cred, authenticator.issued) << "this engine's login: the authenticator's own credential";
  cred->Release();

  // Another run that finds the session finds its user.
  auto again = GXPtr<IGXAppLogic>::Adopt(GXCreateAppLogic());
  auto in2 = GXPtr<IGXValList>::Adopt(GXCreateValList());
  GXSetValListString(in2.get(), (std::string(GX_SESSION_ID_PREFIX) + "shop").c_str(), "s2");
  ASSERT_EQ(again->ExecuteBefore(0, in2.get(), out.get(), nullptr, 0, 0, 0, context.get(), nullptr), GX_OK);
  IGXObject* found = nullptr;
  ASSERT_EQ(again->GetSession(0, "shop", nullptr, &found), GX_OK);
  ASSERT_EQ(again->GetSessionCred(0, &cred), GX_OK);
  IGXPrincipal* principal = nullptr;
  char name[16] = "";
  ASSERT_EQ(cred->GetPrincipal(0, 0, &principal), GX_OK);
  // This object did not perform the login, so the credential's user name must come from what the
  // session holds.
  ASSERT_EQ(principal->GetName(name, sizeof name), GX_OK);
  EXPECT_STREQ(name, "alice");
  principal->Release();
  cred->Release();

  // Puts the session id into the output as a variable, with its domain, path and secure attributes
  // under suffixes.
  EXPECT_EQ(again->SetSessionVisibility(".example.com", "/shop", 1), GX_OK);
  EXPECT_EQ(Text("gx_session_id_shop"), "s2");
  EXPECT_EQ(Text("gx_session_id_shop.domain"), ".example.com");
  EXPECT_EQ(Text("gx_session_id_shop.path"), "/shop");
  EXPECT_EQ(GXGetValListInt(out.get(), "gx_session_id_shop.secure"), 1);

  EXPECT_EQ(again->LogoutSession(0), GX_OK);
  // The logout was made through the other object. It shows here because both runs work on the same
  // session.
  EXPECT_EQ(user(), "(none)");
  EXPECT_EQ(logic->GetSessionCred(0, &cred), kNoService) << "logged out for every run";
  found->Release();
  // Ends the second run without passing its lists or context again.
  again->ExecuteAfter(0, nullptr, nullptr, nullptr, 0, 0, 0, nullptr, nullptr, 0);
  session->Release();
  After(0);
  context->RemoveObject(GX_AUTHENTICATOR_NAME);
  context->RemoveObject(GX_SESSION_MODULE_NAME);
}

class CountedSet final : public IGXDataConnSet {
 public:
  // Answers for no interface at all, so the set can be handled only through the pointer the
  // factory gives out.
  HRESULT QueryInterface(const GUID&, void** out) override {
    *out = nullptr;
    return GXE_NOINTERFACE;
  }
  unsigned long AddRef() override { return ++refs; }
  unsigned long Release() override { return --refs; }
  HRESULT AddConn(const char*, IGXDataConn*) override { return GX_OK; }
  HRESULT GetConn(const char*, IGXDataConn** out) override {
    *out = nullptr;
    return GX_OK;
  }
  HRESULT DelConn(const char*) override { return GX_OK; }
  unsigned long refs = 1;
};

// A factory that answers as scripted: its code, and an object or none.
class ScriptedFactory final : public IGXDataConnSetFactory {
 public:
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXDataConnSetFactory, this}});
  }
  unsigned long AddRef() override { return ++refs; }
  unsigned long Release() override { return --refs; }
  HRESULT CreateDataConnSet(unsigned long, IGXDataConnSet** out) override {
    *out = give;
    // The reference is added whatever the code says, which lets a test script the awkward case of
    // an object handed out together with a failure.
    if (give) give->AddRef();
    return code;
  }
  unsigned long refs = 1;
  HRESULT code = GX_OK;
  IGXDataConnSet* give = nullptr;
};

// The context functions' out-argument: set only with 0 and an object; an
// object handed out with a failure is given back.
TEST_F(AppLogic, ContextFunctionsHandOutObjectsOnlyWithSuccess) {
  CountedSet set;
  IGXDataConnSet* made = &set;
  ScriptedFactory factory;
  ASSERT_EQ(context->SetObject(GX_DATACONNSET_FACTORY_NAME, 0, 0, 0, &factory, 0, 0, 0), GX_OK);
  // The baseline for every case below: whatever the function does with the object, the count must
  // be back here once the caller has released what it received.
  const unsigned long refs = Count(made);
  // Success without an object becomes kNoService. A failure that comes with an object keeps its
  // own code, and the object is released instead of being passed on.
  const struct {
    HRESULT code;
    bool object;
    HRESULT answer;
    bool out;
  } cases[] = {
      {GX_OK, true, GX_OK, true},
      {GX_OK, false, kNoService, false},
      {static_cast<HRESULT>(GXE_OUTOFMEMORY), true, static_cast<HRESULT>(GXE_OUTOFMEMORY), false},
  };
  for (const auto& c : cases) {
    factory.code = c.code;
    factory.give = c.object ? made : nullptr;
    // Any non-null address will do; it is not used as a set. It proves that the function writes
    // null when it hands out nothing.
    IGXDataConnSet* out = reinterpret_cast<IGXDataConnSet*>(&factory);  // overwritten
    EXPECT_EQ(GXContextCreateDataConnSet(context.get(), 0, &out), c.answer) << c.code;
    EXPECT_EQ(out != nullptr, c.out) << c.code;
    if (out) out->Release();
    EXPECT_EQ(Count(made), refs) << c.code;
  }
  context->RemoveObject(GX_DATACONNSET_FACTORY_NAME);
  // Back at the initial 1: the registration and each lookup have returned their references, so the
  // local factory can go out of scope.
  EXPECT_EQ(factory.refs, 1u);
}

}  // namespace
