// Rows written through the Sybase driver's tables on libgxct: every value a
// parameter (hostile texts stored as given), the row used up by each write,
// an identity column filled by the server, the typed setters, and the
// refusals that run nothing.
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
                                  "score float null, n int null, note text null)"),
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
  EXPECT_EQ(table->SetValueInt(1, 7), 0x8024000D);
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
       0x8024000D, 0x80310041},
      {"a row with nothing set",
       [](SybRows* t) {
         t->table->AllocRow();
         return t->ops->AddRow(0, nullptr, t->conn.get());
       },
       0x80240011, 0x80310026},
      {"a TEXT value",
       [](SybRows* t) {
         t->table->AllocRow();
         t->table->SetValueString(4, "long");
         return t->ops->AddRow(0, nullptr, t->conn.get());
       },
       0x8024000D, 0x80310003},
      {"a table's own write without a connection", [](SybRows* t) { return t->table->DeleteRow(0, "", nullptr); },
       0x8024000D, 0},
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

}  // namespace
}  // namespace sybtest
