// Query time-outs on a driven clock: a statement that runs past its time-out
// is cancelled once; one whose execution ended and disarmed its timer is
// never cancelled by it, also not while it runs again.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>

#include "gx/clock.h"
#include "gx/eventmgr.h"
#include "gx/object.h"
#include "gx/ptr.h"
#include "jdbc/common/query_timeout.h"

namespace {

using namespace std::chrono_literals;

// A statement that only counts its cancels; every other operation is not
// supported.
class FakeStatement final : public IGXDBStatement {
 public:
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXDBStatement, this}});
  }
  GX_REFCOUNTED_IMPL(m_ref)
  unsigned long References() const { return m_ref.RefCount(); }

  HRESULT Cancel() override {
    ++cancels;
    return GX_OK;
  }
  // Atomic, so that a cancel arriving on a timer's thread could be counted without a data race.
  std::atomic<int> cancels{0};

  HRESULT ExecuteQuery(const char*, IGXDBResultSet**) override { return GXE_JDBC_NOTSUPPORTED; }
  HRESULT ExecuteUpdate(const char*, unsigned long*) override { return GXE_JDBC_NOTSUPPORTED; }
  HRESULT Close() override { return GXE_JDBC_NOTSUPPORTED; }
  HRESULT GetMaxFieldSize(unsigned long*) override { return GXE_JDBC_NOTSUPPORTED; }
  HRESULT SetMaxFieldSize(unsigned long) override { return GXE_JDBC_NOTSUPPORTED; }
  HRESULT GetMaxRows(int*) override { return GXE_JDBC_NOTSUPPORTED; }
  HRESULT SetMaxRows(int) override { return GXE_JDBC_NOTSUPPORTED; }
  HRESULT SetEscapeProcessing(char) override { return GXE_JDBC_NOTSUPPORTED; }
  HRESULT GetQueryTimeout(unsigned long*) override { return GXE_JDBC_NOTSUPPORTED; }
  HRESULT SetQueryTimeout(unsigned long) override { return GXE_JDBC_NOTSUPPORTED; }
  HRESULT ClearWarnings() override { return GXE_JDBC_NOTSUPPORTED; }
  HRESULT SetCursorName(const char*) override { return GXE_JDBC_NOTSUPPORTED; }
  HRESULT Execute(const char*, char*) override { return GXE_JDBC_NOTSUPPORTED; }
  HRESULT GetResultSet(IGXDBResultSet**) override { return GXE_JDBC_NOTSUPPORTED; }
  HRESULT GetUpdateCount(unsigned long*) override { return GXE_JDBC_NOTSUPPORTED; }
  HRESULT GetMoreResults(char*) override { return GXE_JDBC_NOTSUPPORTED; }
  HRESULT AddBatch(const char*) override { return GXE_JDBC_NOTSUPPORTED; }
  HRESULT ClearBatch() override { return GXE_JDBC_NOTSUPPORTED; }
  HRESULT ExecuteBatch(IGXValList**) override { return GXE_JDBC_NOTSUPPORTED; }
  HRESULT SetFetchDirection(int) override { return GXE_JDBC_NOTSUPPORTED; }
  HRESULT GetFetchDirection(int*) override { return GXE_JDBC_NOTSUPPORTED; }
  HRESULT SetFetchSize(int) override { return GXE_JDBC_NOTSUPPORTED; }
  HRESULT GetFetchSize(int*) override { return GXE_JDBC_NOTSUPPORTED; }
  HRESULT GetResultSetConcurrency(int*) override { return GXE_JDBC_NOTSUPPORTED; }
  HRESULT GetResultSetType(int*) override { return GXE_JDBC_NOTSUPPORTED; }

 private:
  // Private, so a statement can live only on the heap and ends through its reference count. The
  // tests read that count to see who still holds it.
  ~FakeStatement() = default;
  GXBasic m_ref;
};

// An event manager whose timers cannot be made.
class RefusingEventMgr final : public IGXEventMgr {
 public:
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXEventMgr, this}});
  }
  // The reference count is a constant because the test keeps this object on the stack; nothing may
  // delete it when a reference is released.
  unsigned long AddRef() override { return 1; }
  unsigned long Release() override { return 1; }
  HRESULT CreateEvent(IGXEvent**) override { return GXE_NOTAVAILABLE; }
  // Fails without touching the output, so the caller's handling of a timer that never came to be
  // is what gets tested.
  HRESULT CreateTimer(unsigned long, unsigned long, IGXEventTimerCallback*, IGXEvent**) override {
    return GXE_NOTAVAILABLE;
  }
  HRESULT GetEvent(unsigned long, unsigned long, unsigned long*) override { return GXE_NOTAVAILABLE; }
  HRESULT SetEvent(IGXThread*, unsigned long) override { return GXE_NOTAVAILABLE; }
  HRESULT ClearEvents(IGXThread*) override { return GXE_NOTAVAILABLE; }
  HRESULT CreateAlarm(unsigned long, unsigned long, IGXEventTimerCallback*, IGXObject**) override {
    return GXE_NOTAVAILABLE;
  }
};

class QueryTimeOutTest : public ::testing::Test {
 protected:
  // The event manager runs on the manual clock, so time moves only when a test calls Advance and
  // no test has to wait.
  void SetUp() override { ASSERT_EQ(GXCreateEventMgr(m_events.put(), m_clock), GX_OK); }

  std::shared_ptr<GXManualClock> m_clock = std::make_shared<GXManualClock>();
  GXPtr<IGXEventMgr> m_events;
  GXPtr<FakeStatement> m_statement = GXPtr<FakeStatement>::Adopt(new FakeStatement());
};

TEST_F(QueryTimeOutTest, AStatementRunningPastItsTimeOutIsCancelledOnce) {
  {
    GXQueryTimeOut timeOut(nullptr, m_statement.get(), 5, m_events.get());
    ASSERT_TRUE(timeOut.Armed());
    EXPECT_EQ(m_statement->References(), 2u) << "the armed timer holds the statement";
    // One millisecond short of the 5 seconds. The next step lands exactly on 5000 ms, which shows
    // that the timer fires at the limit and not only after it.
    m_clock->Advance(4999ms);
    EXPECT_EQ(m_statement->cancels, 0);
    m_clock->Advance(1ms);
    EXPECT_EQ(m_statement->cancels, 1);
    // Two more time-out periods pass, so a repeating timer would raise the count to 3.
    m_clock->Advance(10s);
    EXPECT_EQ(m_statement->cancels, 1);
    // The reference is gone while timeOut is still in scope, so firing alone releases it and the
    // destructor is not needed for that.
    EXPECT_EQ(m_statement->References(), 1u) << "a fired timer lets the statement go";
  }  // the execution ends after the cancel: disarming a fired timer is harmless
  EXPECT_EQ(m_statement->cancels, 1);
}

TEST_F(QueryTimeOutTest, AnEndedExecutionsTimerNeverCancelsTheNextOne) {
  {
    // Armed at 0 s and due at 5 s. The end of the scope stands for the end of the execution and
    // disarms the timer.
    GXQueryTimeOut first(nullptr, m_statement.get(), 5, m_events.get());
    m_clock->Advance(1s);  // done after one second
  }
  EXPECT_EQ(m_statement->References(), 1u) << "disarming lets the statement go";
  m_clock->Advance(3s);
  {
    // Armed at 4 s and due at 9 s.
    GXQueryTimeOut second(nullptr, m_statement.get(), 5, m_events.get());  // runs again at 4 s
    m_clock->Advance(1s);  // the first timer would have fired now
    EXPECT_EQ(m_statement->cancels, 0);
    // The clock now reads 7 s, so the second execution also ends before its own limit.
    m_clock->Advance(2s);
  }
  // At 67 s both deadlines are long past, so a timer that survived its scope would have cancelled
  // by now.
  m_clock->Advance(60s);
  EXPECT_EQ(m_statement->cancels, 0);
}

TEST_F(QueryTimeOutTest, NothingIsArmedWithoutSecondsOrEventManager) {
  struct Case {
    const char* name;
    unsigned long seconds;
    IGXEventMgr* events;
  };
  const Case cases[] = {{"0 seconds", 0, m_events.get()}, {"no event manager", 5, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Any non-null value will do. It is never followed and only shows that the call itself stores
    // null.
    IGXEventTimer* timer = reinterpret_cast<IGXEventTimer*>(&timer);
    // Having nothing to arm counts as success, so a caller must look at the timer and not at the
    // return code to learn whether one exists.
    EXPECT_EQ(RegisterQueryTimeOut(nullptr, m_statement.get(), c.seconds, c.events, &timer), GX_OK);
    EXPECT_EQ(timer, nullptr);
    EXPECT_EQ(m_statement->References(), 1u) << "no callback was made";
  }
  m_clock->Advance(60s);
  EXPECT_EQ(m_statement->cancels, 0);
}

TEST_F(QueryTimeOutTest, RefusedArgumentsAndAFailedTimerArmNothing) {
  IGXEventTimer* timer = nullptr;
  // The output pointer and the statement are both required, even though seconds and an event
  // manager are given.
  EXPECT_EQ(RegisterQueryTimeOut(nullptr, m_statement.get(), 5, m_events.get(), nullptr), GXE_POINTER);
  EXPECT_EQ(RegisterQueryTimeOut(nullptr, nullptr, 5, m_events.get(), &timer), GXE_POINTER);
  RefusingEventMgr refusing;
  EXPECT_EQ(RegisterQueryTimeOut(nullptr, m_statement.get(), 5, &refusing, &timer), GXE_NOTAVAILABLE);
  EXPECT_EQ(timer, nullptr);
  // The callback takes a reference to the statement before the timer is requested. When that
  // request fails it must be released, or the statement would never be freed.
  EXPECT_EQ(m_statement->References(), 1u) << "the callback was let go";
  // A constructor has no return code, so Armed is the way to see that the timer failed. The
  // destructor at the end of the test has to cope with having no timer.
  GXQueryTimeOut unarmed(nullptr, m_statement.get(), 5, &refusing);
  EXPECT_FALSE(unarmed.Armed());
  m_clock->Advance(60s);
  EXPECT_EQ(m_statement->cancels, 0);
}

TEST(QueryCallback, CancelsItsStatementAndAnswersItsInterfaces) {
  GXPtr<FakeStatement> statement = GXPtr<FakeStatement>::Adopt(new FakeStatement());
  GXPtr<GXQueryCallback> callback = GXPtr<GXQueryCallback>::Adopt(new GXQueryCallback(nullptr, statement.get()));
  // Called directly, without a timer or a clock, to show that the callback itself is what reaches
  // Cancel.
  EXPECT_EQ(callback->Execute(), GX_OK);
  EXPECT_EQ(statement->cancels, 1);
  GXPtr<IGXEventTimerCallback> face = callback.as<IGXEventTimerCallback>(IID_IGXEventTimerCallback);
  EXPECT_TRUE(face);
  void* out = &out;
  EXPECT_EQ(callback->QueryInterface(IID_IGXDBStatement, &out), GXE_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(callback->QueryInterface(IID_IUnknown, nullptr), GXE_POINTER);
  // Both pointers hold the same callback. Only when the second one is gone is the callback
  // destroyed and its reference to the statement released.
  callback.reset();
  face.reset();
  EXPECT_EQ(statement->References(), 1u);

  // A callback can be made without a statement; the error appears only on Execute.
  GXPtr<GXQueryCallback> empty = GXPtr<GXQueryCallback>::Adopt(new GXQueryCallback(nullptr, nullptr));
  EXPECT_EQ(empty->Execute(), GXE_POINTER);
}

}  // namespace
