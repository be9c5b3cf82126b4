// The scrollable result set over the fake driver: forward-only reading with
// the maximum rows, scroll-insensitive positioning by pages, IsLast and the
// row an update acts on, the checks and their messages, a spill file that
// fails, and everything after Close.
#include <signal.h>
#include <sys/resource.h>

#include <atomic>
#include <random>
#include <thread>

#include "data2_test_support.h"
#include "fake_driver/fake_connection.h"
#include "fake_driver/fake_result_set.h"
#include "jdbc_result_set.h"

namespace data2test {
namespace {

constexpr int kFwd = GX_JDBC_TYPE_FORWARD_ONLY, kScroll = GX_JDBC_TYPE_SCROLL_INSENSITIVE;
constexpr int kRead = GX_JDBC_CONCUR_READ_ONLY, kUpdate = GX_JDBC_CONCUR_UPDATABLE;

class ResultSetTest : public Data2Test {
 protected:
  void SetUp() override {
    Data2Test::SetUp();
    Start(Conf());
  }
  // Builds the whole stack for one test: a numbered table under the text "SELECT", a fake
  // statement, the driver's result set and the wrapper under test. Each call replaces `activity`,
  // so fetch and update counts belong to the latest Open and must be checked before the next one.
  // A `maxRows` of 0 sets no limit.
  GXPtr<GXJDBCResultSet> Open(long rows, int type, int concurrency, int fetchSize = 10, int maxRows = 0) {
    activity = std::make_shared<GXFakeDriverActivity>();
    activity->tables["SELECT"] = GXFakeTable::Numbered(rows);
    auto statement = GXPtr<GXFakeStatement>::Adopt(new GXFakeStatement(type, concurrency, activity));
    // Both settings go in before ExecuteQuery, because the driver's result set receives its fetch
    // size when it is constructed.
    statement->SetFetchSize(fetchSize);
    statement->SetMaxRows(maxRows);
    GXPtr<IGXDBResultSet> driver;
    EXPECT_EQ(statement->ExecuteQuery("SELECT", driver.put()), GX_OK);
    // The local pointers let go of the driver's result set and the statement on return, so the
    // wrapper has to hold its own references to go on using them.
    return GXPtr<GXJDBCResultSet>::Adopt(
        new GXJDBCResultSet(static_cast<IGXData2Module*>(module.get()), driver.get(), statement.get()));
  }
  // The id (column 1) of the current row, and that the other columns agree.
  static int Id(IGXDBResultSet* rs) {
    int id = -1;
    EXPECT_EQ(rs->GetInt(1, &id), GX_OK);
    double amount = -1;
    char name[32] = {};
    EXPECT_EQ(rs->GetDouble(2, &amount), GX_OK);
    EXPECT_EQ(rs->GetString(3, name, sizeof name), GX_OK);
    EXPECT_EQ(amount, (id - 1) * 1.5);
    EXPECT_EQ(std::string(name), "row" + std::to_string(id));
    return id;
  }
  static unsigned long Row(IGXDBResultSet* rs) {
    unsigned long row = 99;
    EXPECT_EQ(rs->GetRow(&row), GX_OK);
    return row;
  }

  std::shared_ptr<GXFakeDriverActivity> activity;
};

TEST_F(ResultSetTest, ScrollingFetchesOnlyAsFarAsTheRowAndPositionsByPages) {
  struct Step {
    const char* name;
    int row;                 // Absolute's argument
    HRESULT result;
    char hasRow;
    unsigned long flags;
    int id;                  // the current row's id when on a row
    long fetches;            // the driver's fetches so far
  };
  // The steps run in order on one result set, each starting where the former ended. From the end,
  // -1 of 25 rows is row 25, and -26 falls one before row 1. The fetch count stays at 3 once the
  // end is reached, so later moves are served from pages already fetched.
  const Step steps[] = {
      {"row 25 of 25: three fetches (10, 10, 5)", 25, GX_OK, 1, GX_RS_LAST, 25, 3},
      {"past the end", 26, GX_OK, 0, GX_RS_AFTER_LAST, 0, 3},
      {"the last row from the end", -1, GX_OK, 1, GX_RS_LAST, 25, 3},
      {"before the first from the end", -26, GX_OK, 0, GX_RS_BEFORE_FIRST, 0, 3},
      {"the first row, read back from its page", 1, GX_OK, 1, GX_RS_FIRST, 1, 3},
      {"row 13", 13, GX_OK, 1, 0, 13, 3},
      {"row 0", 0, GXE_NOTAVAILABLE, 9, 0, 13, 3},
  };
  GXPtr<GXJDBCResultSet> rs = Open(25, kScroll, kRead);
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    // Reset to 9 for each step, so the refused move to row 0 can be seen to leave the caller's
    // variable untouched.
    char hasRow = 9;
    EXPECT_EQ(rs->Absolute(s.row, &hasRow), s.result);
    EXPECT_EQ(hasRow, s.hasRow);
    if (s.result == GX_OK) {
      EXPECT_EQ(rs->PositionFlags(), s.flags);
    }
    // An id of 0 marks a step that ends off the rows. The refused step still expects 13, since a
    // failed move must keep the current row.
    if (s.id) {
      EXPECT_EQ(Id(rs.get()), s.id);
      EXPECT_EQ(Row(rs.get()), static_cast<unsigned long>(s.id));
    }
    EXPECT_EQ(activity->fetches, s.fetches);
  }
  EXPECT_EQ(Logged(GXM_DA2_RS_ABSOLUTEZERO), 1u);

  char hasRow = 0;
  EXPECT_EQ(rs->Relative(5, &hasRow), GX_OK);  // 13 + 5
  EXPECT_EQ(Id(rs.get()), 18);
  EXPECT_EQ(rs->Previous(&hasRow), GX_OK);
  EXPECT_EQ(Id(rs.get()), 17);
  // 17 − 17 lands on 0, before the first row. Unlike Absolute(0), this is a valid move: it answers
  // GX_OK with `hasRow` 0.
  EXPECT_EQ(rs->Relative(-17, &hasRow), GX_OK);
  EXPECT_EQ(hasRow, 0);
  EXPECT_EQ(rs->PositionFlags(), GX_RS_BEFORE_FIRST);
  EXPECT_EQ(rs->Next(&hasRow), GX_OK);
  EXPECT_EQ(Id(rs.get()), 1);
  EXPECT_EQ(rs->Last(&hasRow), GX_OK);
  EXPECT_EQ(Id(rs.get()), 25);
  EXPECT_EQ(rs->Next(&hasRow), GX_OK);
  EXPECT_EQ(hasRow, 0) << "a scrolling result answers 0 at its end";
  EXPECT_EQ(rs->AfterLast(), GX_OK);
  EXPECT_EQ(rs->Previous(&hasRow), GX_OK);
  EXPECT_EQ(Id(rs.get()), 25);
  EXPECT_EQ(rs->BeforeFirst(), GX_OK);
  char yes = 0;
  EXPECT_EQ(rs->IsBeforeFirst(&yes), GX_OK);
  EXPECT_EQ(yes, 1);
}

TEST_F(ResultSetTest, AnEmptyResultAndMovesWithoutARow) {
  GXPtr<GXJDBCResultSet> rs = Open(0, kScroll, kRead);
  char hasRow = 9, yes = 0;
  EXPECT_EQ(rs->Relative(1, &hasRow), GXE_NOTAVAILABLE) << "no current row before the first";
  EXPECT_EQ(Logged(GXM_DA2_RS_NOROW), 1u);
  EXPECT_EQ(rs->Next(&hasRow), GX_OK);
  EXPECT_EQ(hasRow, 0);
  // With no rows, one position is both before the first and after the last, so both flags are set
  // and both questions below answer 1.
  EXPECT_EQ(rs->PositionFlags(), GX_RS_BEFORE_FIRST | GX_RS_AFTER_LAST);
  EXPECT_EQ(rs->IsBeforeFirst(&yes), GX_OK);
  EXPECT_EQ(yes, 1);
  EXPECT_EQ(rs->IsAfterLast(&yes), GX_OK);
  EXPECT_EQ(yes, 1);
  int id = 0;
  EXPECT_EQ(rs->GetInt(1, &id), GXE_NOTAVAILABLE);

  GXPtr<GXJDBCResultSet> fwd = Open(3, kFwd, kRead);
  EXPECT_EQ(fwd->Absolute(1, &hasRow), GXE_NOTAVAILABLE) << "forward-only does not scroll";
  EXPECT_EQ(fwd->BeforeFirst(), GXE_NOTAVAILABLE);
  // Two refusals on the forward-only set: Absolute and BeforeFirst.
  EXPECT_EQ(Logged(GXM_DA2_RS_NOSCROLL), 2u);
}

TEST_F(ResultSetTest, ForwardOnlyStopsAtTheMaximumRowsWith38) {
  // One fetch of ten rows already holds more than the five allowed, so the wrapper must stop
  // inside the page and not at its end.
  GXPtr<GXJDBCResultSet> rs = Open(25, kFwd, kRead, 10, 5);
  char hasRow = 0;
  for (int row = 1; row <= 5; ++row) {
    ASSERT_EQ(rs->Next(&hasRow), GX_OK);
    EXPECT_EQ(Id(rs.get()), row);
    EXPECT_EQ(Row(rs.get()), static_cast<unsigned long>(row));
  }
  EXPECT_EQ(rs->Next(&hasRow), GX_JDBC_NOMOREROWS);
  EXPECT_EQ(hasRow, 0);
  // Checked before the second Open, which would put a fresh activity with its own count in place.
  EXPECT_EQ(activity->fetches, 1);

  GXPtr<GXJDBCResultSet> all = Open(25, kFwd, kRead, 10);
  int rows = 0;
  HRESULT hr;
  while ((hr = all->Next(&hasRow)) == GX_OK) EXPECT_EQ(Id(all.get()), ++rows);
  EXPECT_EQ(hr, GX_JDBC_NOMOREROWS);
  EXPECT_EQ(rows, 25);
  EXPECT_EQ(all->Next(&hasRow), GX_JDBC_NOMOREROWS) << "and stays at the end";
  EXPECT_EQ(all->SetFetchDirection(-1), GXE_NOTAVAILABLE);
  EXPECT_EQ(all->SetFetchSize(-1), GXE_NOTAVAILABLE);
  // This is the set limited to 5 rows, so 6 is too large. The size of -1 was refused on the other
  // set, and the log counts both together.
  EXPECT_EQ(rs->SetFetchSize(6), GXE_NOTAVAILABLE) << "above the maximum rows";
  EXPECT_EQ(Logged(GXM_DA2_RS_DIRECTION), 1u);
  EXPECT_EQ(Logged(GXM_DA2_RS_FETCHSIZE), 2u);
}

TEST_F(ResultSetTest, TheChecksRefuseWithTheirMessages) {
  GXPtr<GXJDBCResultSet> rs = Open(25, kScroll, kRead);
  int value = 0;
  char text[8];
  EXPECT_EQ(rs->GetInt(1, &value), GXE_NOTAVAILABLE) << "before the first row";
  char hasRow = 0;
  rs->Absolute(13, &hasRow);
  EXPECT_EQ(rs->GetInt(0, &value), GXE_POINTER);
  EXPECT_EQ(rs->GetInt(4, &value), GXE_POINTER);
  EXPECT_EQ(rs->GetInt(1, nullptr), GXE_POINTER);
  EXPECT_EQ(rs->GetString(3, text, 0), GXE_POINTER);
  // The four are column 0, column 4 of three, the null result and the zero buffer size. The read
  // before the first row was refused with another code and is not among them.
  EXPECT_EQ(Logged(GXM_DA2_RS_BADARG), 4u);
  EXPECT_EQ(rs->UpdateInt(1, 5), GXE_NOTAVAILABLE);
  EXPECT_EQ(rs->UpdateRow(nullptr), GXE_NOTAVAILABLE);
  EXPECT_EQ(rs->MoveToInsertRow(), GXE_NOTAVAILABLE);
  EXPECT_EQ(Logged(GXM_DA2_RS_READONLY), 3u);
  EXPECT_TRUE(activity->updates.empty());
  // Three bytes hold "ro" and the terminator.
  EXPECT_EQ(rs->GetString(3, text, 3), GX_OK);
  EXPECT_STREQ(text, "ro") << "the driver cuts to the buffer";

  GXPtr<GXJDBCResultSet> upd = Open(5, kFwd, kUpdate);
  EXPECT_EQ(upd->InsertRow(nullptr), GXE_NOTAVAILABLE) << "not on the insert row";
  EXPECT_EQ(Logged(GXM_DA2_RS_NOTINSERTROW), 1u);
  // The same kind of update is refused here and accepted after MoveToInsertRow: it needs either a
  // current row or the insert row to write to.
  EXPECT_EQ(upd->UpdateInt(1, 5), GXE_NOTAVAILABLE) << "no row yet";
  EXPECT_EQ(upd->MoveToInsertRow(), GX_OK);
  EXPECT_EQ(upd->UpdateInt(2, 5), GX_OK) << "the insert row takes values";
  EXPECT_EQ(upd->InsertRow(nullptr), GX_OK);
  EXPECT_EQ(upd->MoveToCurrentRow(), GX_OK);
}

TEST_F(ResultSetTest, IsLastNeverMovesTheRowAnUpdateActsOn) {
  // Count unknown: the answer would need a fetch ahead, which an updatable
  // result refuses; the update then hits the caller's row.
  GXPtr<GXJDBCResultSet> rs = Open(25, kFwd, kUpdate);
  char hasRow = 0, last = 9;
  rs->Next(&hasRow);
  rs->Next(&hasRow);
  EXPECT_EQ(rs->IsLast(&last), GXE_JDBC_NOTSUPPORTED);
  EXPECT_EQ(Logged(GXM_DA2_RS_ISLAST), 1u);
  EXPECT_EQ(rs->UpdateInt(2, 99), GX_OK);
  EXPECT_EQ(rs->UpdateRow(nullptr), GX_OK);
  ASSERT_EQ(activity->updates.size(), 2u);
  // The driver notes the id of its own current row, so 2 in both records proves that the refused
  // IsLast did not move the driver. The single fetch confirms that nothing was read ahead.
  EXPECT_EQ(activity->updates[0].rowId, 2);
  EXPECT_EQ(activity->updates[1].rowId, 2);
  EXPECT_EQ(activity->fetches, 1);

  // Count known from a short fetch: answered without moving.
  GXPtr<GXJDBCResultSet> few = Open(3, kFwd, kUpdate);
  // Three rows arrive where ten were asked for, so the total is known after the first fetch and
  // IsLast can answer on row 3 without another.
  for (int i = 0; i < 3; ++i) few->Next(&hasRow);
  EXPECT_EQ(few->IsLast(&last), GX_OK);
  EXPECT_EQ(last, 1);
  EXPECT_EQ(few->DeleteRow(), GX_OK);
  EXPECT_EQ(activity->updates.back().rowId, 3);
}

TEST_F(ResultSetTest, AReadOnlyForwardResultBecomesScrollableInItsFirstPage) {
  GXPtr<GXJDBCResultSet> rs = Open(25, kFwd, kRead);
  char hasRow = 0, last = 9;
  for (int i = 0; i < 4; ++i) rs->Next(&hasRow);
  // Row 4 is still in the first page of ten, so the result can be turned into a scrolling one,
  // which the type read below shows.
  EXPECT_EQ(rs->IsLast(&last), GX_OK);
  EXPECT_EQ(last, 0);
  int type = 0;
  rs->GetType(&type);
  EXPECT_EQ(type, kScroll);
  EXPECT_EQ(Id(rs.get()), 4) << "back on the caller's row";
  // Goes to the far end first, so that the return to row 2 has to find the first page in the
  // cache; the driver itself cannot go back.
  EXPECT_EQ(rs->Absolute(25, &hasRow), GX_OK);
  EXPECT_EQ(rs->IsLast(&last), GX_OK);
  EXPECT_EQ(last, 1);
  EXPECT_EQ(rs->Absolute(2, &hasRow), GX_OK);
  EXPECT_EQ(Id(rs.get()), 2) << "the first page was copied into the cache";

  // Past the first page the driver's rows are not page 0 any more.
  GXPtr<GXJDBCResultSet> later = Open(25, kFwd, kRead);
  // Row 15 lies in the second page of ten. The refusal must do no harm: the row stays at 15 and
  // Next goes on to 16.
  for (int i = 0; i < 15; ++i) later->Next(&hasRow);
  EXPECT_EQ(later->IsLast(&last), GXE_JDBC_NOTSUPPORTED);
  EXPECT_EQ(Id(later.get()), 15);
  EXPECT_EQ(later->Next(&hasRow), GX_OK);
  EXPECT_EQ(Id(later.get()), 16);
}

TEST_F(ResultSetTest, RandomPositionsOverSpilledPagesReadTheirRows) {
  GXPtr<GXJDBCResultSet> rs = Open(1000, kScroll, kRead, 7);
  // The fixed seed repeats the same positions on every run, so a failure can be reproduced.
  std::mt19937 random(11);
  char hasRow = 0;
  for (int i = 0; i < 400; ++i) {
    // The remainder runs from 0 to 999, and adding 1 gives rows 1 to 1000, avoiding the refused
    // row 0.
    const int row = static_cast<int>(random() % 1000) + 1;
    ASSERT_EQ(rs->Absolute(row, &hasRow), GX_OK);
    ASSERT_EQ(Id(rs.get()), row);
  }
  // Shows that the run really went through pages read back, and was not served wholly from those
  // held in memory.
  EXPECT_GT(rs->Cache()->PagesRead(), 0u);
  // 142 pages of seven cover 994 rows and a last page holds six, which makes 143; one more fetch
  // may find the empty end. A page fetched twice could push the count over this bound.
  EXPECT_LE(activity->fetches, 144) << "each page fetched once (1000 / 7, and the empty end)";
}

// The spill file may grow only a few pages.
class FileLimit {
 public:
  // The signal is ignored before the limit drops, because by default a write past the limit ends
  // the process; ignored, the write fails with an error the code can handle. The soft limit alone
  // is lowered, so the old one can be restored without privileges. The limit holds for the whole
  // process, so the scope should stay short.
  explicit FileLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &m_old);
    m_handler = signal(SIGXFSZ, SIG_IGN);
    rlimit small = m_old;
    small.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &small);
  }
  // Undone in reverse: the limit goes back up before the old handler returns, so the low limit is
  // never in force with the default action.
  ~FileLimit() {
    setrlimit(RLIMIT_FSIZE, &m_old);
    signal(SIGXFSZ, m_handler);
  }

 private:
  rlimit m_old{};
  void (*m_handler)(int);
};

TEST_F(ResultSetTest, ASpillFileThatFailsLeavesThePositionAndGivesACode) {
  GXPtr<GXJDBCResultSet> rs = Open(500, kScroll, kRead, 10);
  char hasRow = 0;
  ASSERT_EQ(rs->Absolute(95, &hasRow), GX_OK);  // ten pages: all in memory
  {
    // With a limit of 0 no file can grow, so the move to row 200 fails as soon as a page has to be
    // spilled.
    FileLimit limit(0);
    EXPECT_EQ(rs->Absolute(200, &hasRow), GXE_NOTAVAILABLE);
  }
  EXPECT_GE(Logged(GXM_DA2_PAGEFILE), 1u);
  // The failed move leaves both the row number and the data readable at 95, so a caller can carry
  // on from there or try again.
  EXPECT_EQ(Row(rs.get()), 95u);
  EXPECT_EQ(Id(rs.get()), 95);
  ASSERT_EQ(rs->Absolute(200, &hasRow), GX_OK) << "with room again";
  EXPECT_EQ(Id(rs.get()), 200);
  // Row 3 is in the very first page, so this also checks that the failed spill did not lose or mix
  // up earlier pages.
  ASSERT_EQ(rs->Absolute(3, &hasRow), GX_OK);
  EXPECT_EQ(Id(rs.get()), 3);
}

TEST_F(ResultSetTest, AfterCloseEveryOperationIsRefused) {
  GXPtr<GXJDBCResultSet> rs = Open(5, kScroll, kUpdate);
  char c = 0;
  int i = 0;
  unsigned long u = 0;
  EXPECT_EQ(rs->Close(), GX_OK);
  EXPECT_EQ(rs->Close(), GX_OK) << "a second Close";
  // The braces run the calls from left to right, each on the closed set. A new operation can be
  // added here without touching the count below, which uses the array's size.
  const HRESULT results[] = {rs->Next(&c),      rs->Absolute(1, &c), rs->GetInt(1, &i),   rs->GetRow(&u),
                             rs->IsLast(&c),    rs->UpdateInt(1, 1), rs->GetType(&i),     rs->WasNull(&c),
                             rs->BeforeFirst(), rs->RowUpdated(&c),  rs->GetColumnCount(&u)};
  for (HRESULT hr : results) EXPECT_EQ(hr, GXE_NOTAVAILABLE);
  // Exactly one message per refused call, so the second Close, which answers GX_OK, must not log
  // one.
  EXPECT_EQ(Logged(GXM_DA2_RS_CLOSED), std::size(results));
  EXPECT_EQ(rs->Cache(), nullptr) << "the cache and its file are gone";
}

TEST_F(ResultSetTest, ThreadsSharingAResultSetTakeItsLockInTurn) {
  GXPtr<GXJDBCResultSet> rs = Open(100, kScroll, kRead);
  char hasRow = 0;
  // Positioned before the threads start, so that the readers have a valid row from their first
  // call.
  ASSERT_EQ(rs->Absolute(55, &hasRow), GX_OK);
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 2000; ++i) {
        char has = 0;
        // One thread keeps moving to the row the others read. A reader that got in halfway through
        // a move could see no row or another id; with the lock held for each operation it must
        // find 55.
        if (t == 0 && rs->Absolute(55, &has) != GX_OK) ++wrong;  // moves, to the same row
        int id = 0;
        if (rs->GetInt(1, &id) != GX_OK || id != 55) ++wrong;
      }
    });
  for (std::thread& t : threads) t.join();
  // The threads add to an atomic counter, and the check waits until they have been joined.
  EXPECT_EQ(wrong, 0);
}

TEST_F(ResultSetTest, TheWrapperAnswersTheDriversErrorChain) {
  GXPtr<GXJDBCResultSet> rs = Open(25, kScroll, kRead);
  // Set after Open and before the first move, so that the failure meets the fetch which that move
  // needs.
  activity->Fail("FetchData", 0x80240099);
  char hasRow = 0;
  EXPECT_EQ(rs->Absolute(3, &hasRow), 0x80240099u) << "the driver's failure unchanged";
  // The chain is asked of the wrapper, yet the message is the one the driver recorded for its
  // failed operation.
  GXPtr<IGXDBError> chain = rs.as<IGXDBError>(IID_IGXDBError);
  ASSERT_TRUE(chain);
  char message[64] = {};
  chain->GetErrorMessage(nullptr, message, sizeof message);
  EXPECT_STREQ(message, "FetchData failed");
  GXPtr<IGXDBResultSetMetaData> md;
  ASSERT_EQ(rs->GetMetaData(md.put()), GX_OK);
  unsigned long columns = 0;
  md->GetColumnCount(&columns);
  EXPECT_EQ(columns, 3u) << "the driver's own metadata";
  // The scripted failure is still in place, but it is kept under "FetchData", so operations that
  // fetch nothing go on working.
  EXPECT_EQ(rs->SetRow(1), GX_OK);
}

}  // namespace
}  // namespace data2test
