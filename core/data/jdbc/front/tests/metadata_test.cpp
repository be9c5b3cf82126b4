// The metadata wrappers over the fake driver's: the front end's own answers,
// the visibility answers of the scrolling types, catalog result sets handed
// out in the front end's result set, and everything else passed on by slot.
#include <algorithm>

#include "data2_test_support.h"
#include "fake_driver/fake_connection.h"
#include "metadata.h"

namespace data2test {
namespace {

// Two separate fake connections share one activity record. driverConnection yields the driver's
// metadata, while wrapper is only what GetConnection must give back, so mixing the two up would
// show in the pointer comparison.
class MetadataTest : public Data2Test {
 protected:
  void SetUp() override {
    Data2Test::SetUp();
    Start(Conf());
    activity = std::make_shared<GXFakeDriverActivity>();
    driverConnection = GXPtr<GXFakeConnection>::Adopt(new GXFakeConnection(activity));
    ASSERT_EQ(driverConnection->GetMetaData(driverMetadata.put()), GX_OK);
    // The connection wrapper the metadata came from: any connection will do.
    wrapper = GXPtr<GXFakeConnection>::Adopt(new GXFakeConnection(activity));
    metadata = GXPtr<GXJDBCDatabaseMetaData>::Adopt(new GXJDBCDatabaseMetaData(
        static_cast<IGXData2Module*>(module.get()), wrapper.get(), driverMetadata.get()));
  }
  // Matches a whole entry of the call list. The list grows over a test, so a negative answer means
  // something only after it has been cleared or when nothing ran before.
  bool Called(const std::string& operation) {
    return std::find(activity->calls.begin(), activity->calls.end(), operation) != activity->calls.end();
  }

  std::shared_ptr<GXFakeDriverActivity> activity;
  GXPtr<GXFakeConnection> driverConnection, wrapper;
  GXPtr<IGXDBDatabaseMetaData> driverMetadata;
  GXPtr<GXJDBCDatabaseMetaData> metadata;
};

TEST_F(MetadataTest, TheFrontEndAnswersForItself) {
  // The buffer fits exactly: the eight letters and trailing space of "Brevanta " plus the
  // terminating zero make ten bytes.
  char name[10] = {};
  EXPECT_EQ(metadata->GetDriverName(name, sizeof name), GX_OK);
  EXPECT_STREQ(name, "Brevanta ");
  char version[32] = {};
  EXPECT_EQ(metadata->GetDriverVersion(version, sizeof version), GX_OK);
  EXPECT_STREQ(version, "Version 4.0");
  // The same variable serves both calls. The minor version must overwrite the 4 left by the major
  // one, so the 0 below proves a write.
  unsigned long number = 0;
  metadata->GetDriverMajorVersion(&number);
  EXPECT_EQ(number, 4u);
  metadata->GetDriverMinorVersion(&number);
  EXPECT_EQ(number, 0u);

  struct Pair {
    unsigned long type, concurrency;
    char supported;
  };
  // Type 1003 goes with 1007 and 1008, type 1004 with 1007 alone, and type 1005 with nothing. 1009
  // is refused even for 1003. A refusal is an answer of 0 with GX_OK, not an error code.
  for (Pair p : {Pair{1003, 1007, 1}, Pair{1003, 1008, 1}, Pair{1004, 1007, 1}, Pair{1004, 1008, 0},
                 Pair{1005, 1007, 0}, Pair{1003, 1009, 0}}) {
    // 9 is neither answer, so an output left unwritten fails the comparison.
    char yes = 9;
    EXPECT_EQ(metadata->SupportsResultSetConcurrency(p.type, p.concurrency, &yes), GX_OK);
    EXPECT_EQ(yes, p.supported) << p.type << " " << p.concurrency;
  }
  char yes = 9;
  metadata->SupportsResultSetType(1005, &yes);
  EXPECT_EQ(yes, 0);
  metadata->SupportsResultSetType(1004, &yes);
  EXPECT_EQ(yes, 1);
  // The list is not cleared in this test, so a call recorded since SetUp would also fail it.
  EXPECT_TRUE(activity->calls.empty()) << "none of these asks the driver";
}

TEST_F(MetadataTest, VisibilityOfTheScrollingTypesIsTheFrontEnds) {
  struct Case {
    unsigned long type;
    HRESULT result;
    char answer;
    bool driverCalled;
  };
  // Only 1003 reaches the driver, whose answer is 1. 1004 and 1005 are answered 0 on the spot, and
  // 1007, which is no type here, gives an error but still writes 0 over the preset 9.
  for (Case c : {Case{1004, GX_OK, 0, false}, Case{1005, GX_OK, 0, false}, Case{1007, GXE_NOTAVAILABLE, 0, false},
                 Case{1003, GX_OK, 1, true}}) {
    // Without this, a call recorded for one case would count for the next.
    activity->calls.clear();
    char answer = 9;
    EXPECT_EQ(metadata->OthersUpdatesAreVisible(c.type, &answer), c.result) << c.type;
    EXPECT_EQ(answer, c.answer) << c.type;
    EXPECT_EQ(Called("OthersUpdatesAreVisible"), c.driverCalled) << c.type;
  }
  char answer = 9;
  EXPECT_EQ(metadata->InsertsAreDetected(1003, &answer), GX_OK);
  EXPECT_TRUE(Called("InsertsAreDetected")) << "each of the nine asks its own slot";
}

TEST_F(MetadataTest, CatalogResultSetsAreHandedOutInTheFrontEndsWrapper) {
  // The fake looks up catalog results by this key, so the table has to be in place before
  // GetTables runs. Its three rows carry the ids 1 to 3 in column 1.
  activity->tables["catalog:GetTables"] = GXFakeTable::Numbered(3);
  GXPtr<IGXDBResultSet> tables;
  const char* types[] = {"TABLE", "VIEW"};
  ASSERT_EQ(metadata->GetTables(nullptr, "%", "%", types, 2, tables.put()), GX_OK);
  char hasRow = 0;
  for (int row = 1; row <= 3; ++row) {
    ASSERT_EQ(tables->Next(&hasRow), GX_OK);
    int id = 0;
    EXPECT_EQ(tables->GetInt(1, &id), GX_OK);
    EXPECT_EQ(id, row);
  }
  EXPECT_EQ(tables->Next(&hasRow), GX_JDBC_NOMOREROWS) << "the front end's result set ends with 38";
  int id = 0;
  EXPECT_EQ(tables->GetInt(9, &id), GXE_POINTER) << "and checks its columns";

  activity->Fail("GetTables", 0x80240099);
  // The pointer starts as its own address, merely something that is not null, so the null
  // afterwards proves that the failing call cleared it. It must not be used or released.
  IGXDBResultSet* failed = reinterpret_cast<IGXDBResultSet*>(&failed);
  EXPECT_EQ(metadata->GetTables(nullptr, nullptr, nullptr, nullptr, 0, &failed), 0x80240099u);
  EXPECT_EQ(failed, nullptr);
  EXPECT_EQ(metadata->GetSchemas(nullptr), GXE_POINTER);
}

TEST_F(MetadataTest, GetConnectionGivesTheWrapperAndTheRestIsPassedOn) {
  GXPtr<IGXDBConnection> connection;
  ASSERT_EQ(metadata->GetConnection(connection.put()), GX_OK);
  // Compared as IGXDBConnection pointers, because a cast to a base may change the address. The
  // object must be the one passed to the constructor, not the driver's own connection.
  EXPECT_EQ(connection.get(), static_cast<IGXDBConnection*>(wrapper.get()));
  EXPECT_EQ(metadata->GetConnection(nullptr), GXE_POINTER);

  char url[32] = {};
  EXPECT_EQ(metadata->GetURL(url, sizeof url), GX_OK);
  // The text contains the operation's name, so a call sent on to the wrong slot would be noticed.
  EXPECT_STREQ(url, "fake GetURL");
  unsigned long number = 0;
  EXPECT_EQ(metadata->GetMaxColumnsInTable(&number), GX_OK);
  EXPECT_EQ(number, 7u);
  char yes = 0;
  EXPECT_EQ(metadata->SupportsBatchUpdates(&yes), GX_OK);
  EXPECT_EQ(yes, 1);
  activity->Fail("SupportsUnion", 0x80240099);
  EXPECT_EQ(metadata->SupportsUnion(&yes), 0x80240099u) << "the driver's result unchanged";

  void* out = nullptr;
  EXPECT_EQ(metadata->QueryInterface(IID_IGXDBError, &out), GXE_NOINTERFACE) << "no error chain of its own";

  // With all three constructor arguments null there is nothing to ask: both getters refuse, and
  // the caller's buffer keeps its "x".
  GXPtr<GXJDBCResultSetMetaData> empty =
      GXPtr<GXJDBCResultSetMetaData>::Adopt(new GXJDBCResultSetMetaData(nullptr, nullptr, nullptr));
  char name[8] = "x";
  EXPECT_EQ(empty->GetColumnCount(&number), GXE_NOTAVAILABLE);
  EXPECT_EQ(empty->GetColumnName(1, name, sizeof name), GXE_NOTAVAILABLE);
  EXPECT_STREQ(name, "x");
}

}  // namespace
}  // namespace data2test
