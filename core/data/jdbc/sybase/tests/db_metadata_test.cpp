// The database metadata through the front end (libdataaccess2) on the
// stand-in: the server's answers, the fixed ones that check their
// arguments, the visibility answers by result set type.
#include <cstring>
#include <string>

#include "syb2_test_support.h"

namespace syb2test {
namespace {

// Fixture for the metadata tests: Meta() asks the inherited `conn` for a new metadata object on
// each call, so a test can ask again after it has changed the server.
class Syb2DatabaseMetaData : public Syb2FrontTest {
 protected:
  // Uses EXPECT_EQ because gtest's ASSERT macros can't be used in a function that returns a value.
  // After a failure the returned pointer may be empty, so the tests that keep it check it with
  // ASSERT_TRUE first.
  GXPtr<IGXDBDatabaseMetaData> Meta() {
    GXPtr<IGXDBDatabaseMetaData> meta;
    EXPECT_EQ(conn->GetMetaData(meta.put()), GX_OK) << AllErrors(conn.get());
    return meta;
  }
};

TEST_F(Syb2DatabaseMetaData, AnswersOfTheServerAndTheLogin) {
  GXPtr<IGXDBDatabaseMetaData> meta = Meta();
  ASSERT_TRUE(meta);
  char text[64] = {};
  ASSERT_EQ(meta->GetURL(text, sizeof text), GX_OK);
  EXPECT_STREQ(text, "jdbc:brevanta:SYBASE_CTLIB");
  ASSERT_EQ(meta->GetUserName(text, sizeof text), GX_OK);
  EXPECT_STREQ(text, "sa");
  ASSERT_EQ(meta->GetDatabaseProductName(text, sizeof text), GX_OK);
  EXPECT_GT(std::strlen(text), 0u) << "sp_server_info 1";
  unsigned long n = 0;
  ASSERT_EQ(meta->GetMaxColumnsInIndex(&n), GX_OK);
  EXPECT_GT(n, 0u) << "sp_server_info 105";
  // IsReadOnly from the database's status.
  struct Case {
    CS_INT status;
    char readOnly;
  } cases[] = {{0, 0}, {4, 0}, {8, 1}};
  for (const Case& c : cases) {
    ASSERT_EQ(gxct_set_database_status(Path("srv1").c_str(), "pubs", c.status), CS_SUCCEED);
    // 9 is neither answer, so a call that returned GX_OK without writing the flag would fail the
    // comparison below.
    char flag = 9;
    // Each case asks a metadata object obtained after the status was set, so the check doesn't
    // depend on what an earlier object may have kept.
    ASSERT_EQ(Meta()->IsReadOnly(&flag), GX_OK) << c.status;
    EXPECT_EQ(flag, c.readOnly) << c.status;
  }
}

TEST_F(Syb2DatabaseMetaData, FixedAnswersCheckTheirArguments) {
  GXPtr<IGXDBDatabaseMetaData> meta = Meta();
  ASSERT_TRUE(meta);
  char small[3] = "zz";
  // The size includes the terminator: "[]" takes 3 bytes, so 2 is refused and 3 just fits.
  EXPECT_EQ(meta->GetSearchStringEscape(small, 2), GXE_POINTER);
  EXPECT_EQ(meta->GetSearchStringEscape(small, 3), GX_OK);
  EXPECT_STREQ(small, "[]");
  struct Visible {
    unsigned long type;
    HRESULT result;
    char answer;
  } visible[] = {{GX_JDBC_TYPE_FORWARD_ONLY, GX_OK, 1}, {GX_JDBC_TYPE_SCROLL_INSENSITIVE, GX_OK, 0}, {7, GXE_NOTAVAILABLE, 0}};
  for (const Visible& v : visible) {
    char flag = 9;
    EXPECT_EQ(meta->OwnInsertsAreVisible(v.type, &flag), v.result) << v.type;
    // Checked for the refused type 7 too: the flag must go from 9 to 0 even when the call returns
    // GXE_NOTAVAILABLE.
    EXPECT_EQ(flag, v.answer) << v.type;
  }
  // Starts at 0 so that the first call must write the 1; the second call then finds that 1 and
  // must write the 0.
  char flag = 0;
  EXPECT_EQ(meta->SupportsResultSetConcurrency(GX_JDBC_TYPE_FORWARD_ONLY, GX_JDBC_CONCUR_UPDATABLE, &flag), GX_OK);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(meta->SupportsResultSetConcurrency(GX_JDBC_TYPE_SCROLL_INSENSITIVE, GX_JDBC_CONCUR_UPDATABLE, &flag),
            GX_OK);
  EXPECT_EQ(flag, 0);
  GXPtr<IGXDBResultSet> none;
  EXPECT_EQ(meta->GetUDTs(nullptr, nullptr, nullptr, none.put()), GXE_NOTAVAILABLE);
  EXPECT_FALSE(none);
  unsigned long n = 0;
  ASSERT_EQ(meta->GetMaxTableNameLength(&n), GX_OK);
  EXPECT_EQ(n, 96u);
}

}  // namespace
}  // namespace syb2test
