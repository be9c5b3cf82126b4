// The driver's updatable rows through libdataaccess2 on libgxct: new rows,
// the cursor's current row changed and deleted, TEXT and IMAGE values
// written in pieces once the row is found again, and the refusals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "syb2_test_support.h"

namespace {

using syb2test::Syb2FrontTest;

class Syb2Updatable : public Syb2FrontTest {
 protected:
  // An updatable result of `sql` (a cursor over its one table).
  GXPtr<IGXDBResultSet> Open(const std::string& sql) {
    statement = Statement(GX_JDBC_TYPE_FORWARD_ONLY, GX_JDBC_CONCUR_UPDATABLE);
    GXPtr<IGXDBResultSet> rs;
    EXPECT_EQ(statement->ExecuteQuery(sql.c_str(), rs.put()), GX_OK) << AllErrors(statement.get());
    int concurrency = 0;
    if (rs) rs->GetConcurrency(&concurrency);
    EXPECT_EQ(concurrency, GX_JDBC_CONCUR_UPDATABLE) << sql;
    return rs;
  }
  static std::string Hex(const std::string& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
      out.push_back(digits[c >> 4]);
      out.push_back(digits[c & 15]);
    }
    return out;
  }

  GXPtr<IGXDBStatement> statement;
};

TEST_F(Syb2Updatable, NewRowsHoldTheirValuesAsGiven) {
  Exec("CREATE TABLE person (id int, name char(40), born datetime, seen datetime, score float)");
  GXPtr<IGXDBResultSet> rs = Open("SELECT id, name, born, seen, score FROM person");
  ASSERT_TRUE(rs);
  ASSERT_EQ(rs->MoveToInsertRow(), GX_OK);
  const char* tricky = "O'Brien \"Bob\"; --";
  tagGXDate born{99, 0, 31};
  tagGXTime seen{7, 5, 9};
  ASSERT_EQ(rs->UpdateInt(1, 1), GX_OK);
  ASSERT_EQ(rs->UpdateString(2, tricky), GX_OK);
  ASSERT_EQ(rs->UpdateDate(3, &born), GX_OK);
  ASSERT_EQ(rs->UpdateTime(4, &seen), GX_OK);
  ASSERT_EQ(rs->UpdateDouble(5, 2.5), GX_OK);
  unsigned long need = 0;
  ASSERT_EQ(rs->InsertRow(&need), GX_OK) << AllErrors(rs.get()) << AllRecords();
  EXPECT_EQ(need, 2u);
  // A timestamp with its milliseconds, and a null, on a second new row.
  tagGXTimestamp stamp{120, 1, 29, 23, 59, 58, 250000000};
  ASSERT_EQ(rs->UpdateInt(1, 2), GX_OK);
  ASSERT_EQ(rs->UpdateNull(2), GX_OK);
  ASSERT_EQ(rs->UpdateTimestamp(3, &stamp), GX_OK);
  ASSERT_EQ(rs->InsertRow(&need), GX_OK) << AllErrors(rs.get());
  rs->Close();
  EXPECT_EQ(Rows("SELECT name || '|' || born || '|' || seen || '|' || score FROM person WHERE id = 1"),
            (std::vector<std::string>{std::string(tricky) + "|1999-01-31 00:00:00.000|1900-01-01 07:05:09.000|2.5"}));
  EXPECT_EQ(Rows("SELECT coalesce(name, 'NULL') || '|' || born FROM person WHERE id = 2"),
            (std::vector<std::string>{"NULL|2020-02-29 23:59:58.250"}));
  // The values went as parameters: no value stands in the statements sent.
  for (const std::string& sent : Sent()) EXPECT_EQ(sent.find("O'Brien"), std::string::npos) << sent;
}

TEST_F(Syb2Updatable, ValuesTheRowCannotHoldAreRefused) {
  Exec("CREATE TABLE person (id int, name char(40), born datetime, n int)");
  GXPtr<IGXDBResultSet> rs = Open("SELECT id, name, born, n FROM person");
  ASSERT_TRUE(rs);
  ASSERT_EQ(rs->MoveToInsertRow(), GX_OK);
  tagGXDate noMonth13{99, 12, 1}, noFeb30{100, 1, 30}, early{-200, 0, 1};
  tagGXTime late{24, 0, 0};
  tagGXTimestamp badFraction{99, 0, 1, 0, 0, 0, 1000000000};
  struct Case {
    const char* what;
    HRESULT got, want;
  } cases[] = {
      {"month 13", rs->UpdateDate(3, &noMonth13), 0x80240011},
      {"February 30", rs->UpdateDate(3, &noFeb30), 0x80240011},
      {"before 1753", rs->UpdateDate(3, &early), 0x80240011},
      {"hour 24", rs->UpdateTime(3, &late), 0x80240011},
      {"a second's fraction", rs->UpdateTimestamp(3, &badFraction), 0x80240011},
      {"beyond 2^53", rs->UpdateLong(4, (1L << 53) + 1), 0x80240011},
      {"null date", rs->UpdateDate(3, nullptr), GXE_CF_POINTER},
      {"null time", rs->UpdateTime(3, nullptr), GXE_CF_POINTER},
      {"null timestamp", rs->UpdateTimestamp(3, nullptr), GXE_CF_POINTER},
      {"null text", rs->UpdateString(2, nullptr), GXE_CF_POINTER},
      {"null bytes", rs->UpdateBytes(2, nullptr), GXE_CF_POINTER},
      {"a stream on an int column", rs->UpdateBinaryStream(4, 10), GXE_NOTAVAILABLE},
      {"a stream on a char column", rs->UpdateAsciiStream(2, 10), GXE_NOTAVAILABLE},
      {"null needData", rs->InsertRow(nullptr), GXE_CF_POINTER},
      {"refresh", rs->RefreshRow(), GXE_JDBC_NOTSUPPORTED},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
  // None of them changed a column: nothing to insert.
  unsigned long need = 0;
  ASSERT_EQ(rs->InsertRow(&need), GX_OK) << AllErrors(rs.get());
  EXPECT_EQ(need, 2u);
  rs->Close();
  EXPECT_EQ(Rows("SELECT count(*) FROM person"), (std::vector<std::string>{"0"}));

  // A read-only result takes no change (the front end refuses it).
  GXPtr<IGXDBStatement> plain = Statement();
  GXPtr<IGXDBResultSet> ro;
  ASSERT_EQ(plain->ExecuteQuery("SELECT id, name FROM person", ro.put()), GX_OK);
  EXPECT_EQ(ro->MoveToInsertRow(), GXE_NOTAVAILABLE);
  EXPECT_EQ(ro->UpdateInt(1, 1), GXE_NOTAVAILABLE);
}

TEST_F(Syb2Updatable, TheCursorChangesOnlyItsCurrentRow) {
  Exec("CREATE TABLE items (id int PRIMARY KEY, name varchar(20), note text null)");
  Exec("INSERT INTO items (id, name) VALUES (1, 'one')");
  Exec("INSERT INTO items (id, name) VALUES (2, 'two')");
  Exec("INSERT INTO items (id, name) VALUES (3, 'three')");
  GXPtr<IGXDBResultSet> rs = Open("SELECT id, name, note FROM items");
  ASSERT_TRUE(rs);
  char more = 0;
  ASSERT_EQ(rs->Next(&more), GX_OK);
  ASSERT_EQ(rs->Next(&more), GX_OK);
  ASSERT_TRUE(more);
  // Nothing changed: nothing runs, needData untouched.
  unsigned long need = 77;
  ASSERT_EQ(rs->UpdateRow(&need), GX_OK);
  EXPECT_EQ(need, 77u);
  ASSERT_EQ(rs->UpdateString(2, "two's"), GX_OK);
  ASSERT_EQ(rs->UpdateRow(&need), GX_OK) << AllErrors(rs.get()) << AllRecords();
  EXPECT_EQ(need, 77u);
  // A TEXT value of the current row: found again by its key.
  ASSERT_EQ(rs->CancelRowUpdates(), GX_OK);
  ASSERT_EQ(rs->UpdateAsciiStream(3, 6), GX_OK);
  ASSERT_EQ(rs->UpdateRow(&need), GX_OK) << AllErrors(rs.get()) << AllRecords();
  EXPECT_EQ(need, 1u);
  unsigned long column = 0;
  ASSERT_EQ(rs->GetBlobColumn(&column), GX_OK) << AllErrors(rs.get());
  EXPECT_EQ(column, 3u);
  const unsigned char note[] = "abcdef";
  ASSERT_EQ(rs->UpdateBlobPiece(note, 6), GX_OK) << AllErrors(rs.get());
  ASSERT_EQ(rs->UpdateBlobPiece(note, 0), GX_OK) << AllErrors(rs.get());
  ASSERT_EQ(rs->GetBlobColumn(&column), GX_OK);
  EXPECT_EQ(column, 0u);
  ASSERT_EQ(rs->Next(&more), GX_OK);
  ASSERT_TRUE(more);
  ASSERT_EQ(rs->DeleteRow(), GX_OK) << AllErrors(rs.get());
  rs->Next(&more);
  EXPECT_FALSE(more);
  rs->Close();
  statement->Close();
  EXPECT_EQ(Rows("SELECT id || ' ' || name || ' ' || coalesce(note, '-') FROM items ORDER BY id"),
            (std::vector<std::string>{"1 one -", "2 two's abcdef"}));
}

// A row of a table with an identity and no key, changed through the
// cursor while a query time-out is armed (the statement's commands run
// asynchronously): found again by its identity.
TEST_F(Syb2Updatable, ARowIsFoundAgainByItsIdentity) {
  Exec("CREATE TABLE notes (id numeric(10,0) identity, body text null)");
  Exec("INSERT INTO notes (body) VALUES ('first')");
  Exec("INSERT INTO notes (body) VALUES ('second')");
  statement = Statement(GX_JDBC_TYPE_FORWARD_ONLY, GX_JDBC_CONCUR_UPDATABLE);
  ASSERT_EQ(statement->SetQueryTimeout(30), GX_OK);
  GXPtr<IGXDBResultSet> rs;
  ASSERT_EQ(statement->ExecuteQuery("SELECT id, body FROM notes", rs.put()), GX_OK) << AllErrors(statement.get());
  char more = 0;
  ASSERT_EQ(rs->Next(&more), GX_OK);
  ASSERT_EQ(rs->Next(&more), GX_OK);
  ASSERT_TRUE(more);
  ASSERT_EQ(rs->UpdateAsciiStream(2, 3), GX_OK);
  unsigned long need = 0, column = 0;
  ASSERT_EQ(rs->UpdateRow(&need), GX_OK) << AllErrors(rs.get()) << AllRecords();
  EXPECT_EQ(need, 1u);
  ASSERT_EQ(rs->GetBlobColumn(&column), GX_OK) << AllErrors(rs.get());
  EXPECT_EQ(column, 2u);
  const unsigned char text[] = "new";
  ASSERT_EQ(rs->UpdateBlobPiece(text, 3), GX_OK);
  ASSERT_EQ(rs->UpdateBlobPiece(text, 0), GX_OK) << AllErrors(rs.get());
  rs->Close();
  statement->Close();
  EXPECT_EQ(Rows("SELECT id || ' ' || body FROM notes ORDER BY id"), (std::vector<std::string>{"1 first", "2 new"}));
}

// An IMAGE value announced on the insert row: the row written with NULL,
// found again, its 5,000 bytes sent in two pieces; a row with neither an
// identity nor a key is refused before anything runs.
TEST_F(Syb2Updatable, ImageValuesOfNewRowsFollowInPieces) {
  struct Case {
    const char* table;
    const char* create;
    bool key;         // the row gets its key in column 1
    bool findable;
  } cases[] = {
      {"by_identity", "CREATE TABLE by_identity (id numeric(10,0) identity, pic image null)", false, true},
      {"by_key", "CREATE TABLE by_key (k int PRIMARY KEY, pic image null)", true, true},
      {"by_nothing", "CREATE TABLE by_nothing (k int, pic image null)", true, false},
  };
  std::string bytes(5000, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + 1);
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    Exec(c.create);
    // A row before the new one, so that the row found is not just the only one.
    Exec(std::string("INSERT INTO ") + c.table + (c.key ? " (k, pic) VALUES (1, NULL)" : " (pic) VALUES (NULL)"));
    GXPtr<IGXDBResultSet> rs = Open(std::string("SELECT ") + (c.key ? "k" : "id") + ", pic FROM " + c.table);
    ASSERT_TRUE(rs);
    ASSERT_EQ(rs->MoveToInsertRow(), GX_OK);
    if (c.key) {
      ASSERT_EQ(rs->UpdateInt(1, 9), GX_OK);
    }
    ASSERT_EQ(rs->UpdateBinaryStream(2, 5000), GX_OK);
    unsigned long need = 0;
    const HRESULT inserted = rs->InsertRow(&need);
    if (!c.findable) {
      EXPECT_EQ(inserted, GXE_NOTAVAILABLE);
      EXPECT_NE(AllErrors(rs.get()).find("neither a key column nor an identity"), std::string::npos)
          << AllErrors(rs.get());
      unsigned long column = 5;
      EXPECT_EQ(rs->GetBlobColumn(&column), GX_OK);
      EXPECT_EQ(column, 0u);
      rs->Close();
      EXPECT_EQ(Rows(std::string("SELECT count(*) FROM ") + c.table), (std::vector<std::string>{"1"}));
      continue;
    }
    ASSERT_EQ(inserted, GX_OK) << AllErrors(rs.get()) << AllRecords();
    EXPECT_EQ(need, 1u);
    unsigned long column = 0;
    ASSERT_EQ(rs->GetBlobColumn(&column), GX_OK) << AllErrors(rs.get());
    EXPECT_EQ(column, 2u);
    ASSERT_EQ(rs->UpdateBlobPiece(data, 2500), GX_OK) << AllErrors(rs.get());
    ASSERT_EQ(rs->UpdateBlobPiece(data + 2500, 2500), GX_OK) << AllErrors(rs.get());
    ASSERT_EQ(rs->UpdateBlobPiece(data, 0), GX_OK) << AllErrors(rs.get());
    ASSERT_EQ(rs->GetBlobColumn(&column), GX_OK);
    EXPECT_EQ(column, 0u);
    rs->Close();
    // The new row's bytes, the row before it untouched (a digest keeps a
    // failure's message short).
    const std::vector<std::string> got =
        Rows(std::string("SELECT CASE WHEN pic IS NULL THEN '-' ELSE hex(pic) END FROM ") + c.table + " ORDER BY rowid");
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], "-");
    EXPECT_EQ(got[1].size(), 10000u);
    EXPECT_TRUE(got[1] == Hex(bytes)) << got[1].substr(0, 40);
  }
}

// Pieces the announced length does not allow fail the column, and the
// next statement still runs.
TEST_F(Syb2Updatable, PiecesBeyondTheAnnouncedLengthAreRefused) {
  Exec("CREATE TABLE doc (k int PRIMARY KEY, body text null)");
  GXPtr<IGXDBResultSet> rs = Open("SELECT k, body FROM doc");
  ASSERT_TRUE(rs);
  ASSERT_EQ(rs->MoveToInsertRow(), GX_OK);
  ASSERT_EQ(rs->UpdateInt(1, 1), GX_OK);
  ASSERT_EQ(rs->UpdateAsciiStream(2, 4), GX_OK);
  unsigned long need = 0, column = 0;
  ASSERT_EQ(rs->InsertRow(&need), GX_OK) << AllErrors(rs.get());
  ASSERT_EQ(rs->GetBlobColumn(&column), GX_OK);
  const unsigned char text[] = "abcdef";
  EXPECT_EQ(rs->UpdateBlobPiece(text, 6), GXE_NOTAVAILABLE);
  EXPECT_EQ(rs->UpdateBlobPiece(nullptr, 1), GXE_CF_POINTER);
  // Fewer bytes than announced: the column is not written.
  ASSERT_EQ(rs->GetBlobColumn(&column), GX_OK);
  ASSERT_EQ(rs->UpdateBlobPiece(text, 2), GX_OK);
  EXPECT_EQ(rs->UpdateBlobPiece(text, 0), GXE_NOTAVAILABLE);
  ASSERT_EQ(rs->GetBlobColumn(&column), GX_OK);
  ASSERT_EQ(rs->UpdateBlobPiece(text, 4), GX_OK);
  ASSERT_EQ(rs->UpdateBlobPiece(text, 0), GX_OK) << AllErrors(rs.get());
  rs->Close();
  EXPECT_EQ(Rows("SELECT k || ' ' || body FROM doc"), (std::vector<std::string>{"1 abcd"}));
}

}  // namespace
