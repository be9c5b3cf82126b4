// Non-blocking calls (onbset: 3123 until the work is done) and ocan from
// another thread interrupting a running call (1013), the login going on.
#include "oci_test_support.h"

#include <chrono>
#include <thread>

using namespace oci_test;
using Clock = std::chrono::steady_clock;

namespace {

// A query that runs until it is interrupted.
const char* const kEndless =
    "WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c) SELECT count(*) FROM c";

class Cancel : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(s.result(), 0);
    ASSERT_EQ(s.run("CREATE TABLE t (id NUMBER)"), 0);
  }
  // Calls `call` again while it answers 3123; returns its last answer.
  template <typename Call>
  int32_t until_done(Call call, int& would_block) {
    int32_t rc;
    while ((rc = call()) == -3123) ++would_block;
    return rc;
  }
  // Cancels the cursor from another thread after `ms`.
  std::thread cancel_after(cda_def* cda, int ms) {
    return std::thread([cda, ms] {
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
      EXPECT_EQ(ocan(cda), 0);
    });
  }
  static double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
  }
  TestDatabase db;
  Session s;
};

}  // namespace

TEST_F(Cancel, NonBlockingCallsAnswer3123UntilTheirWorkIsDone) {
  ASSERT_EQ(onbset(&s.lda), 0);
  Cursor cur(s), other(s);
  ASSERT_EQ(cur.parse("INSERT INTO t VALUES (1)"), 0);
  gxoci_test::delay_next("oexec", 300);
  const auto start = Clock::now();
  ASSERT_EQ(oexec(&cur.cda), -3123);
  EXPECT_EQ(cur.cda.rc, 3123);
  // meanwhile the login's other calls would block too
  EXPECT_EQ(ocom(&s.lda), -3123);
  EXPECT_EQ(other.parse("SELECT 1 FROM dual"), 3123);
  int would_block = 1;
  EXPECT_EQ(until_done([&] { return oexec(&cur.cda); }, would_block), 0);
  EXPECT_GE(seconds_since(start), 0.29);
  EXPECT_GT(would_block, 1);
  EXPECT_EQ(cur.cda.rows_processed, 1u);
  // the next call on the cursor is a new one; fetches run the same way
  ASSERT_EQ(onbclr(&s.lda), 0);
  EXPECT_EQ(s.value("SELECT count(*) FROM t"), "1");
}

TEST_F(Cancel, AnotherThreadEndsARunningCallWithoutWaitingForIt) {
  struct Case {
    const char* name;
    bool nonblocking;
    const char* sql;
    int delay_ms;  // armed for the call: counts as its work
  } cases[] = {
      {"a 5-second delay, blocking", false, "SELECT 1 FROM dual", 5000},
      {"a 5-second delay, non-blocking", true, "SELECT 1 FROM dual", 5000},
      {"an endless query, blocking", false, kEndless, 0},
      {"an endless query, non-blocking", true, kEndless, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(c.nonblocking ? onbset(&s.lda) : onbclr(&s.lda), 0);
    Cursor cur(s);
    ASSERT_EQ(cur.parse(c.sql), 0);
    if (c.delay_ms) gxoci_test::delay_next("oexec", c.delay_ms);
    const auto start = Clock::now();
    std::thread canceller = cancel_after(&cur.cda, 150);
    int would_block = 0;
    EXPECT_EQ(until_done([&] { return oexec(&cur.cda); }, would_block), -1013);
    canceller.join();
    EXPECT_LT(seconds_since(start), 3.0);
    EXPECT_EQ(c.nonblocking, would_block > 0);
    EXPECT_EQ(s.error(1013), "ORA-01013: user requested cancel of current operation");
    // the login goes on
    ASSERT_EQ(onbclr(&s.lda), 0);
    EXPECT_EQ(s.run("INSERT INTO t VALUES (2)"), 0);
    EXPECT_EQ(s.value("SELECT count(*) FROM t WHERE id = 2"), "1");
    ASSERT_EQ(s.run("DELETE FROM t"), 0);
  }
}

TEST_F(Cancel, OcanWithNothingRunningEndsTheOpenQuery) {
  ASSERT_EQ(s.run("INSERT INTO t VALUES (1)"), 0);
  Cursor cur(s);
  ASSERT_EQ(cur.parse("SELECT id FROM t"), 0);
  EXPECT_EQ(ocan(&cur.cda), 0);  // nothing open yet
  int32_t id = 0;
  ASSERT_EQ(odefin(&cur.cda, 1, &id, 4, 3, 0, nullptr, nullptr, 0, 0, nullptr, nullptr), 0);
  ASSERT_EQ(oexec(&cur.cda), 0);
  EXPECT_EQ(ocan(&cur.cda), 0);
  EXPECT_EQ(ofen(&cur.cda, 1), -1002);
  ASSERT_EQ(oexfet(&cur.cda, 1, 0, 0), 0);  // the statement stays parsed
  EXPECT_EQ(id, 1);
}

TEST_F(Cancel, AnInterruptedWriteSaysItsTransactionWasRolledBack) {
  ASSERT_EQ(ocof(&s.lda), 0);
  ASSERT_EQ(s.run("INSERT INTO t VALUES (1)"), 0);
  Cursor cur(s);
  ASSERT_EQ(cur.parse("INSERT INTO t WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c) "
                      "SELECT n FROM c"),
            0);
  std::thread canceller = cancel_after(&cur.cda, 150);
  EXPECT_EQ(oexec(&cur.cda), -1013);
  canceller.join();
  EXPECT_NE(s.error(1013).find("the transaction was rolled back"), std::string::npos);
  EXPECT_EQ(s.value("SELECT count(*) FROM t"), "0");
}

TEST_F(Cancel, ClosingOrLoggingOffEndsAPendingCall) {
  ASSERT_EQ(onbset(&s.lda), 0);
  {
    Cursor cur(s);
    ASSERT_EQ(cur.parse(kEndless), 0);
    ASSERT_EQ(oexec(&cur.cda), -3123);
    const auto start = Clock::now();
    EXPECT_EQ(oclose(&cur.cda), 0);
    EXPECT_LT(seconds_since(start), 3.0);
  }
  Cursor cur(s);  // the login is free again
  ASSERT_EQ(cur.parse(kEndless), 0);
  ASSERT_EQ(oexec(&cur.cda), -3123);
  const auto start = Clock::now();
  EXPECT_EQ(ologof(&s.lda), 0);
  EXPECT_LT(seconds_since(start), 3.0);
  EXPECT_EQ(oexec(&cur.cda), -1001);
  s.lda = lda_def{};
}
