// Transaction statements with their nesting count and savepoints, and many
// threads on many connections of one database.
#include <thread>

#include "ct_fixture.h"

namespace ct_test {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// Runs transaction statements over real connections and checks three things: the result types, the
// nesting count in @@trancount and the rows left in t. SetUp gives every test an empty t on con_,
// and Exec takes the pending messages after each statement so that expected failures leave none
// behind. One test walks con_ through a script and then looks on from a second connection. The
// other gives each of eight threads a connection of its own on the shared table.
class TransactionsTest : public ConnectedTest {
 protected:
  void SetUp() override {
    ConnectedTest::SetUp();
    Run(con_, "create table t (v int)");
  }
  std::vector<CS_INT> Exec(const char* sql) {
    auto types = Run(con_, sql);
    TakeMessages(con_);
    return types;
  }
};

const std::vector<CS_INT> kOk{CS_CMD_SUCCEED, CS_CMD_DONE};
const std::vector<CS_INT> kFail{CS_CMD_FAIL};

TEST_F(TransactionsTest, NestingAndSavepoints) {
  struct Step {
    const char* sql;
    std::vector<CS_INT> types;
    const char* trancount;
  };
  // The order matters, as each step starts from the state the one before left. Row 2 is undone by
  // the savepoint while the count stays 2, row 3 follows, and two commits take the count from 2 to
  // 0, so rows 1 and 3 remain.
  const Step steps[] = {
      {"lock table t in exclusive mode", kFail, "0"},  // only inside a transaction
      {"begin tran", kOk, "1"},
      {"lock table t in exclusive mode", kOk, "1"},
      {"lock table t", kFail, "1"},
      {"insert into t values (1)", kOk, "1"},
      {"begin transaction", kOk, "2"},
      {"save tran before_two", kOk, "2"},
      {"insert into t values (2)", kOk, "2"},
      {"rollback tran before_two", kOk, "2"},
      {"insert into t values (3)", kOk, "2"},
      {"commit tran", kOk, "1"},
      {"use other", kFail, "1"},  // not inside a transaction
      {"rollback tran nosuchpoint", kFail, "1"},
      {"commit tran", kOk, "0"},
      {"commit tran", kOk, "0"},    // with none open, as a connection's reset before reuse
      {"rollback tran", kOk, "0"},
      {"save tran outside", kFail, "0"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.sql);
    EXPECT_EQ(Exec(s.sql), s.types);
    // The count is read after failed steps too: a refused statement must leave the open
    // transaction as it was.
    EXPECT_EQ(Query(con_, "select @@trancount"), (Rows{{s.trancount}}));
  }
  EXPECT_EQ(Query(con_, "select v from t order by v"), (Rows{{"1"}, {"3"}}));

  // A rollback ends every level; other connections never saw the rows.
  CS_CONNECTION* other = Connect();
  ASSERT_NE(other, nullptr);
  Exec("begin tran; insert into t values (4); begin tran; insert into t values (5)");
  EXPECT_EQ(Query(other, "select count(*) from t"), (Rows{{"2"}}));
  // One rollback takes the count from 2 straight to 0, unlike commit, which lowers it by one.
  EXPECT_EQ(Exec("rollback tran"), kOk);
  EXPECT_EQ(Query(con_, "select @@trancount"), (Rows{{"0"}}));
  EXPECT_EQ(Query(con_, "select count(*) from t"), (Rows{{"2"}}));
}

TEST_F(TransactionsTest, EightThreadsOnEightConnections) {
  constexpr int kThreads = 8, kRows = 100;
  std::vector<CS_CONNECTION*> cons;
  for (int i = 0; i < kThreads; ++i) {
    cons.push_back(Connect());
    // Every connection is checked before the first thread starts, since a fatal assertion
    // returning past a joinable std::thread would end the process.
    ASSERT_NE(cons.back(), nullptr);
  }
  std::vector<std::thread> threads;
  // Each thread writes only its own element and the vector is not resized, so no lock is needed;
  // the totals are read after the joins.
  std::vector<int> failures(kThreads, 0);
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      CS_COMMAND* cmd = nullptr;
      if (ct_cmd_alloc(cons[i], &cmd) != CS_SUCCEED) return void(++failures[i]);
      for (int r = 0; r < kRows; ++r) {
        // The value carries its thread: thread 3 at r = 42 inserts 3042, and 3042 / 1000 is 3 in
        // integer division. This holds while kRows stays at or below 1000.
        std::string sql = "begin tran; insert into t values (" + std::to_string(i * 1000 + r) +
                          "); commit tran; select count(*) from t where v / 1000 = " + std::to_string(i);
        ct_command(cmd, CS_LANG_CMD, sql.c_str(), CS_NULLTERM, CS_UNUSED);
        if (ct_send(cmd) != CS_SUCCEED) ++failures[i];
        CS_INT type, count = -1;
        while (ct_results(cmd, &type) == CS_SUCCEED) {
          if (type == CS_CMD_FAIL) ++failures[i];
          if (type != CS_ROW_RESULT) continue;
          CS_DATAFMT f = Format(CS_INT_TYPE, 4);
          ct_bind(cmd, 1, &f, &count, nullptr, nullptr);
          while (ct_fetch(cmd, CS_UNUSED, CS_UNUSED, CS_UNUSED, nullptr) == CS_SUCCEED) {
          }
        }
        // After insert r the thread must see its own r + 1 rows. Starting count at -1 makes a
        // missing row result count as a failure as well.
        if (count != r + 1) ++failures[i];
      }
      ct_cmd_drop(cmd);
      ct_close(cons[i], CS_UNUSED);
      ct_con_drop(cons[i]);
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(failures, std::vector<int>(kThreads, 0));
  EXPECT_EQ(Query(con_, "select count(*) from t"), (Rows{{std::to_string(kThreads * kRows)}}));
}

}  // namespace
}  // namespace ct_test
