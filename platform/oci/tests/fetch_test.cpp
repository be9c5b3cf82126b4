// Array fetches, exact fetches and LONG values in pieces, read and written.
#include "oci_test_support.h"

#include <cstring>
#include <vector>

using namespace oci_test;

namespace {

// Drives the fetch and piecewise calls directly on a Cursor, since the buffers, counts and codes
// between calls are what is checked. Rows are fetched by parse, define, execute and then fetch;
// define buffers are filled anew from their start by each fetch. For LONG values in pieces, the
// call stops with 3130 (reading) or 3129 (writing), ogetpi tells which piece is due, osetpi hands
// over a buffer, and the same call is made again until it answers 0.
class Fetch : public ::testing::Test {
 protected:
  // A failed ASSERT in SetUp keeps the test body from running, so no test works on a dead logon.
  void SetUp() override { ASSERT_EQ(s.result(), 0); }
  TestDatabase db;
  Session s;
};

}  // namespace

TEST_F(Fetch, SixtyRowsComeByTwentyFive) {
  ASSERT_EQ(s.run("CREATE TABLE t (id NUMBER(5), name VARCHAR2(8))"), 0);
  // The recursive query counts n from 1 to 60, so each row's name can be worked out from its id.
  ASSERT_EQ(s.run("WITH RECURSIVE k(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM k WHERE n < 60) "
                  "INSERT INTO t SELECT n, 'row' || n FROM k"),
            0);
  EXPECT_EQ(s.last_rows, 60u);
  Cursor cur(s);
  ASSERT_EQ(cur.parse("SELECT id, name FROM t ORDER BY id"), 0);
  int32_t ids[25];
  // Eight characters of the column and the terminating zero that type 5 adds.
  char names[25][9];
  uint16_t lens[25];
  // One define serves all 25 rows: the element size, 4 here and 9 for the names, is also the step
  // from one row's slot to the next.
  ASSERT_EQ(odefin(&cur.cda, 1, ids, 4, 3, 0, nullptr, nullptr, 0, 0, nullptr, nullptr), 0);
  ASSERT_EQ(odefin(&cur.cda, 2, names, 9, 5, 0, nullptr, nullptr, 0, 0, lens, nullptr), 0);
  ASSERT_EQ(oexec(&cur.cda), 0);
  // Executing opens the query without fetching a row.
  EXPECT_EQ(cur.cda.rows_processed, 0u);
  struct Step {
    int rc;
    // rows_processed is a running total. The third fetch brings the last 10 rows and 1403
    // together, so a caller must use the rows before it stops; the fourth adds none.
    uint32_t total;
  } steps[] = {{0, 25}, {0, 50}, {1403, 60}, {1403, 60}};
  int next_id = 1;
  for (const auto& step : steps) {
    const uint32_t before = cur.cda.rows_processed;
    EXPECT_EQ(-ofen(&cur.cda, 25), step.rc);
    EXPECT_EQ(cur.cda.rows_processed, step.total);
    // The difference is the number of rows in this fetch: 25, 25, 10 and 0. Slots past it still
    // hold rows of the fetch before.
    for (uint32_t r = 0; r < step.total - before; ++r, ++next_id) {
      EXPECT_EQ(ids[r], next_id);
      EXPECT_EQ(std::string(names[r]), "row" + std::to_string(next_id));
      EXPECT_EQ(lens[r], std::strlen(names[r]));
    }
  }
  EXPECT_EQ(next_id, 61);
}

TEST_F(Fetch, ExactFetchRefusesMoreRowsAndOutOfSequenceFetches) {
  ASSERT_EQ(s.run("CREATE TABLE t (id NUMBER)"), 0);
  ASSERT_EQ(s.run("INSERT INTO t VALUES (1)"), 0);
  ASSERT_EQ(s.run("INSERT INTO t VALUES (2)"), 0);
  Cursor cur(s);
  int32_t id = 0;
  ASSERT_EQ(cur.parse("SELECT id FROM t WHERE id > :1 ORDER BY id"), 0);
  int32_t floor = 0;
  ASSERT_EQ(obndrn(&cur.cda, 1, &floor, 4, 3, 0, nullptr, nullptr, 0, 0), 0);
  ASSERT_EQ(odefin(&cur.cda, 1, &id, 4, 3, 0, nullptr, nullptr, 0, 0, nullptr, nullptr), 0);
  // The last argument asks for exactly one row, but ids 1 and 2 are both above 0.
  EXPECT_EQ(oexfet(&cur.cda, 1, 0, 1), -1422);  // two rows match
  floor = 1;
  EXPECT_EQ(oexfet(&cur.cda, 1, 0, 1), 0);  // the bound buffer is read anew at each run
  EXPECT_EQ(id, 2);
  floor = 5;
  EXPECT_EQ(oexfet(&cur.cda, 1, 0, 1), -1403);
  // After an empty result the query still counts as open, so this is 1403 and not 1002.
  EXPECT_EQ(ofen(&cur.cda, 1), -1403);
  EXPECT_EQ(ocan(&cur.cda), 0);
  EXPECT_EQ(ofetch(&cur.cda), -1002);  // nothing open after ocan
  ASSERT_EQ(cur.parse("INSERT INTO t VALUES (3)"), 0);
  ASSERT_EQ(oexec(&cur.cda), 0);
  EXPECT_EQ(ofetch(&cur.cda), -1002);  // not a query
}

TEST_F(Fetch, LongValuesAreReadInPieces) {
  ASSERT_EQ(s.run("CREATE TABLE docs (id NUMBER, body LONG, blob LONG RAW)"), 0);
  std::string text(2500, 'x');
  // The alphabet does not divide 1000, so the pieces start with different letters ('a', 'm', 'y')
  // and a swapped or repeated one would show.
  for (size_t k = 0; k < text.size(); ++k) text[k] = static_cast<char>('a' + k % 26);
  Cursor ins(s);
  ASSERT_EQ(ins.parse("INSERT INTO docs VALUES (1, :b, HEXTORAW('0102'))"), 0);
  ASSERT_EQ(obndra(&ins.cda, ":b", -1, text.data(), static_cast<int32_t>(text.size()), 8, -1, nullptr, nullptr,
                   nullptr, 0, nullptr, nullptr, 0, 0),
            0);
  ASSERT_EQ(oexec(&ins.cda), 0);

  Cursor cur(s);
  ASSERT_EQ(cur.parse("SELECT id, body, blob FROM docs"), 0);
  int32_t id = 0;
  uint16_t body_len = 0, blob_len = 0;
  ASSERT_EQ(odefin(&cur.cda, 1, &id, 4, 3, 0, nullptr, nullptr, 0, 0, nullptr, nullptr), 0);
  // The 2 is not an address but a mark that ogetpi hands back as ctx, to tell this column's pieces
  // from those of column 3.
  ASSERT_EQ(odefinps(&cur.cda, 0, 2, reinterpret_cast<void*>(2), 0x7fffffff, 8, 0, nullptr, nullptr, 0, 0, &body_len,
                     nullptr, 0, 0, 0, 0),
            0);
  ASSERT_EQ(odefinps(&cur.cda, 0, 3, reinterpret_cast<void*>(3), 0x7fffffff, 24, 0, nullptr, nullptr, 0, 0, &blob_len,
                     nullptr, 0, 0, 0, 0),
            0);
  ASSERT_EQ(oexec(&cur.cda), 0);
  // Of the 25 rows asked for, one is counted, and its plain column id is filled before any piece
  // is read.
  EXPECT_EQ(ofen(&cur.cda, 25), -3130);  // a row with pieces comes alone
  EXPECT_EQ(cur.cda.rows_processed, 1u);
  EXPECT_EQ(id, 1);
  std::string got_body, got_blob;
  std::vector<uint8_t> pieces;
  int rc = -3130;
  while (rc == -3130) {
    uint8_t piece = 0;
    void* ctx = nullptr;
    uint32_t iter = 9, index = 9;
    ASSERT_EQ(ogetpi(&cur.cda, &piece, &ctx, &iter, &index), 0);
    pieces.push_back(piece);
    char buf[1000];
    // Goes in as the room in buf and comes out of ofetch as the bytes written, so it is set again
    // on each turn. osetpi keeps the addresses: buf and len must live until ofetch is done.
    uint32_t len = sizeof buf;
    ASSERT_EQ(osetpi(&cur.cda, piece, buf, &len), 0);
    rc = ofetch(&cur.cda);
    (ctx == reinterpret_cast<void*>(2) ? got_body : got_blob).append(buf, len);
    if (ctx == reinterpret_cast<void*>(2)) {
      // oflng reads the same value at any offset meanwhile
      char part[4];
      uint32_t got = 0;
      // Four bytes are asked for at offset 2498 of 2500, so two come back, even on the first turn
      // when ofetch has delivered just 1000.
      ASSERT_EQ(oflng(&cur.cda, 2, part, 4, 1, &got, 2498), 0);
      EXPECT_EQ(std::string(part, got), text.substr(2498));
    }
  }
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(got_body, text);
  EXPECT_EQ(got_blob, std::string("\x01\x02", 2));
  // The lengths cover the whole value, not its last piece.
  EXPECT_EQ(body_len, 2500);
  EXPECT_EQ(blob_len, 2);
  // body: first, next, next (1000 + 1000 + 500); blob: first
  EXPECT_EQ(pieces, (std::vector<uint8_t>{1, 2, 2, 1}));
  EXPECT_EQ(ofen(&cur.cda, 25), -1403);
}

TEST_F(Fetch, LongValuesAreWrittenInPieces) {
  ASSERT_EQ(s.run("CREATE TABLE docs (id NUMBER, body LONG)"), 0);
  Cursor cur(s);
  ASSERT_EQ(cur.parse("INSERT INTO docs (id, body) VALUES (7, :LONG2)"), 0);
  // 350 is the length of the three parts together, 100 + 200 + 50.
  ASSERT_EQ(obindps(&cur.cda, 0, ":LONG2", 6, reinterpret_cast<void*>(2), 350, 8, 0, nullptr, nullptr, nullptr, 0, 0,
                    0, 0, 0, nullptr, nullptr, 0, 0),
            0);
  const std::string parts[] = {std::string(100, 'a'), std::string(200, 'b'), std::string(50, 'c')};
  const uint8_t codes[] = {1, 2, 3};
  EXPECT_EQ(oexec(&cur.cda), -3129);
  for (int k = 0; k < 3; ++k) {
    uint8_t piece = 0;
    void* ctx = nullptr;
    ASSERT_EQ(ogetpi(&cur.cda, &piece, &ctx, nullptr, nullptr), 0);
    EXPECT_EQ(ctx, reinterpret_cast<void*>(2));
    // ogetpi can say first (1) or next (2) but not last, as only the caller knows where the value
    // ends. The 3 passed to osetpi on the third turn is what lets oexec finish.
    EXPECT_EQ(piece, k == 0 ? 1 : 2);
    uint32_t len = static_cast<uint32_t>(parts[k].size());
    ASSERT_EQ(osetpi(&cur.cda, codes[k], const_cast<char*>(parts[k].data()), &len), 0);
    EXPECT_EQ(oexec(&cur.cda), k < 2 ? -3129 : 0);
  }
  EXPECT_EQ(cur.cda.rows_processed, 1u);
  // Each substr straddles a joint between parts: characters 100 and 101 are "ab", 300 and 301 are
  // "bc".
  EXPECT_EQ(s.value("SELECT length(body) || substr(body, 100, 2) || substr(body, 300, 2) FROM docs WHERE id = 7"),
            "350abbc");
  // the next run asks for the pieces again
  EXPECT_EQ(oexec(&cur.cda), -3129);
  // Gives up the run that is still waiting for its first piece.
  EXPECT_EQ(ocan(&cur.cda), 0);
}
