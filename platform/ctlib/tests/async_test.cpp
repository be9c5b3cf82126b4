// Asynchronous sends (CS_NETIO CS_ASYNC_IO) and ct_poll; a cancel from a
// second thread ending a statement that runs until cancelled.
#include <chrono>
#include <thread>

#include "ct_fixture.h"

using namespace ct_test;
using Rows = std::vector<std::vector<std::string>>;
using Clock = std::chrono::steady_clock;

namespace {

// The recursive part has no where clause, so the count never sees a last row and the statement
// gives no result before it is cancelled.
const char* const kEndless =
    "with recursive c(n) as (select 1 union all select n + 1 from c) select count(*) from c";

class AsyncTest : public ConnectedTest {
 protected:
  void Async() {
    CS_INT io = CS_ASYNC_IO;
    ASSERT_EQ(ct_cmd_props(cmd_, CS_SET, CS_NETIO, &io, CS_UNUSED, nullptr), CS_SUCCEED);
  }
  // Hands back the ct_send result unchecked, because the expected value depends on the mode:
  // CS_PENDING when asynchronous, CS_SUCCEED when synchronous.
  CS_RETCODE Send(const char* sql) {
    EXPECT_EQ(ct_command(cmd_, CS_LANG_CMD, sql, CS_NULLTERM, CS_UNUSED), CS_SUCCEED);
    return ct_send(cmd_);
  }
  // Polls until the send completes; answers its completion status.
  CS_INT PollUntilDone(int& timed_out) {
    CS_CONNECTION* done_con = nullptr;
    CS_COMMAND* done_cmd = nullptr;
    CS_INT id = 0, status = 0;
    // Each 20 ms wait that expires adds one to timed_out, which the caller must set to 0 first.
    // Any other answer ends the loop, so CS_QUIET fails the check below instead of polling
    // forever.
    CS_RETCODE rc;
    while ((rc = ct_poll(nullptr, con_, 20, &done_con, &done_cmd, &id, &status)) == CS_TIMED_OUT) ++timed_out;
    EXPECT_EQ(rc, CS_SUCCEED);
    EXPECT_EQ(done_con, con_);
    EXPECT_EQ(done_cmd, cmd_);
    EXPECT_EQ(id, CT_SEND);
    // Separate from rc: a cancelled send is still reported with rc CS_SUCCEED, and only this
    // status says CS_CANCELED.
    return status;
  }
  std::thread CancelAfter(int ms) {
    // ms is captured by value because the thread outlives this call.
    return std::thread([this, ms] {
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
      EXPECT_EQ(ct_cancel(nullptr, cmd_, CS_CANCEL_ALL), CS_SUCCEED);
    });
  }
  static double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
  }
};

}  // namespace

TEST_F(AsyncTest, SendAnswersPendingAndPollReportsTheOutcome) {
  CS_INT io = 0;
  ASSERT_EQ(ct_cmd_props(cmd_, CS_GET, CS_NETIO, &io, CS_UNUSED, nullptr), CS_SUCCEED);
  EXPECT_EQ(io, CS_SYNC_IO);
  io = CS_DEFER_IO;
  EXPECT_EQ(ct_cmd_props(cmd_, CS_SET, CS_NETIO, &io, CS_UNUSED, nullptr), CS_FAIL);
  // nothing pending: CS_QUIET, and nothing written
  CS_CONNECTION* untouched_con = reinterpret_cast<CS_CONNECTION*>(0x1);
  CS_INT untouched = 77;
  // One variable takes both the id and the status, so a single check of 77 covers both outputs.
  EXPECT_EQ(ct_poll(nullptr, con_, 10, &untouched_con, nullptr, &untouched, &untouched), CS_QUIET);
  EXPECT_EQ(untouched_con, reinterpret_cast<CS_CONNECTION*>(0x1));
  EXPECT_EQ(untouched, 77);

  Async();
  // Two million recursion steps keep the statement running long enough for the zero-timeout poll
  // below to find it unfinished.
  ASSERT_EQ(Send("with recursive c(n) as (select 1 union all select n + 1 from c where n < 2000000) "
                 "select count(*) from c"),
            CS_PENDING);
  int timed_out = 0;
  EXPECT_EQ(ct_poll(nullptr, con_, 0, nullptr, nullptr, nullptr, nullptr), CS_TIMED_OUT);
  EXPECT_EQ(PollUntilDone(timed_out), CS_SUCCEED);
  std::vector<CS_INT> types;
  Rows rows;
  Drain(cmd_, types, &rows, nullptr);
  // n starts at 1 and the last step turns 1999999 into 2000000, so the count equals the limit.
  EXPECT_EQ(rows, (Rows{{"2000000"}}));
  EXPECT_EQ(ct_poll(nullptr, con_, 10, nullptr, nullptr, nullptr, nullptr), CS_QUIET);  // reported once

  // any other call waits for the send first
  ASSERT_EQ(Send("select 41 + 1"), CS_PENDING);
  types.clear();
  rows.clear();
  Drain(cmd_, types, &rows, nullptr);
  EXPECT_EQ(rows, (Rows{{"42"}}));
  // Nothing polled for this send, yet no completion is left to report once Drain has waited for
  // it.
  EXPECT_EQ(ct_poll(nullptr, con_, 10, nullptr, nullptr, nullptr, nullptr), CS_QUIET);
}

TEST_F(AsyncTest, ACancelFromAnotherThreadEndsTheStatementTheConnectionWorksOn) {
  for (bool async : {true, false}) {
    SCOPED_TRACE(async ? "asynchronous" : "synchronous");
    CS_INT io = async ? CS_ASYNC_IO : CS_SYNC_IO;
    ASSERT_EQ(ct_cmd_props(cmd_, CS_SET, CS_NETIO, &io, CS_UNUSED, nullptr), CS_SUCCEED);
    const auto start = Clock::now();
    // Started before the send because in synchronous mode this thread then blocks in ct_results
    // and could not cancel by itself.
    std::thread canceller = CancelAfter(150);
    ASSERT_EQ(Send(kEndless), async ? CS_PENDING : CS_SUCCEED);
    if (async) {
      int timed_out = 0;
      EXPECT_EQ(PollUntilDone(timed_out), CS_CANCELED);
      // With the cancel due after 150 ms and polls of 20 ms, about seven waits expire first; one
      // is enough here.
      EXPECT_GT(timed_out, 0);
    }
    CS_INT type = 0;
    EXPECT_EQ(ct_results(cmd_, &type), CS_CANCELED);  // the statement ran in ct_results when synchronous
    canceller.join();
    EXPECT_LT(SecondsSince(start), 5.0);
    // the connection works on
    io = CS_SYNC_IO;
    ASSERT_EQ(ct_cmd_props(cmd_, CS_SET, CS_NETIO, &io, CS_UNUSED, nullptr), CS_SUCCEED);
    EXPECT_EQ(Query(con_, "select 1 + 1"), (Rows{{"2"}}));
  }
  // a cancel with nothing running cancels nothing and fails nothing
  EXPECT_EQ(ct_cancel(nullptr, cmd_, CS_CANCEL_ALL), CS_SUCCEED);
  EXPECT_EQ(ct_cancel(con_, nullptr, CS_CANCEL_ALL), CS_SUCCEED);
}
