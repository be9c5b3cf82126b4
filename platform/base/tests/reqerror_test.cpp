// Requests as the base library reaches them: the error recorded for a
// request's reply, and new requests made through the context.
#include <gtest/gtest.h>

#include <string>

#include "gx/context_functions.h"
#include "gx/iids.h"
#include "gx/object.h"
#include "gx/ptr.h"
#include "gx/request.h"

namespace {

// A request with the two faces a request manager gives out. GetDataOut can
// be made to fail, as a face whose owner is gone does.
class FakeRequest final : public IGXRequest, public IGXRequestAdmin {
 public:
  // Both faces lead to IGXObject, so IID_IUnknown has to name one path. It always takes the
  // IGXRequest one, which gives the object a single identity whichever face is asked.
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, static_cast<IGXRequest*>(this)},
                                   {&IID_IGXRequest, static_cast<IGXRequest*>(this)},
                                   {&IID_IGXRequestAdmin, static_cast<IGXRequestAdmin*>(this)}});
  }
  unsigned long AddRef() override { return m_ref.IncrRefCount(); }
  // One count serves both faces. The new count is kept in a local because the member is gone after
  // the delete.
  unsigned long Release() override {
    unsigned long n = m_ref.DecrRefCount();
    if (n == 0) delete this;
    return n;
  }

  HRESULT GetThread(IGXObject** out) override { *out = nullptr; return GX_OK; }
  HRESULT GetManager(IGXObject** out) override { *out = nullptr; return GX_OK; }
  HRESULT GetCLSID(GUID* out) override { *out = classId; return GX_OK; }
  HRESULT SetCLSID(const GUID& id) override { classId = id; return GX_OK; }
  // Share adds a reference and detach hands it to the caller, who must release it. The request
  // keeps its own.
  HRESULT GetStep(IGXObject** out) override { *out = GXPtr<IGXObject>::Share(step.get()).detach(); return GX_OK; }
  HRESULT SetStep(IGXObject* s) override { step = GXPtr<IGXObject>::Share(s); return GX_OK; }
  // With no output set this succeeds and gives null, which is a different answer from the refusal
  // when ownerGone is set. Null is written first, so a refused caller holds no stale pointer.
  HRESULT GetDataOut(IGXObject** out) override {
    *out = nullptr;
    if (ownerGone) return GXE_NOTAVAILABLE;
    *out = GXPtr<IGXObject>::Share(dataOut.get()).detach();
    return GX_OK;
  }
  // Does not look at ownerGone, so a list set after a failed GetDataOut would be stored and the
  // test would see it.
  HRESULT SetDataOut(IGXObject* d) override { dataOut = GXPtr<IGXObject>::Share(d); return GX_OK; }
  HRESULT GetDataIn(IGXObject** out) override { *out = GXPtr<IGXObject>::Share(dataIn.get()).detach(); return GX_OK; }
  HRESULT SetDataIn(IGXObject* d) override { dataIn = GXPtr<IGXObject>::Share(d); return GX_OK; }

  HRESULT GetID(tagGXRequestID* out) override { *out = {0, 0}; return GX_OK; }
  HRESULT GetState(unsigned long* out) override { *out = state; return GX_OK; }
  HRESULT SetState(unsigned long s) override { state = s; return GX_OK; }
  // Only marks the request and makes it idle; nothing is freed, so a test can still inspect it.
  HRESULT Kill(unsigned long) override { killed = true; state = GXREQ_STATE_IDLE; return GX_OK; }
  // Keeps the two numbers and counts the call, then answers with prepResult. The connection,
  // stream and buffer are ignored.
  HRESULT PrepRequest(unsigned long a, unsigned long b, IGXConn*, IGXStream*, IGXBuffer*) override {
    ++prepCalls;
    prepA = a;
    prepB = b;
    return prepResult;
  }
  HRESULT DoChore() override { return GX_OK; }

  GUID classId = IID_INULL;
  // The first three have setters above; extra is filled only by FakeRequestMgr::NewRequest.
  GXPtr<IGXObject> step, dataIn, dataOut, extra;
  unsigned long state = GXREQ_STATE_NEW;
  bool ownerGone = false;
  bool killed = false;
  int prepCalls = 0;
  unsigned long prepA = 0, prepB = 0;
  HRESULT prepResult = GX_OK;

 private:
  ~FakeRequest() = default;
  GXBasic m_ref;
};

GXPtr<FakeRequest> NewRequest() { return GXPtr<FakeRequest>::Adopt(new FakeRequest()); }
GXPtr<IGXValList> NewList() { return GXPtr<IGXValList>::Adopt(GXCreateValList()); }

TEST(ReqErrorTest, RecordedErrorIsReadableFromTheOutputList) {
  auto request = NewRequest();
  auto out = NewList();
  // The test and the request now share one list, so what is written through the request can be
  // read from out.
  request->SetDataOut(out.get());

  ASSERT_EQ(GXReqError(request.get(), 0x800C0001, "binding failed"), GX_OK);
  HRESULT code = 0;
  std::string text;
  ASSERT_EQ(GXReqGetError(request.get(), &code, &text), GX_OK);
  EXPECT_EQ(code, 0x800C0001u);
  EXPECT_EQ(text, "binding failed");

  // The documented names, as the front door's error page reads them.
  uint16_t type = 0;
  GXVALUE value{};
  // Read from the test's own pointer, which proves the error went into the list already there and
  // not into a new one.
  ASSERT_EQ(GXGetValList(out.get(), GX_REQ_ERRCODE, &type, &value), GX_OK);
  // The mask leaves just the value type for the comparison; the code is stored as an unsigned
  // 32-bit number.
  EXPECT_EQ(type & GXVT_TYPEMASK, GXVT_UI4);
  EXPECT_EQ(value.ulVal, 0x800C0001u);
  const char* recorded = nullptr;
  ASSERT_EQ(GXGetValListString(out.get(), GX_REQ_ERRTEXT, &recorded), GX_OK);
  EXPECT_STREQ(recorded, "binding failed");

  // A later error replaces it; a null text is recorded as empty.
  ASSERT_EQ(GXReqError(request.get(), GXE_NOTAVAILABLE, nullptr), GX_OK);
  // text still holds "binding failed" here, so an empty result shows that it was really
  // overwritten.
  ASSERT_EQ(GXReqGetError(request.get(), &code, &text), GX_OK);
  EXPECT_EQ(code, GXE_NOTAVAILABLE);
  EXPECT_EQ(text, "");
}

TEST(ReqErrorTest, RequestWithoutOutputGetsAListForTheError) {
  auto request = NewRequest();
  HRESULT code = 0;
  // The text pointer is optional: null is accepted both when nothing is recorded and when an error
  // is.
  EXPECT_EQ(GXReqGetError(request.get(), &code, nullptr), GXE_NOTAVAILABLE) << "nothing recorded yet";
  ASSERT_EQ(GXReqError(request.get(), GXE_NOTAVAILABLE, "StepMax reached"), GX_OK);
  ASSERT_TRUE(request->dataOut);
  ASSERT_EQ(GXReqGetError(request.get(), &code, nullptr), GX_OK);
  // The number of GXE_NOTAVAILABLE written out: failure bit 0x80000000, facility 0x24 in the upper
  // half, code 0x0D in the lower.
  EXPECT_EQ(code, 0x8024000Du);
}

TEST(ReqErrorTest, FailuresAreReportedAndRecordNothing) {
  EXPECT_EQ(GXReqError(nullptr, 1, "x"), GXE_POINTER);

  auto gone = NewRequest();
  gone->ownerGone = true;
  EXPECT_EQ(GXReqError(gone.get(), GXE_NOTAVAILABLE, "x"), GXE_NOTAVAILABLE);
  // Still empty, so GXReqError stopped at the failed GetDataOut instead of making a list as it
  // does for a null output.
  EXPECT_FALSE(gone->dataOut);

  // An output object that is not a value list is neither replaced nor written.
  auto other = NewRequest();
  // A second FakeRequest serves as the wrong kind of object, since its QueryInterface table has no
  // value list.
  auto notAList = NewRequest();
  // The cast picks one of the two paths to IGXObject; a direct conversion would be ambiguous. The
  // comparison below takes the same path, so the addresses can match.
  other->SetDataOut(static_cast<IGXRequest*>(notAList.get()));
  EXPECT_EQ(GXReqError(other.get(), GXE_NOTAVAILABLE, "x"), GXE_NOINTERFACE);
  EXPECT_EQ(other->dataOut.get(), static_cast<IGXObject*>(static_cast<IGXRequest*>(notAList.get())));
}

// --- GXContextCreateRequestAdmin ------------------------------------------------

// Makes FakeRequests and remembers what it was given.
class FakeRequestMgr final : public IGXRequestMgr {
 public:
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXRequestMgr, this}});
  }
  GX_REFCOUNTED_IMPL(m_ref)

  HRESULT NewRequest(const GUID& classId, unsigned long a, unsigned long b, IGXObject* step, IGXObject* in,
                     IGXObject* out, IGXObject* extra, unsigned long, unsigned long,
                     IGXRequestAdmin** request) override {
    *request = nullptr;
    // Refuses the two numbers, so Create(4, 9) succeeds only if they are kept back here and handed
    // to PrepRequest afterwards.
    if (a || b) return GXE_NONZERO_ARG;
    // A refusal leaves last at the request made before it.
    if (refuse) return refuse;
    // The leading :: is needed because this member function hides the free function of the same
    // name. last keeps its own reference, so the request outlives the caller's.
    last = ::NewRequest();
    last->classId = classId;
    last->step = GXPtr<IGXObject>::Share(step);
    last->dataIn = GXPtr<IGXObject>::Share(in);
    last->dataOut = GXPtr<IGXObject>::Share(out);
    last->extra = GXPtr<IGXObject>::Share(extra);
    // Copied when the request is made, so a test must set the manager's prepResult before calling
    // Create.
    last->prepResult = prepResult;
    *request = GXPtr<IGXRequestAdmin>::Share(last.get()).detach();
    return GX_OK;
  }
  HRESULT GetRequest(IGXObject*, tagGXRequestID*, IGXRequestAdmin**) override { return GXE_NOTAVAILABLE; }
  HRESULT Startup() override { return GX_OK; }
  HRESULT Shutdown() override { return GX_OK; }

  HRESULT refuse = GX_OK;
  HRESULT prepResult = GX_OK;
  GXPtr<FakeRequest> last;

 private:
  ~FakeRequestMgr() = default;
  GXBasic m_ref;
};

class CreateRequestTest : public ::testing::Test {
 protected:
  // Registers the manager under the name where the context looks for its default one. Without
  // this, Create fails with GXE_NOTAVAILABLE.
  void SetUp() override {
    m_context = GXPtr<IGXContext>::Adopt(GXCreateContext());
    m_manager = GXPtr<FakeRequestMgr>::Adopt(new FakeRequestMgr());
    m_context->SetObject(GX_REQUESTMGR_NAME, 0, 0, 0, m_manager.get(), 0, 0, 0);
  }
  // The a and b given here go last, as the numbers for PrepRequest, and not into the earlier pair
  // that NewRequest receives.
  HRESULT Create(unsigned long a, unsigned long b, IGXRequestAdmin** out) {
    return GXContextCreateRequestAdmin(m_context.get(), &kClass, 1, 0, m_step.get(), m_in.get(), m_out.get(),
                                       nullptr, 0, 0, a, b, out);
  }

  static constexpr GUID kClass = GX_GUID(0x13159090, 0xAB90, 0x11CF, 0x97, 0x14, 0x00, 0x20, 0xAF, 0xED, 0x9A, 0x65);
  GXPtr<IGXContext> m_context;
  GXPtr<FakeRequestMgr> m_manager;
  // Three separate lists, so arguments passed in the wrong order would be noticed. GoogleTest
  // builds the fixture anew for each test, so they start empty.
  GXPtr<IGXValList> m_step = NewList(), m_in = NewList(), m_out = NewList();
};

TEST_F(CreateRequestTest, MakesANewRequestOnTheDefaultManager) {
  GXPtr<IGXRequestAdmin> request;
  ASSERT_EQ(Create(0, 0, request.put()), GX_OK);
  FakeRequest* made = m_manager->last.get();
  EXPECT_EQ(request.get(), static_cast<IGXRequestAdmin*>(made));
  EXPECT_EQ(made->classId, kClass);
  EXPECT_EQ(made->step.get(), static_cast<IGXObject*>(m_step.get()));
  EXPECT_EQ(made->dataIn.get(), static_cast<IGXObject*>(m_in.get()));
  EXPECT_EQ(made->dataOut.get(), static_cast<IGXObject*>(m_out.get()));
  EXPECT_EQ(made->state, GXREQ_STATE_NEW) << "created, not queued";
  EXPECT_EQ(made->prepCalls, 0) << "no numbers to hand on";

  // This replaces last and may free the first request, so made must not be used from here on. The
  // new request counts its calls from zero.
  ASSERT_EQ(Create(4, 9, request.put()), GX_OK);
  EXPECT_EQ(m_manager->last->prepCalls, 1);
  EXPECT_EQ(m_manager->last->prepA, 4u);
  EXPECT_EQ(m_manager->last->prepB, 9u);
}

TEST_F(CreateRequestTest, FailuresLeaveNoRequestBehind) {
  // Starts as a non-null value that is never followed, so the null found later proves the function
  // cleared it.
  IGXRequestAdmin* request = reinterpret_cast<IGXRequestAdmin*>(0x1);
  m_manager->prepResult = GXE_OUTOFMEMORY;
  // One non-zero number is enough for PrepRequest to be called, and its failure becomes the
  // result.
  EXPECT_EQ(Create(1, 0, &request), GXE_OUTOFMEMORY);
  EXPECT_EQ(request, nullptr);
  EXPECT_TRUE(m_manager->last->killed) << "a request that could not be prepared is killed";

  // prepResult is still set, but the manager refuses before any request exists to be prepared.
  m_manager->refuse = 0x800B0003;
  EXPECT_EQ(Create(0, 0, &request), 0x800B0003u) << "the manager's result is returned";

  // refuse is still 0x800B0003, so the different code expected next can come only from the missing
  // manager.
  m_context->RemoveObject(GX_REQUESTMGR_NAME);
  EXPECT_EQ(Create(0, 0, &request), GXE_NOTAVAILABLE);
  EXPECT_EQ(request, nullptr);
  EXPECT_EQ(GXContextCreateRequestAdmin(nullptr, &kClass, 0, 0, nullptr, nullptr, nullptr, nullptr, 0, 0, 0, 0,
                                        &request),
            GXE_POINTER);
}

}  // namespace
