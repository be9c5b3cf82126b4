// IGXNewRequest: an AppLogic of this engine started by name, waited for or
// with an order, and the capture of its output into "gx_stream_data".
#include "reqp_test_support.h"

#include <thread>
#include <vector>

#include "gx/last_uninit_cases.h"
#include "gx/order.h"

namespace gx::reqp::test {
namespace {

const std::string kAll = std::string(kPieceBytes, 'a') + std::string(kPieceBytes, 'b') + std::string(kPieceBytes, 'c');

std::string CapturedData(IGXValList* output) {
  const uint8_t* bytes = nullptr;
  unsigned long length = 0;
  if (GXGetValListBLOB(output, "gx_stream_data", &bytes, &length) != GX_OK) return "<none>";
  return std::string(reinterpret_cast<const char*>(bytes), length);
}

// Null when the input has no GX_stream. The tests use it to see what NewRequest left in the
// caller's list.
GXPtr<IGXStream> StreamOf(IGXValList* input) {
  uint16_t type = 0;
  GXVALUE value{};
  GXPtr<IGXStream> stream;
  if (GXGetValList(input, "GX_stream", &type, &value) == GX_OK && value.punkVal)
    value.punkVal->QueryInterface(IID_IGXStream, stream.put_void());
  return stream;
}

TEST(NewRequest, WaitsForTheAppLogicOfTheNameAndGivesHowItEnded) {
  TestConfig config;
  ReqPSide side;
  struct Case {
    const char* name;
    HRESULT result;
    int runs;
  } cases[] = {
      {"Echo", GX_OK, 1},
      {"Fails", GXE_NOTAVAILABLE, 1},
      {"Nobody", GXE_GDS_NOTFOUND, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The counter runs on across the cases, so each one compares the difference.
    int before = side.step->runs.load();
    auto in = NewList(), out = NewList();
    EXPECT_EQ(side.module->NewRequest(const_cast<char*>(c.name), in.get(), out.get(), 0, 0, 0), c.result);
    const char* answer = nullptr;
    EXPECT_EQ(GXGetValListString(out.get(), "answer", &answer) == GX_OK, c.result == GX_OK);
    EXPECT_EQ(side.step->runs.load() - before, c.result == GX_OK ? c.runs : 0);
  }
}

// A waited request runs on the calling thread, which would only wait for a
// handler thread; one made inside a request's steps goes to a handler
// thread, so that a thread never runs two requests at once.
TEST(NewRequest, AWaitedRequestRunsOnTheCallersThreadUnlessThatRunsARequest) {
  TestConfig config;
  ReqPSide side;
  auto in = NewList(), out = NewList();
  // Starts as a failure, so the check below also catches an inner request that was never made.
  HRESULT inner = GXE_NOTAVAILABLE;
  side.step->During([&] {
    auto innerIn = NewList(), innerOut = NewList();
    inner = side.module->NewRequest(const_cast<char*>("Echo"), innerIn.get(), innerOut.get(), 0, 0, 0);
  });
  ASSERT_EQ(side.module->NewRequest(const_cast<char*>("Echo"), in.get(), out.get(), 0, 0, 0), GX_OK);
  EXPECT_EQ(inner, GX_OK);
  const std::vector<std::thread::id> ranOn = side.step->RanOn();
  // An assertion, since the lines below index both entries. Exactly two runs also shows that the
  // inner Echo did not trigger the hook again.
  ASSERT_EQ(ranOn.size(), 2u);
  EXPECT_EQ(ranOn[0], std::this_thread::get_id()) << "the caller's request";
  EXPECT_NE(ranOn[1], ranOn[0]) << "the request made inside it";
}

TEST(NewRequest, CapturesTheOutputAsTheInputAsks) {
  TestConfig config;
  ReqPSide side;
  struct Case {
    const char* what;
    int catchIt, ignore, passthru;
    const char* clientType;
    bool ownStream;
    bool captured;
  } cases[] = {
      {"catch", 1, 0, 0, nullptr, false, true},
      {"ignore wins over catch", 1, 1, 0, nullptr, false, false},
      {"client type ocl", 0, 0, 0, "ocl", false, true},
      {"nothing asked", 0, 0, 0, nullptr, true, false},
      {"catch and pass through", 1, 0, 1, nullptr, true, true},
      {"catch over an own stream", 1, 0, 0, nullptr, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto in = NewList(), out = NewList();
    if (c.catchIt) GXSetValListInt(in.get(), "gx_stream_catch", 1);
    if (c.ignore) GXSetValListInt(in.get(), "gx_stream_ignore", 1);
    if (c.passthru) GXSetValListInt(in.get(), "gx_stream_catch_passthru", 1);
    if (c.clientType) GXSetValListString(in.get(), "gx_client_type", c.clientType);
    // Made in every case but put into the input only for ownStream, so in the other cases its size
    // has to stay 0.
    auto own = GXPtr<IGXStreamBuffer>::Adopt(GXCreateStreamBuffer(nullptr));
    if (c.ownStream) {
      GXVALUE v{};
      v.punkVal = own.get();
      GXSetValList(in.get(), "GX_stream", GXVT_UNKNOWN, v);
    }
    ASSERT_EQ(side.module->NewRequest(const_cast<char*>("Echo"), in.get(), out.get(), 0, 0, 0), GX_OK);
    EXPECT_TRUE(CapturedData(out.get()) == (c.captured ? kAll : std::string("<none>")));
    unsigned long ownBytes = 0;
    own->GetSize(&ownBytes);
    // The caller's stream gets the output when nothing captures it or when passthru is set. So
    // "nothing asked" and "catch and pass through" expect all of kAll in it, and "catch over an
    // own stream" expects 0 bytes.
    bool ownGetsOutput = c.ownStream && (!c.captured || c.passthru);
    EXPECT_EQ(ownBytes, ownGetsOutput ? kAll.size() : 0u);
    GXPtr<IGXStream> after = StreamOf(in.get());
    if (c.ownStream) {
      // Both sides are cast to IGXObject because the pointers have different interface types.
      EXPECT_EQ(static_cast<IGXObject*>(after.get()), static_cast<IGXObject*>(own.get())) << "GX_stream put back";
    } else {
      EXPECT_FALSE(after) << "GX_stream absent again";
    }
  }
}

TEST(NewRequest, WithoutWaitingItReturnsOnceQueuedAndTheCaptureStaysInTheInput) {
  TestConfig config;
  Gate gate;
  ReqPSide side(&gate);
  auto in = NewList(), out = NewList();
  ASSERT_EQ(side.module->NewRequest(const_cast<char*>("Echo"), in.get(), out.get(), 0, 0, GXNEWREQ_NOWAIT), GX_OK);
  // The input asked for nothing and had no stream of its own, yet a capture buffer is expected. It
  // is read from the input because the output list gets no gx_stream_data in this form.
  GXPtr<IGXStreamBuffer> capture = StreamOf(in.get()).as<IGXStreamBuffer>(IID_IGXStreamBuffer);
  ASSERT_TRUE(capture) << "the capture buffer is the input's GX_stream";
  ASSERT_TRUE(WaitFor([&] { return side.step->runs.load() == 1; }));
  // The call returned once the request was queued, so the bytes are polled for; a run count of 1
  // does not show that all the output has been written.
  ASSERT_TRUE(WaitFor([&] {
    unsigned long n = 0;
    capture->GetSize(&n);
    return n == kAll.size();
  }));
  EXPECT_EQ(CapturedData(out.get()), "<none>");
}

// A request made without waiting is killed once it ended, done or failed:
// the manager counts it no more, lets its input go, and the capture stays
// in the input for the caller.
TEST(NewRequest, WithoutWaitingTheRequestGoesOnceItEnded) {
  TestConfig config;
  ReqPSide side;
  struct Case {
    const char* name;
    bool runs;
  } cases[] = {
      {"Echo", true},
      {"Fails", false},
  };
  constexpr int kRequests = 3;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Taken anew for each case, so the wait below is for the count to come back to where it was,
    // not to 0.
    const int32_t before = side.ManagerRequests();
    ASSERT_GE(before, 0);
    const int runsBefore = side.step->runs.load();
    std::vector<GXPtr<IGXValList>> inputs;
    for (int i = 0; i < kRequests; ++i) {
      auto in = NewList(), out = NewList();
      GXSetValListInt(in.get(), "gx_stream_catch", 1);
      ASSERT_EQ(side.module->NewRequest(const_cast<char*>(c.name), in.get(), out.get(), 0, 0, GXNEWREQ_NOWAIT),
                GX_OK);
      // The list is kept for the checks after the end. The loop's own reference goes with each
      // turn, which leaves this one as the test's only hold on it.
      inputs.push_back(in);
    }
    if (!WaitFor([&] { return side.ManagerRequests() == before; })) {
      ADD_FAILURE() << side.ManagerRequests() - before << " requests still alive";
      // Goes on to the next name, so one leak does not hide the result of the other case.
      continue;
    }
    for (const GXPtr<IGXValList>& in : inputs) {
      // The 1 is the reference in `inputs`; a higher count means something else still holds the
      // list. It is polled because the manager's count may drop before the last reference goes.
      EXPECT_TRUE(WaitFor([&] { return GXRefsHeld(in.get()) == 1; })) << "the request still holds its input";
      GXPtr<IGXStreamBuffer> capture = StreamOf(in.get()).as<IGXStreamBuffer>(IID_IGXStreamBuffer);
      ASSERT_TRUE(capture) << "the capture stays the input's GX_stream";
      unsigned long size = 0;
      capture->GetSize(&size);
      // A failed request still leaves its capture buffer in the input, only empty.
      EXPECT_EQ(size, c.runs ? kAll.size() : 0u);
    }
    EXPECT_EQ(side.step->runs.load() - runsBefore, c.runs ? kRequests : 0);
  }
}

TEST(NewRequest, AsynchronousRequestsGiveAnOrderThatIsDoneAtTheEnd) {
  TestConfig config;
  ReqPSide side;
  for (const char* name : {"Echo", "Fails"}) {
    SCOPED_TRACE(name);
    auto in = NewList(), out = NewList();
    GXPtr<IGXOrder> order;
    // Fails also returns GX_OK here: the call reports that the request was started, and how it
    // ended comes from the order's status.
    ASSERT_EQ(side.module->NewRequestAsync(const_cast<char*>(name), in.get(), out.get(), 0, 0, 0, order.put()), GX_OK);
    ASSERT_TRUE(order);
    IGXOrder* orders[] = {order.get()};
    unsigned long index = 9;
    ASSERT_EQ(GXWaitForOrder(orders, 1, &index, 20000), GX_OK);
    // Status starts at 1 so that a GetState which wrote nothing would not pass for Echo's GX_OK.
    unsigned long state = 0, status = 1;
    order->GetState(&state, &status);
    EXPECT_EQ(status, std::string(name) == "Echo" ? GX_OK : GXE_NOTAVAILABLE);
    EXPECT_EQ(order->Cancel(), GXE_NOTAVAILABLE) << "an order of a new request cannot be cancelled";
  }
  auto bean = NewList(), out = NewList();
  // The presence of EnterpriseBeanMsg marks the input as a bean's. The asynchronous call refuses
  // such an input and leaves the order null, even though Echo is a name it accepts above.
  GXSetValListBLOB(bean.get(), "EnterpriseBeanMsg", "b", 1);
  GXPtr<IGXOrder> order;
  EXPECT_EQ(side.module->NewRequestAsync(const_cast<char*>("Echo"), bean.get(), out.get(), 0, 0, 0, order.put()),
            GXE_NOTAVAILABLE);
  EXPECT_FALSE(order);
  char isBean = 0;
  EXPECT_EQ(GXReqPIsBean(bean.get(), &isBean), GX_OK);
  EXPECT_EQ(isBean, 1);
  // GX_OK comes back for a list that is no bean's too; the answer is in isBean. It still holds 1
  // from the check before, so the 0 expected next must have been written by this call.
  EXPECT_EQ(GXReqPIsBean(out.get(), &isBean), GX_OK);
  EXPECT_EQ(isBean, 0);
}

}  // namespace
}  // namespace gx::reqp::test
