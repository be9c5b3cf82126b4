// Commit modes: auto-commit after logon, manual commit with ocof, commit and
// roll back, DDL and logoff; eight threads on eight logons of one database.
#include "oci_test_support.h"

#include <set>
#include <thread>
#include <vector>

using namespace oci_test;

namespace {

// Gives each test an empty table t, made by the session s. The database is declared first and so
// outlives the session.
class Transactions : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(s.result(), 0);
    ASSERT_EQ(s.run("CREATE TABLE t (id NUMBER)"), 0);
  }
  TestDatabase db;
  Session s;
};

}  // namespace

TEST_F(Transactions, ManualCommitKeepsWorkUntilCommitOrRollback) {
  Session other;
  struct Case {
    const char* name;
    int32_t (*end)(lda_def*);  // null: log off
    const char* seen_after;    // rows the other logon sees afterwards
  } cases[] = {
      {"rollback", orol, "0"},
      {"commit", ocom, "1"},
      {"auto-commit back on", ocon, "1"},
      {"logoff", nullptr, "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Runs in auto-commit on s, so the emptied table is visible to the other logons at once and
    // each case counts from zero.
    ASSERT_EQ(s.run("DELETE FROM t"), 0);
    // A new logon for each case, because the case changes its commit mode or logs it off.
    Session worker;
    ASSERT_EQ(ocof(&worker.lda), 0);
    ASSERT_EQ(worker.run("INSERT INTO t VALUES (1)"), 0);
    EXPECT_EQ(worker.value("SELECT count(*) FROM t"), "1");
    EXPECT_EQ(other.value("SELECT count(*) FROM t"), "0");  // not yet visible elsewhere
    if (c.end) {
      ASSERT_EQ(c.end(&worker.lda), 0);
    } else {
      ASSERT_EQ(ologof(&worker.lda), 0);
      // The logon is already ended, so the data area is cleared and worker keeps no trace of it
      // when it goes out of scope.
      worker.lda = lda_def{};
    }
    EXPECT_EQ(other.value("SELECT count(*) FROM t"), c.seen_after);
  }
}

TEST_F(Transactions, DdlAndCommitStatementsEndTheTransaction) {
  ASSERT_EQ(ocof(&s.lda), 0);
  ASSERT_EQ(s.run("INSERT INTO t VALUES (1)"), 0);
  ASSERT_EQ(s.run("CREATE TABLE u (id NUMBER)"), 0);  // commits the insert first
  // Has nothing left to undo, since CREATE TABLE already committed row 1.
  ASSERT_EQ(orol(&s.lda), 0);
  EXPECT_EQ(s.value("SELECT count(*) FROM t"), "1");
  ASSERT_EQ(s.run("INSERT INTO t VALUES (2)"), 0);
  ASSERT_EQ(s.run("ROLLBACK"), 0);
  ASSERT_EQ(s.run("INSERT INTO t VALUES (3)"), 0);
  ASSERT_EQ(s.run("COMMIT WORK"), 0);
  ASSERT_EQ(orol(&s.lda), 0);
  // Row 2 was rolled back by statement; row 3 was committed by statement and survives the orol
  // after it.
  EXPECT_EQ(s.value("SELECT group_concat(id) FROM t"), "1,3");
  ASSERT_EQ(ocom(&s.lda), 0);  // nothing pending: still fine
}

TEST_F(Transactions, EightThreadsOnEightLogonsOfOneDatabase) {
  ASSERT_EQ(s.run("CREATE SEQUENCE ids"), 0);
  constexpr int kThreads = 8, kRows = 40;
  std::vector<std::thread> threads;
  // Sized before the threads start, and each thread touches just its own element, so neither
  // vector needs a lock.
  std::vector<std::vector<int32_t>> drawn(kThreads);
  std::vector<int> failures(kThreads, 0);
  for (int t = 0; t < kThreads; ++t) {
    // t is captured by value, since the loop goes on changing it while the threads run.
    threads.emplace_back([&, t] {
      Session mine;
      if (mine.result() != 0) {
        ++failures[t];
        return;
      }
      Cursor next(mine), ins(mine);
      // The target of the fetch and also the source of the bind, so each number drawn goes into
      // the next insert without binding again.
      int32_t id = 0;
      if (next.parse("SELECT ids.NEXTVAL FROM DUAL") ||
          odefin(&next.cda, 1, &id, 4, 3, 0, nullptr, nullptr, 0, 0, nullptr, nullptr) ||
          ins.parse("INSERT INTO t VALUES (:1)") || obndrn(&ins.cda, 1, &id, 4, 3, 0, nullptr, nullptr, 0, 0)) {
        ++failures[t];
        return;
      }
      for (int r = 0; r < kRows; ++r) {
        const bool manual = r % 2 == 1;  // every other row in a transaction of its own
        if (manual) ocof(&mine.lda);
        if (oexfet(&next.cda, 1, 0, 0) || oexec(&ins.cda)) ++failures[t];
        drawn[t].push_back(id);
        if (manual && (ocom(&mine.lda) || ocon(&mine.lda))) ++failures[t];
      }
    });
  }
  for (auto& th : threads) th.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(failures[t], 0) << "thread " << t;
  std::set<int32_t> unique;
  for (const auto& d : drawn) unique.insert(d.begin(), d.end());
  // 8 threads times 40 rows give 320 distinct numbers. With a lowest of 1 and a highest of 320,
  // the sequence has neither repeats nor gaps.
  EXPECT_EQ(unique.size(), static_cast<size_t>(kThreads * kRows));
  EXPECT_EQ(*unique.begin(), 1);
  EXPECT_EQ(*unique.rbegin(), kThreads * kRows);
  EXPECT_EQ(s.value("SELECT count(DISTINCT id) FROM t"), std::to_string(kThreads * kRows));
}
