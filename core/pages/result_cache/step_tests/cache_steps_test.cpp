// The request pipeline's cache steps (libreqsteps) over a fake request, with
// this module's cache behind them: a miss captures the reply and stores the
// run, a hit answers from the cache, a failed run is neither stored nor
// reported, cache-control requests reach the cache, and a run's time
// reaches the load balancer; and what the HTTP list's steps say of a request
// ahead of it, from the client's fields alone (IGXRequestStepAhead).
#include <cstring>
#include <string>
#include <vector>

#include "gx/loadb.h"
#include "gx/reposit.h"
#include "gx/stream.h"
#include "gx_reposit.h"
#include "step_test_support.h"

using namespace steptest;

namespace {

// Drives the check and store steps, and then the whole HTTP list, against a real GXReposit on a
// manual clock, so that expiry is reached by advancing time. CacheSteps sets up the cache, the
// module and the requests, and RunAppLogic plays the steps between check and store. The order
// counts: the check step has to run before the reply is written, since it puts the capturing
// stream in place, and the store step after the output is filled. AheadSteps adds a stored result
// and asks the steps for their verdict from the fields alone.
constexpr GUID kOther = GX_GUID(0x5A3E0C01, 0x1111, 0x2222, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0x02);
constexpr GUID kThird = GX_GUID(0x5A3E0C01, 0x1111, 0x2222, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0x03);

// A load balancer that never places a request and records what EnqueAgentInfo is told, so that a
// test can count and read the reports.
class FakeLoadB final : public IGXLoadB {
 public:
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXLoadB, this}});
  }
  GX_REFCOUNTED_IMPL(m_ref)
  HRESULT GetServerToExecOn(GUID*, IGXObject*, unsigned long*, unsigned short*, char*, unsigned long*,
                            unsigned long*) override {
    // Declines every placement, so a request run with this balancer registered is not sent to
    // another server by it.
    return GXE_NOTAVAILABLE;
  }
  HRESULT AddAgentInfo(GUID*, IGXObject*) override { return GX_OK; }
  HRESULT AddServerInfo(unsigned long, unsigned short, IGXObject*) override { return GX_OK; }
  HRESULT EnqueAgentInfo(GUID* classId, char cached, unsigned long ms, unsigned long host,
                         unsigned short port) override {
    reports.push_back({*classId, cached, ms, host, port});
    return GX_OK;
  }
  HRESULT Initialize() override { return GX_OK; }
  HRESULT GetLastUpdateTime(unsigned long* out) override { *out = 0; return GX_OK; }

  struct Report {
    GUID classId;
    char cached;
    unsigned long ms, host;
    unsigned short port;
  };
  std::vector<Report> reports;

 private:
  // Private, so that the object can only go through Release; the tests hold it with GXPtr::Adopt.
  ~FakeLoadB() = default;
  GXBasic m_ref;
};

// ASSERT_EQ returns from the function it stands in, so this helper has to return void, and a
// failure here does not stop the calling test by itself.
void SetObject(IGXValList* list, const char* name, IUnknown* object) {
  tagGXVAL v{};
  v.vt = GXVT_UNKNOWN;
  v.punkVal = object;
  ASSERT_EQ(list->SetVal(name, &v), GX_OK);
}

// Stores the code as GXVT_ERROR. The type matters: AFailedRunIsNeitherStoredNorReported expects a
// plain integer 0 in GX_res to count as a failed run.
void SetCode(IGXValList* list, const char* name, HRESULT code) {
  GXVALUE v{};
  v.codeVal = code;
  ASSERT_EQ(GXSetValList(list, name, GXVT_ERROR, v), GX_OK);
}

void SetClass(IGXValList* list, const std::string& name, const GUID& id) {
  GUID copy = id;
  tagGXVAL v{};
  v.vt = GXVT_CLSID;
  v.pguidVal = &copy;
  ASSERT_EQ(list->SetVal(name.c_str(), &v), GX_OK);
}

// Returns an empty pointer both for a missing name and for a value of another type. Otherwise the
// caller gets a reference of its own, which stays good if the list's value is replaced later.
GXPtr<IUnknown> ObjectIn(IGXValList* list, const char* name) {
  uint16_t type = 0;
  GXVALUE v{};
  if (GXGetValList(list, name, &type, &v) != GX_OK || type != GXVT_UNKNOWN) return {};
  return GXPtr<IUnknown>::Share(v.punkVal);
}

// Copies the whole buffer from offset 0; an empty buffer gives an empty string without a Read.
std::string Bytes(IGXStreamBuffer* stream) {
  unsigned long size = 0;
  stream->GetSize(&size);
  std::string bytes(size, '\0');
  unsigned long read = 0;
  if (size) stream->Read(0, reinterpret_cast<uint8_t*>(bytes.data()), size, &read);
  return bytes;
}

// The step module started with a real cache registered before it.
struct CacheSteps : StepContext {
  // The cache is made with a null module, which CreateEntryLocked allows for: the entries then get
  // an empty context.
  CacheSteps()
      : clock(std::make_shared<GXManualClock>()), cache(GXPtr<GXReposit>::Adopt(new GXReposit(nullptr, clock))) {
    cache->SetEventLog(log.get());
    // Has to come before StartStepModule, as the step module looks the cache up in its own Init.
    Register(GX_REPOSIT_NAME, static_cast<IGXReposit*>(cache.get()));
    module = StartStepModule();
    check = OwnStep(GXREQ_STEP_DCCHECK);
    store = OwnStep(GXREQ_STEP_DCCACHE);
  }

  // One request for qty, its reply written to a stream buffer of its own.
  struct Request {
    GXPtr<IGXValList> in = NewList();
    GXPtr<IGXValList> out = NewList();
    // New for each request, so that bytes seen here can only have come from serving this one.
    GXPtr<IGXStreamBuffer> client = GXPtr<IGXStreamBuffer>::Adopt(GXCreateStreamBuffer(nullptr));
    GXPtr<FakeRequest> request;
  };
  Request NewRun(int qty, bool withStream = true) {
    Request r;
    GXSetValListInt(r.in.get(), "qty", qty);
    // Left out altogether when withStream is false, which is how the tests make a request that has
    // nowhere to write.
    if (withStream) SetObject(r.in.get(), "GX_stream", static_cast<IGXStream*>(r.client.get()));
    r.request = NewRequest(kClassId, r.in.get(), r.out.get());
    return r;
  }
  // What the bind and execute steps would do: the AppLogic writes its reply
  // through "GX_stream" and leaves its policy and result in its output.
  void RunAppLogic(Request& r, const std::string& reply, HRESULT result = GX_OK) {
    // Looked up at the time of writing instead of using r.client: after a miss GX_stream is the
    // capturing stream, and a reply written past it would reach the client but not the cache.
    if (auto stream = ObjectIn(r.in.get(), "GX_stream").as<IGXStream>(IID_IGXStream))
      stream->Send(0, reply.data(), reply.size());
    // All three values are needed, since ReadRepositPolicy calls the policy complete only when
    // criteria, time-out and size limit are present.
    GXSetValListString(r.out.get(), GX_REPOSIT_PERSIST, "qty");
    GXSetValListInt(r.out.get(), GX_REPOSIT_PERSIST_TIMEOUT, 300);
    GXSetValListInt(r.out.get(), GX_REPOSIT_PERSIST_CACHESIZE, 10);
    SetCode(r.out.get(), "GX_res", result);
  }
  // A whole run through the two cache steps.
  void Serve(Request& r, const std::string& reply) {
    ASSERT_EQ(check->ExecStep(r.request.get()), GX_OK);
    GUID id;
    r.request->GetCLSID(&id);
    // A hit has set the class to IID_INULL, and then the AppLogic must not run: its reply would
    // follow the cached one to the client.
    if (id != IID_INULL) RunAppLogic(r, reply);
    ASSERT_EQ(store->ExecStep(r.request.get()), GX_OK);
  }

  // Members are initialised in the order they are declared, and the cache is built from the clock,
  // so the clock has to stay ahead of it.
  std::shared_ptr<GXManualClock> clock;
  GXPtr<GXReposit> cache;
  GXPtr<GXReqStepModule> module;
  GXPtr<GXReqStep> check, store;
};

// Follows one key through both steps and back: the first run misses and is stored, the second is
// answered with the first one's output, and a run with another qty gets a result of its own.
TEST(CacheSteps, AMissCapturesTheReplyAndTheNextSameRequestIsAnsweredFromTheCache) {
  CacheSteps s;
  ASSERT_TRUE(s.check && s.store);
  CacheSteps::Request first = s.NewRun(1);
  ASSERT_EQ(s.check->ExecStep(first.request.get()), GX_OK);
  GXPtr<IUnknown> chained = ObjectIn(first.in.get(), "GX_stream");
  ASSERT_TRUE(chained.as<IGXStreamChain>(IID_IGXStreamChain)) << "a miss chains a capturing stream";
  s.RunAppLogic(first, "<p>qty 1</p>");
  // Checked before the store step runs, so the bytes must have passed through the chain while the
  // reply was being written.
  EXPECT_EQ(Bytes(first.client.get()), "<p>qty 1</p>") << "the chain writes through to the client";
  ASSERT_EQ(s.store->ExecStep(first.request.get()), GX_OK);
  // EntryCount counts stored results, not classes: qty 1 and qty 2 belong to the same class and
  // make it 2 at the end of this test.
  EXPECT_EQ(s.cache->EntryCount(), 1u);
  EXPECT_TRUE(ObjectIn(first.out.get(), GX_REPOSIT_RESSTREAM)) << "the captured reply is stored with the output";

  CacheSteps::Request second = s.NewRun(1);
  ASSERT_EQ(s.check->ExecStep(second.request.get()), GX_OK);
  EXPECT_EQ(Bytes(second.client.get()), "<p>qty 1</p>");
  GUID id;
  second.request->GetCLSID(&id);
  EXPECT_EQ(id, IID_INULL) << "bind, execute and store now pass the request by";
  GXPtr<IGXObject> output;
  second.request->GetDataOut(output.put());
  // Compared by address, as a hit hands out the stored output object itself. The cast brings both
  // sides to the same interface pointer.
  EXPECT_EQ(output.get(), static_cast<IGXObject*>(first.out.get())) << "the cached output is the request's output";
  EXPECT_FALSE(ObjectIn(second.in.get(), "GX_stream").as<IGXStreamChain>(IID_IGXStreamChain));
  // The store step runs after a hit too and must leave the cache as it was, so the count below is
  // still 1.
  EXPECT_EQ(s.store->ExecStep(second.request.get()), GX_OK);
  EXPECT_EQ(s.cache->EntryCount(), 1u);

  CacheSteps::Request other = s.NewRun(2);
  s.Serve(other, "<p>qty 2</p>");
  EXPECT_EQ(Bytes(other.client.get()), "<p>qty 2</p>") << "a different key runs the AppLogic";
  EXPECT_EQ(s.cache->EntryCount(), 2u);
}

// The first run fills the cache for qty 1. The same key without a stream must still get the stored
// output, and qty 5, which misses, must not be given a stream it did not bring.
TEST(CacheSteps, WithoutAStreamAHitStillAnswersAndAMissChainsNothing) {
  CacheSteps s;
  CacheSteps::Request first = s.NewRun(1);
  s.Serve(first, "reply");

  CacheSteps::Request silent = s.NewRun(1, false);
  ASSERT_EQ(s.check->ExecStep(silent.request.get()), GX_OK);
  GXPtr<IGXObject> output;
  silent.request->GetDataOut(output.put());
  EXPECT_EQ(output.get(), static_cast<IGXObject*>(first.out.get()));
  GUID id;
  silent.request->GetCLSID(&id);
  EXPECT_EQ(id, IID_INULL);

  CacheSteps::Request miss = s.NewRun(5, false);
  ASSERT_EQ(s.check->ExecStep(miss.request.get()), GX_OK);
  EXPECT_FALSE(ObjectIn(miss.in.get(), "GX_stream"));
}

// Each case begins as a run that would be stored and reported, and its mark then changes one value
// in the output. The last case, an execution result of 0, is the counterpart that must go through.
TEST(CacheSteps, AFailedRunIsNeitherStoredNorReported) {
  struct Case {
    const char* what;
    void (*mark)(IGXValList* out);
    // Holds for the report to the load balancer as well; in these cases a run is either both
    // stored and reported or neither.
    bool stored;
  };
  const Case cases[] = {
      {"no GX_res", [](IGXValList* out) { out->RemoveVal("GX_res"); }, false},
      {"GX_res nonzero", [](IGXValList* out) { SetCode(out, "GX_res", 0x80161234); }, false},
      {"GX_res not a result code", [](IGXValList* out) { GXSetValListInt(out, "GX_res", 0); }, false},
      {"Execute failed", [](IGXValList* out) { SetCode(out, GXREQ_VALUE_EXECRES, GXE_NOTAVAILABLE); }, false},
      {"GX_execres 0", [](IGXValList* out) { SetCode(out, GXREQ_VALUE_EXECRES, 0); }, true},
  };
  for (const Case& c : cases) {
    // Built anew for each case: all of them use qty 1, so a result stored by one would answer the
    // next.
    CacheSteps s;
    auto balancer = GXPtr<FakeLoadB>::Adopt(new FakeLoadB());
    s.Register(GX_LOADB_NAME, balancer.get());
    CacheSteps::Request r = s.NewRun(1);
    GXSetValListInt(r.in.get(), "GX_host", 0x7F000001);
    GXSetValListInt(r.in.get(), "GX_port", 9000);
    // Any early start but 0 will do, as a start of 0 keeps a run from being reported (see the next
    // test).
    GXSetValListInt(r.in.get(), "GX_reqstart", 1);
    ASSERT_EQ(s.check->ExecStep(r.request.get()), GX_OK);
    s.RunAppLogic(r, "reply");
    // Applied after RunAppLogic, which sets GX_res itself and would overwrite the mark.
    c.mark(r.out.get());
    ASSERT_EQ(s.store->ExecStep(r.request.get()), GX_OK);
    EXPECT_EQ(s.cache->EntryCount(), c.stored ? 1u : 0u) << c.what;
    EXPECT_EQ(balancer->reports.size(), c.stored ? 1u : 0u) << c.what;
  }
}

// The first case is complete; each of the others spoils just one of host, port and start time, so
// that a missing report can be put down to that value.
TEST(CacheSteps, ARunIsReportedToTheLoadBalancerOnlyWithHostPortAndAnEarlierStart) {
  CacheSteps s;
  auto balancer = GXPtr<FakeLoadB>::Adopt(new FakeLoadB());
  s.Register(GX_LOADB_NAME, balancer.get());
  // Nanoseconds turned into milliseconds and cut to 32 bits, because GX_reqstart is set as a
  // 32-bit integer.
  const auto now = static_cast<uint32_t>(GXGetTimeNS() / 1000000);
  struct Case {
    uint32_t host, port, start;
    bool reported;
  };
  const Case cases[] = {
      {0x0A000001, 0x12345, now - 50, true},  // the port is its low 16 bits
      {0, 9000, now - 50, false},
      {0x0A000001, 0, now - 50, false},
      {0x0A000001, 9000, 0, false},
      {0x0A000001, 9000, now + 3600000, false},  // starts in the future
  };
  int qty = 0;
  for (const Case& c : cases) {
    CacheSteps::Request r = s.NewRun(++qty);  // a new key each time: no hit passes the steps by
    GXSetValListInt(r.in.get(), "GX_host", static_cast<int32_t>(c.host));
    GXSetValListInt(r.in.get(), "GX_port", static_cast<int32_t>(c.port));
    GXSetValListInt(r.in.get(), "GX_reqstart", static_cast<int32_t>(c.start));
    // Reports add up over the cases, so each one is judged by the difference: after the first case
    // before is 1, and an unreported run gives 1 - 1 = 0.
    const size_t before = balancer->reports.size();
    s.Serve(r, "reply");
    EXPECT_EQ(balancer->reports.size() - before, c.reported ? 1u : 0u) << c.host << " " << c.port << " " << c.start;
  }
  ASSERT_EQ(balancer->reports.size(), 1u);
  const FakeLoadB::Report& report = balancer->reports[0];
  EXPECT_EQ(report.classId, kClassId);
  EXPECT_EQ(report.cached, 1) << "the first run was stored";
  // The start lies 50 ms before a time read ahead of the run, so at least 50 ms have passed. There
  // is no upper bound, since a slow machine may take longer.
  EXPECT_GE(report.ms, 50u);
  EXPECT_EQ(report.host, 0x0A000001u);
  // 0x12345 cut to 16 bits loses its leading 1 and leaves 0x2345.
  EXPECT_EQ(report.port, 0x2345);
}

// Fills kOther and kThird with two results each, then lets one run ask for a removal and a purge
// and a second run ask for a deletion. The requests travel in the AppLogic's output and are
// carried out by the store step.
TEST(CacheSteps, CacheControlRequestsInTheOutputReachTheCache) {
  CacheSteps s;
  // Results of three other AppLogics, stored directly.
  for (const GUID* id : {&kOther, &kThird}) {
    for (int qty : {1, 2}) {
      char added = 0;
      GXPtr<IGXValList> in = NewList();
      GXSetValListInt(in.get(), "qty", qty);
      GXPtr<IGXValList> out = NewList();
      GXSetValListString(out.get(), GX_REPOSIT_PERSIST, "qty");
      GXSetValListInt(out.get(), GX_REPOSIT_PERSIST_TIMEOUT, 300);
      GXSetValListInt(out.get(), GX_REPOSIT_PERSIST_CACHESIZE, 10);
      ASSERT_EQ(s.cache->Add(id, in.get(), out.get(), &added), GX_OK);
      ASSERT_EQ(added, 1);
    }
  }
  CacheSteps::Request r = s.NewRun(7);
  ASSERT_EQ(s.check->ExecStep(r.request.get()), GX_OK);
  s.RunAppLogic(r, "reply");
  // Remove kOther's result for qty 1: only entry 2 of two is given.
  GXPtr<IGXValList> criteria = NewList();
  // The inputs of the result to remove. They have to give the same hash key as the stored run, and
  // they are marshalled because the output carries them as a BLOB.
  GXSetValListInt(criteria.get(), "qty", 1);
  GXPtr<IGXMarshal> marshal = criteria.as<IGXMarshal>(IID_IGXMarshal);
  unsigned long size = 0;
  // The size is asked for first, so that the buffer has its full length before Marshal writes into
  // it.
  marshal->MarshalSize(&size);
  std::vector<uint8_t> bytes(size);
  marshal->Marshal(bytes.data(), size);
  // A count of 2 with names for index 2 only: the missing index 1 must be passed over and must not
  // end the walk.
  GXSetValListInt(r.out.get(), GX_REPOSIT_REMELEM, 2);
  SetClass(r.out.get(), std::string(GX_REPOSIT_REMELEM) + "guid_2", kOther);
  GXSetValListBLOB(r.out.get(), (std::string(GX_REPOSIT_REMELEM) + "crit_2").c_str(), bytes.data(), size);
  // Purge kThird.
  GXSetValListInt(r.out.get(), GX_REPOSIT_REMALLELEM, 1);
  SetClass(r.out.get(), std::string(GX_REPOSIT_REMALLELEM) + "_1", kThird);
  ASSERT_EQ(s.store->ExecStep(r.request.get()), GX_OK);

  EXPECT_EQ(s.cache->FindEntry(kOther)->Count(), 1u) << "qty 1 removed, qty 2 kept";
  // A purge leaves the entry in the table without results, so FindEntry still finds it; after the
  // deletion below it finds nothing.
  EXPECT_EQ(s.cache->FindEntry(kThird)->Count(), 0u);
  EXPECT_EQ(s.cache->FindEntry(kClassId)->Count(), 1u) << "the run itself was stored";

  // qty 8 is a key not used before. A hit would make the store step pass the request by, and the
  // deletion asked for in its output would not be carried out.
  CacheSteps::Request next = s.NewRun(8);
  ASSERT_EQ(s.check->ExecStep(next.request.get()), GX_OK);
  s.RunAppLogic(next, "reply");
  GXSetValListInt(next.out.get(), GX_REPOSIT_DELCACHE, 1);
  SetClass(next.out.get(), std::string(GX_REPOSIT_DELCACHE) + "_1", kOther);
  // A count no 16-bit index reaches ends after the last index there is.
  GXSetValListInt(next.out.get(), GX_REPOSIT_REMALLELEM, 0x7FFFFFFF);
  ASSERT_EQ(s.store->ExecStep(next.request.get()), GX_OK);
  // Empty because the entry itself was taken out of the table, although it still held the result
  // for qty 2.
  EXPECT_FALSE(s.cache->FindEntry(kOther));
}

// --- Ahead of the request ---------------------------------------------------

// The HTTP list (security step included) over a real cache, as an engine has
// it, with one result stored for the text field qty=1 under `criteria`.
struct AheadSteps : CacheSteps {
  explicit AheadSteps(const char* criteria = "qty", const char* configuration = "") {
    // Written before the security module starts, so that the access settings of a case are in
    // place by then.
    config.Write(ClassEntry("Shop") + configuration);
    security = StartSecurityModule();
    // The header is among the stored inputs so that criteria naming HTTP_X_LANG can make a key
    // here; the matching case then fails only because the asker's fields lack it.
    GXPtr<IGXValList> in = Fields({{"qty", "1"}, {"HTTP_X_LANG", "de"}});
    GXPtr<IGXValList> out = NewList();
    GXPtr<IGXStreamBuffer> reply = GXPtr<IGXStreamBuffer>::Adopt(GXCreateStreamBuffer(nullptr));
    // 10 is the length of the text without its closing null.
    reply->Send(0, "<p>one</p>", 10);
    SetObject(out.get(), GX_REPOSIT_RESSTREAM, static_cast<IGXStreamBuffer*>(reply.get()));
    GXSetValListString(out.get(), GX_REPOSIT_PERSIST, criteria);
    GXSetValListInt(out.get(), GX_REPOSIT_PERSIST_TIMEOUT, 300);
    GXSetValListInt(out.get(), GX_REPOSIT_PERSIST_CACHESIZE, 10);
    char added = 0;
    // EXPECT and not ASSERT, because a fatal assertion returns from its function with a value-less
    // return, which GoogleTest does not support in constructors.
    EXPECT_EQ(cache->Add(&kClassId, in.get(), out.get(), &added), GX_OK);
    EXPECT_EQ(added, 1);
  }

  static GXPtr<IGXValList> Fields(std::initializer_list<std::pair<const char*, const char*>> texts) {
    GXPtr<IGXValList> list = NewList();
    for (const auto& [name, text] : texts) GXSetValListString(list.get(), name, text);
    return list;
  }

  struct Verdict {
    std::string step;   // the step that did not pass ("" past the end)
    GXStepAhead said = GXStepAhead::kRun;
    std::string reply;  // what it wrote
    bool output = false;
  };
  // The list walked from its head as the front door walks it.
  Verdict Ask(IGXValList* fields) {
    Verdict verdict;
    // One buffer serves the whole walk, so anything written by a step that then passes would show
    // up in the reply too.
    GXPtr<IGXStreamBuffer> reply = GXPtr<IGXStreamBuffer>::Adopt(GXCreateStreamBuffer(nullptr));
    for (const GXPtr<IGXRequestStep>& step : Walk(Step(GXREQ_STEPLIST_HTTP).get())) {
      GXPtr<IGXRequestStepAhead> ahead = step.as<IGXRequestStepAhead>(IID_IGXRequestStepAhead);
      GXPtr<IGXObject> output;
      // A step without the interface cannot judge from the fields alone, so it counts as needing
      // the request.
      verdict.said = ahead ? ahead->Ahead(kClassId, fields, reply.get(), output.put()) : GXStepAhead::kRun;
      if (verdict.said == GXStepAhead::kPasses) continue;
      verdict.step = ShortName(step.get());
      verdict.reply = Bytes(reply.get());
      verdict.output = static_cast<bool>(output);
      return verdict;
    }
    // Reached when no step stopped the walk: step is empty, and said is kPasses, or still kRun if
    // the list had no steps.
    return verdict;
  }

  GXPtr<GXReqStepModule> security;
};

// Each case takes the same stored result and varies the criteria, the settings, the fields or,
// through change, the registered objects, the list or the clock. It names the step where the walk
// must stop and what that step must say; an answer comes with the reply and the output, and kRun
// with neither.
TEST(StepsAhead, AHitWhoseStepsLetItAloneIsAnsweredAndEveryDoubtNeedsTheRequest) {
  struct Case {
    const char* what;
    const char* criteria;
    const char* configuration;
    void (*change)(AheadSteps& s);  // may be null
    std::initializer_list<std::pair<const char*, const char*>> fields;
    const char* step;  // the step that did not pass
    GXStepAhead said;
  } cases[] = {
      {"a hit on a client's field", "qty", "", nullptr, {{"qty", "1"}}, "DCCheck", GXStepAhead::kAnswered},
      {"fields the criteria do not name change nothing", "qty", "", nullptr, {{"qty", "1"}, {"other", "x"}},
       "DCCheck", GXStepAhead::kAnswered},
      {"another value misses", "qty", "", nullptr, {{"qty", "2"}}, "DCCheck", GXStepAhead::kRun},
      {"criteria on a header the fields do not hold", "qty,HTTP_X_LANG", "", nullptr, {{"qty", "1"}},
       "DCCheck", GXStepAhead::kRun},
      {"an authorizor may refuse", "qty", "",
       [](AheadSteps& s) {
         auto authorizor = GXPtr<FakeAuthorizor>::Adopt(new FakeAuthorizor());
         s.Register(GX_AUTHORIZOR_NAME, authorizor.get());
       },
       {{"qty", "1"}}, "Security", GXStepAhead::kRun},
      {"the default access refuses an undecided caller", "qty",
       "[" GX_GDS_SERVER_ROOT "\\CCS0\\SECURITY\\REQUEST]\nDefaultAccess = 2\n", nullptr, {{"qty", "1"}},
       "Security", GXStepAhead::kRun},
      {"its application's default access refuses", "qty",
       "[" GX_GDS_SERVER_ROOT "\\CCS0\\SECURITY\\REQUEST\\GROUPS\\Shop]\nDefaultAccess = 3\n", nullptr,
       {{"qty", "1"}}, "Security", GXStepAhead::kRun},
      {"a load balancer may send it elsewhere", "qty", "",
       [](AheadSteps& s) {
         // Registering it is enough to stop the walk at ShipOrPrep, although this fake would
         // decline to place the request.
         auto balancer = GXPtr<FakeLoadB>::Adopt(new FakeLoadB());
         s.Register(GX_LOADB_NAME, balancer.get());
       },
       {{"qty", "1"}},
       "ShipOrPrep", GXStepAhead::kRun},
      {"a list registered anew in its place", "qty", "",
       [](AheadSteps& s) { s.Register(GXREQ_STEPLIST_HTTP, s.Step(GXREQ_STEPLIST_BASIC).get()); },
       {{"qty", "1"}}, "Bind", GXStepAhead::kRun},
      {"a step of another kind put before the check", "qty", "",
       [](AheadSteps& s) {
         GXPtr<IGXRequestStep> head = s.Step(GXREQ_STEPLIST_HTTP);
         GXPtr<IGXRequestStep> bind = StepCopy(s.Step(GXREQ_STEP_BIND).get());
         GXPtr<IGXRequestStep> rest;
         // The rest of the list is fetched before the head is linked anew, as that link is the
         // only way to it from the head. The list then runs head, Bind copy, rest, and the walk
         // stops at Bind before it reaches DCCheck.
         head->NextStep(nullptr, rest.put());
         bind->NextStepInit(rest.get());
         head->NextStepInit(bind.get());
       },
       {{"qty", "1"}}, "Bind", GXStepAhead::kRun},
      {"an expired result", "qty", "", [](AheadSteps& s) { s.clock->Advance(std::chrono::seconds(301)); },
       {{"qty", "1"}}, "DCCheck", GXStepAhead::kRun},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Built anew for every case, because change registers objects, relinks steps or moves the
    // clock.
    AheadSteps s(c.criteria, c.configuration);
    // Checks the order before the change is made, so that an unexpected step below points to the
    // change and not to the setup.
    ASSERT_EQ(Names(s.Step(GXREQ_STEPLIST_HTTP).get()),
              (std::vector<std::string>{"ShipOrPrep", "Security", "DCCheck", "Bind", "Exec", "DCCache"}));
    if (c.change) c.change(s);
    GXPtr<IGXValList> fields = AheadSteps::Fields(c.fields);
    const AheadSteps::Verdict verdict = s.Ask(fields.get());
    EXPECT_EQ(verdict.step, c.step);
    EXPECT_EQ(verdict.said, c.said);
    const bool answered = c.said == GXStepAhead::kAnswered;
    EXPECT_EQ(verdict.reply, answered ? "<p>one</p>" : "") << "only an answer writes";
    EXPECT_EQ(verdict.output, answered);
  }
}

// A result that expired is dropped by the look-up ahead as by the check step,
// once: the request that follows misses, and the drop is counted once.
TEST(StepsAhead, AnExpiredResultIsDroppedOnceAndTheRequestThenMisses) {
  AheadSteps s;
  // 301 seconds lie past the stored time-out of 300. FindListed still hits while the expiry equals
  // the present time.
  s.clock->Advance(std::chrono::seconds(301));
  GXPtr<IGXValList> fields = AheadSteps::Fields({{"qty", "1"}});
  EXPECT_EQ(s.Ask(fields.get()).said, GXStepAhead::kRun);
  // Nothing has called Refresh, so the lookup made for the verdict must have taken the result out
  // itself.
  EXPECT_EQ(s.cache->EntryCount(), 0u);
  CacheSteps::Request r;
  // Put together by hand because NewRun sets qty as an integer, while the stored result was made
  // from the text 1.
  GXSetValListString(r.in.get(), "qty", "1");
  r.request = NewRequest(kClassId, r.in.get(), r.out.get());
  ASSERT_EQ(s.check->ExecStep(r.request.get()), GX_OK);
  GUID id;
  r.request->GetCLSID(&id);
  // A hit would have set the class to IID_INULL, so finding it unchanged shows a miss.
  EXPECT_EQ(id, kClassId) << "the request runs its AppLogic";
}

}  // namespace
