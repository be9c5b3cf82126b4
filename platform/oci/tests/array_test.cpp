// oexn over bound arrays: rows of an INSERT in one call, a row offset, null
// elements, OUT values of a block per element, a value in pieces, and the
// calls it refuses.
#include "oci_test_support.h"

#include <cstring>

using namespace oci_test;
using gxoci_test::Mode;
using gxoci_test::Value;

namespace {

// Gives each test its own table and the arrays that bind_insert binds. `db` is declared before
// `s`, so it is built first and destroyed last.
class Arrays : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(s.result(), 0);
    ASSERT_EQ(s.run("CREATE TABLE t (id NUMBER(5) PRIMARY KEY, name VARCHAR2(20))"), 0);
  }
  // Parses the insert and binds the two arrays; `ind` may be null.
  void bind_insert(Cursor& cur, int16_t* ind) {
    ASSERT_EQ(cur.parse("INSERT INTO t (id, name) VALUES (:1, :2)"), 0);
    // The arrays are members because the binds keep their addresses: the number of elements is
    // known only at oexn, after this helper has returned. The element sizes, 4 and 8 bytes, are
    // also the steps from one element to the next.
    ASSERT_EQ(obndrn(&cur.cda, 1, ids, sizeof ids[0], 3, 0, nullptr, nullptr, 0, 0), 0);
    ASSERT_EQ(obndra(&cur.cda, ":2", -1, names, sizeof names[0], 5, -1, ind, nullptr, nullptr, 0, nullptr, nullptr,
                     0, 0),
              0);
  }
  // Puts the whole table in one string, ordered by id, with '-' for a null name and an empty
  // string for no rows.
  std::string rows() {
    return s.value("SELECT coalesce(group_concat(r, ' '), '') FROM "
                   "(SELECT id || '=' || coalesce(name, '-') AS r FROM t ORDER BY id)");
  }

  TestDatabase db;
  Session s;
  int32_t ids[3] = {1, 2, 3};
  char names[3][8] = {"ann", "bob", "cy"};
};

}  // namespace

TEST_F(Arrays, RunsOncePerElementFromTheRowOffset) {
  // `iterations` is the end of the range and not a count: 3 from offset 1 runs elements 1 and 2,
  // hence 2 rows.
  struct Case {
    const char* name;
    int32_t iterations, rowoff;
    uint32_t rows;
    const char* stored;
  } cases[] = {
      {"three rows in one call", 3, 0, 3, "1=ann 2=bob 3=cy"},
      {"from element 1", 3, 1, 2, "2=bob 3=cy"},
      {"the last element alone", 3, 2, 1, "3=cy"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The ids are primary keys, so rows left by the case before would make this one fail.
    ASSERT_EQ(s.run("DELETE FROM t"), 0);
    Cursor cur(s);
    bind_insert(cur, nullptr);
    ASSERT_EQ(oexn(&cur.cda, c.iterations, c.rowoff), 0);
    EXPECT_EQ(cur.cda.rows_processed, c.rows);
    EXPECT_EQ(rows(), c.stored);
  }
}

TEST_F(Arrays, NullElementsAndUpdatesCountEveryRow) {
  // The -1 makes the second name null although its buffer holds "bob".
  int16_t ind[3] = {0, -1, 0};
  Cursor cur(s);
  bind_insert(cur, ind);
  ASSERT_EQ(oexn(&cur.cda, 3, 0), 0);
  EXPECT_EQ(rows(), "1=ann 2=- 3=cy");

  Cursor upd(s);
  ASSERT_EQ(upd.parse("UPDATE t SET name = 'x' WHERE id >= :1"), 0);
  // Each element runs the UPDATE once: 2 matches ids 2 and 3, then 3 matches id 3 again. The count
  // adds up the runs, not the distinct rows.
  int32_t from[2] = {2, 3};
  ASSERT_EQ(obndrn(&upd.cda, 1, from, 4, 3, 0, nullptr, nullptr, 0, 0), 0);
  ASSERT_EQ(oexn(&upd.cda, 2, 0), 0);
  EXPECT_EQ(upd.cda.rows_processed, 3u);  // 2 rows, then 1
}

TEST_F(Arrays, AFailingElementKeepsTheOnesBeforeIt) {
  ASSERT_EQ(s.run("INSERT INTO t VALUES (3, 'old')"), 0);
  Cursor cur(s);
  bind_insert(cur, nullptr);
  EXPECT_EQ(oexn(&cur.cda, 3, 0), -1);  // element 2 repeats the key 3
  // Counts the elements that went in before the failure, so a caller can tell which element
  // failed.
  EXPECT_EQ(cur.cda.rows_processed, 2u);
  EXPECT_EQ(rows(), "1=ann 2=bob 3=old");
  Session other;  // committed: auto-commit ends the call's transaction
  // The old row and the two new ones, seen from a second session.
  EXPECT_EQ(other.value("SELECT count(*) FROM t"), "3");
}

TEST_F(Arrays, ABlockWritesItsOutValuesPerElement) {
  gxoci_test::register_function("twice", {Mode::In}, [](gxoci_test::Call& c) {
    c.result = Value::integer(c.args[0].i * 2);
    return 0;
  });
  Cursor cur(s);
  ASSERT_EQ(cur.parse("BEGIN :out := twice(:in); INSERT INTO t VALUES (:in, 'b'); END;"), 0);
  int32_t in[3] = {5, 6, 7}, out[3] = {0, 0, 0};
  // Starts at 9 so that the 0 expected later shows the indicator was really written.
  int16_t out_ind[3] = {9, 9, 9};
  // The block uses :in twice, yet one bind serves both places for each element.
  ASSERT_EQ(obndra(&cur.cda, ":in", -1, in, 4, 3, -1, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0), 0);
  ASSERT_EQ(obndra(&cur.cda, ":out", -1, out, 4, 3, -1, out_ind, nullptr, nullptr, 0, nullptr, nullptr, 0, 0), 0);
  ASSERT_EQ(oexn(&cur.cda, 3, 0), 0);
  EXPECT_EQ(out[0], 10);
  EXPECT_EQ(out[1], 12);
  EXPECT_EQ(out[2], 14);
  EXPECT_EQ(out_ind[2], 0);
  EXPECT_EQ(cur.cda.rows_processed, 3u);
  EXPECT_EQ(rows(), "5=b 6=b 7=b");
}

TEST_F(Arrays, APieceWiseBindUnderOneIterationAsUnderOexec) {
  Cursor cur(s);
  ASSERT_EQ(cur.parse("INSERT INTO t (id, name) VALUES (:1, :2)"), 0);
  int32_t id = 9;
  ASSERT_EQ(obndrn(&cur.cda, 1, &id, 4, 3, 0, nullptr, nullptr, 0, 0), 0);
  // Only its address matters: ogetpi hands it back, which tells the caller which bind wants data.
  int context = 2;
  ASSERT_EQ(obindps(&cur.cda, 0, ":2", -1, &context, 100, 8, 0, nullptr, nullptr, nullptr, 0, 0, 0, 0, 0, nullptr,
                    nullptr, 0, 0),
            0);
  // -3129 is the request for the next piece here, not a failure; the statement is still under way.
  EXPECT_EQ(oexn(&cur.cda, 1, 0), -3129);
  uint8_t piece = 0;
  void* ctx = nullptr;
  uint32_t iteration = 7, index = 7;
  ASSERT_EQ(ogetpi(&cur.cda, &piece, &ctx, &iteration, &index), 0);
  EXPECT_EQ(ctx, &context);
  char first[] = "pie", last[] = "ces";
  uint32_t len = 3;
  ASSERT_EQ(osetpi(&cur.cda, GXOCI_FIRST_PIECE, first, &len), 0);
  // The execution begun by oexn is carried on by oexec, which asks again until the last piece has
  // been given.
  EXPECT_EQ(oexec(&cur.cda), -3129);
  ASSERT_EQ(osetpi(&cur.cda, GXOCI_LAST_PIECE, last, &len), 0);
  EXPECT_EQ(oexec(&cur.cda), 0);
  EXPECT_EQ(rows(), "9=pieces");
  EXPECT_EQ(oexn(&cur.cda, 2, 0), -1010);  // pieces take one iteration
}

TEST_F(Arrays, RefusesIterationsOutsideTheArraysAndQueriesOfSeveral) {
  Cursor cur(s);
  bind_insert(cur, nullptr);
  // In turn: no iterations, a negative count, an offset equal to the count and so no element left,
  // a negative offset, and a count that is too large.
  struct Case {
    int32_t iterations, rowoff;
  } cases[] = {{0, 0}, {-1, 0}, {2, 2}, {2, -1}, {40000, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.iterations) + " from " + std::to_string(c.rowoff));
    EXPECT_EQ(oexn(&cur.cda, c.iterations, c.rowoff), -1010);
    EXPECT_NE(s.error(1010).find("oexn"), std::string::npos);
  }
  // None of the refused calls may have stored a row before it was turned down.
  EXPECT_EQ(rows(), "");
  Cursor query(s);
  ASSERT_EQ(query.parse("SELECT name FROM t WHERE id = :1"), 0);
  ASSERT_EQ(obndrn(&query.cda, 1, ids, 4, 3, 0, nullptr, nullptr, 0, 0), 0);
  // The same query is refused for two iterations and runs for one, so the refusal comes from the
  // count.
  EXPECT_EQ(oexn(&query.cda, 2, 0), -1010);
  EXPECT_EQ(oexn(&query.cda, 1, 0), 0);
}
