// Rows written through the Sybase driver's tables on libgxct: every value a
// parameter (hostile texts stored as given), the row used up by each write,
// an identity column filled by the server, the typed setters, the refusals
// that run nothing, and TEXT and IMAGE values sent through their
// descriptors (a failed step leaves no row).
#include <functional>
#include <string>

#include "syb_cda.h"
#include "syb_conn.h"
#include "syb_test_support.h"

namespace sybtest {
namespace {

using gxsyb::GXCda;

class SybRows : public SybTest {
 protected:
  void SetUp() override {
    SybTest::SetUp();
    Start();
    ASSERT_EQ(module->CreateConn(0, 32, Props().get(), conn.put()), GX_OK);
    GXCda setup(Conn()->Handle(), Conn());
    ASSERT_EQ(setup.executeDirect("create table people (id numeric(10,0) identity, name varchar(40) null, "
                                  "score float null, n int null, note text null, pic image null)"),
              GX_OK);
    ASSERT_EQ(conn->GetTable("people", table.put()), GX_OK) << AllRecords();
    ASSERT_EQ(table->QueryInterface(IID_IGXTableOps, ops.put_void()), GX_OK);
  }
  void TearDown() override {
    ops.reset();
    table.reset();
    conn.reset();
    SybTest::TearDown();
  }
  GXDSSYBConn* Conn() { return static_cast<GXDSSYBConn*>(conn.get()); }
  std::string Query(const std::string& sql) {
    GXCda cda(Conn()->Handle(), Conn());
    std::string out;
    if (cda.executeDirect(sql.c_str()) != GX_OK) return "<failed>";
    CS_DATAFMT format{};
    format.datatype = CS_CHAR_TYPE;
    format.maxlength = 200;
    format.count = 1;
    char text[200] = {};
    CS_INT length = 0;
    CS_SMALLINT indicator = 0;
    if (cda.bind(1, &format, text, &length, &indicator) != GX_OK) return "<unbound>";
    CS_INT rows = 0;
    while (cda.fetch(&rows) == GX_OK) out += (indicator == -1 ? std::string("NULL") : std::string(text, length)) + "|";
    return out;
  }
  // Column 1 of the first row of `sql`, read in pieces to its end.
  std::string ReadLong(const std::string& sql) {
    GXCda cda(Conn()->Handle(), Conn());
    CS_INT rows = 0;
    if (cda.executeDirect(sql.c_str()) != GX_OK || cda.fetch(&rows) != GX_OK) return "<no row>";
    std::string out;
    char piece[700];
    CS_INT n = 0;
    while (cda.getData(1, piece, sizeof piece, &n) == GX_OK) out.append(piece, static_cast<size_t>(n));
    return out;
  }
  HRESULT Add(const char* name) {
    table->AllocRow();
    table->SetValueString(1, name);
    return ops->AddRow(0, nullptr, conn.get());
  }


 public:  // for the cases' lambdas
  GXPtr<IGXDataConn> conn;
  GXPtr<IGXTable> table;
  GXPtr<IGXTableOps> ops;
};

TEST_F(SybRows, ValuesAreBoundAndReadBackExactly) {
  const char* names[] = {"O'Brien", "'); drop table people --", "/* not a comment", ""};
  for (const char* name : names) ASSERT_EQ(Add(name), GX_OK) << name << AllRecords();
  // The identity column was left out of the table and filled by the server.
  EXPECT_EQ(Query("select name from people order by id"), "O'Brien|'); drop table people --|/* not a comment||");
  EXPECT_EQ(Query("select id from people order by id"), "1|2|3|4|");
  for (const std::string& text : Sent()) EXPECT_EQ(text.find("O'Brien"), std::string::npos) << text;

  // An update with the caller's condition; NULL and '' kept apart.
  table->AllocRow();
  table->SetValueString(1, nullptr);
  EXPECT_EQ(ops->UpdateRow(0, "id = 1", nullptr, conn.get()), GX_OK) << AllRecords();
  EXPECT_EQ(Query("select name from people where id in (1, 4) order by id"), "NULL||");
  // Deletes: a null condition is refused with nothing sent, an empty one
  // deletes every row.
  const size_t sent = Sent().size();
  EXPECT_EQ(ops->DeleteRow(0, nullptr, nullptr, conn.get()), 0x80240011);
  EXPECT_EQ(Sent().size(), sent);
  EXPECT_EQ(ops->DeleteRow(0, "id = 2", nullptr, conn.get()), GX_OK);
  EXPECT_EQ(Query("select count(*) from people"), "3|");
  EXPECT_EQ(ops->DeleteRow(0, "", nullptr, conn.get()), GX_OK);
  EXPECT_EQ(Query("select count(*) from people"), "0|");
}

TEST_F(SybRows, TypedSettersAndRefusedWrites) {
  // An int on a float column is stored as a double; on a string column the
  // setter refuses and the row keeps what it had.
  table->AllocRow();
  EXPECT_EQ(table->SetValueInt(2, 7), GX_OK);
  EXPECT_EQ(table->SetValueInt(1, 7), GXE_NOTAVAILABLE);
  EXPECT_EQ(table->SetValueInt(3, 12), GX_OK);
  EXPECT_EQ(table->SetValueDouble(3, 2.9), GX_OK);  // toward zero on an int column
  ASSERT_EQ(ops->AddRow(0, nullptr, conn.get()), GX_OK) << AllRecords();
  EXPECT_EQ(Query("select score, typeof(score) from people"), "7|");
  EXPECT_EQ(Query("select typeof(score) from people"), "real|");
  EXPECT_EQ(Query("select n from people"), "2|");
  EXPECT_EQ(Query("select name from people"), "NULL|");

  struct Case {
    const char* what;
    HRESULT (*run)(SybRows*);
    HRESULT result;
    uint32_t logged;
  };
  const Case cases[] = {
      {"a second AddRow after one AllocRow", [](SybRows* t) { return t->ops->AddRow(0, nullptr, t->conn.get()); },
       0x80240011, 0x80310024},
      {"a setter before AllocRow", [](SybRows* t) { return t->table->SetValueString(1, "x"); }, 0x80240011,
       0x80310028},
      {"an update without a row",
       [](SybRows* t) { return t->ops->UpdateRow(0, "id = 1", nullptr, t->conn.get()); }, 0x80240011, 0x80310027},
      {"pieces for an int column",
       [](SybRows* t) {
         t->table->AllocRow();
         auto piece = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
         piece->Alloc(4);
         return t->table->SetValPieceByOrd(3, piece.get(), 4);
       },
       GXE_NOTAVAILABLE, 0x80310041},
      {"a row with nothing set",
       [](SybRows* t) {
         t->table->AllocRow();
         return t->ops->AddRow(0, nullptr, t->conn.get());
       },
       0x80240011, 0x80310026},
      {"a table's own write without a connection", [](SybRows* t) { return t->table->DeleteRow(0, "", nullptr); },
       GXE_NOTAVAILABLE, 0},
  };
  const size_t sent = Sent().size();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const size_t before = c.logged ? Records(c.logged) : 0;
    EXPECT_EQ(c.run(this), c.result);
    if (c.logged) {
      EXPECT_EQ(Records(c.logged), before + 1) << AllRecords();
    }
  }
  EXPECT_EQ(Sent().size(), sent);  // nothing ran
  EXPECT_EQ(Query("select count(*) from people"), "1|");
}

TEST_F(SybRows, LongValuesAreSentWhole) {
  // A 5,000-byte IMAGE in two pieces (zeros included) and a TEXT on an
  // identity table: the row is found again by its identity.
  std::string image(5000, '\0');
  for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<char>(i * 7);
  const std::string text(3000, 'q');
  table->AllocRow();
  table->SetValueString(1, "pictured");
  ASSERT_EQ(table->SetValueBinaryPiece(5, reinterpret_cast<const unsigned char*>(image.data()), 0, 3000), GX_OK);
  ASSERT_EQ(table->SetValueBinaryPiece(5, reinterpret_cast<const unsigned char*>(image.data()), 3000, 2000), GX_OK);
  table->SetValueString(4, text.c_str());
  ASSERT_EQ(ops->AddRow(0, nullptr, conn.get()), GX_OK) << AllRecords();
  ASSERT_EQ(Add("plain"), GX_OK);
  EXPECT_EQ(ReadLong("select pic from people where name = 'pictured'"), image);
  EXPECT_EQ(ReadLong("select note from people where name = 'pictured'"), text);
  EXPECT_EQ(Query("select count(*) from people where pic is null"), "1|");

  // An update of both rows' TEXT; '' and NULL kept apart.
  const std::string longer = std::string(4000, 'z') + "end";
  table->AllocRow();
  table->SetValueString(4, longer.c_str());
  ASSERT_EQ(ops->UpdateRow(0, "", nullptr, conn.get()), GX_OK) << AllRecords();
  EXPECT_EQ(ReadLong("select note from people where name = 'plain'"), longer);
  EXPECT_EQ(ReadLong("select pic from people where name = 'pictured'"), image);
  table->AllocRow();
  table->SetValueString(4, "");
  ASSERT_EQ(ops->UpdateRow(0, "name = 'plain'", nullptr, conn.get()), GX_OK) << AllRecords();
  table->AllocRow();
  table->SetValueString(4, nullptr);
  ASSERT_EQ(ops->UpdateRow(0, "name = 'pictured'", nullptr, conn.get()), GX_OK) << AllRecords();
  EXPECT_EQ(Query("select coalesce(note, 'NULL') from people order by id"), "NULL||");
}

TEST_F(SybRows, FailedLongWritesLeaveNothing) {
  GXCda setup(Conn()->Handle(), Conn());
  ASSERT_EQ(setup.executeDirect("create table files (name varchar(40) null, body text null)"), GX_OK);
  GXPtr<IGXTable> files;
  GXPtr<IGXTableOps> filesOps;
  ASSERT_EQ(conn->GetTable("files", files.put()), GX_OK);
  ASSERT_EQ(files->QueryInterface(IID_IGXTableOps, filesOps.put_void()), GX_OK);
  auto addFile = [&](const char* name, const char* body) {
    files->AllocRow();
    files->SetValueString(1, name);
    files->SetValueString(2, body);
    return filesOps->AddRow(0, nullptr, conn.get());
  };
  ASSERT_EQ(addFile("same", "first"), GX_OK) << AllRecords();
  EXPECT_EQ(ReadLong("select body from files"), "first");

  struct Case {
    const char* what;
    std::function<HRESULT()> run;
  };
  const Case cases[] = {
      {"the data refused by the client library",
       [&] {
         gxct_fail_next("ct_send_data");
         table->AllocRow();
         table->SetValueString(1, "lost");
         table->SetValueString(4, "body");
         return ops->AddRow(0, nullptr, conn.get());
       }},
      // Without identity the row is found by its other values: two rows.
      {"a row whose values match an older one", [&] { return addFile("same", "second"); }},
      // The rows the condition finds after the update are not those updated.
      {"an update whose condition the update changes",
       [&] {
         files->AllocRow();
         files->SetValueString(1, "renamed");
         files->SetValueString(2, "third");
         return filesOps->UpdateRow(0, "name = 'same'", nullptr, conn.get());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const size_t before = Records(0x80310003);
    // Inside the caller's own transaction: only the failed write goes.
    ASSERT_TRUE(Query("begin tran") != "<failed>");
    ASSERT_EQ(Add("kept"), GX_OK);
    EXPECT_EQ(c.run(), GXE_NOTAVAILABLE);
    EXPECT_GT(Records(0x80310003), before) << AllRecords();
    ASSERT_TRUE(Query("commit tran") != "<failed>");
    EXPECT_EQ(Query("select count(*) from people where name = 'lost'"), "0|");
    EXPECT_EQ(Query("select name from files"), "same|");
    EXPECT_EQ(ReadLong("select body from files"), "first");
  }
  EXPECT_EQ(Query("select count(*) from people where name = 'kept'"), "3|");
  EXPECT_EQ(Query("select @@trancount"), "0|");
}

}  // namespace
}  // namespace sybtest
