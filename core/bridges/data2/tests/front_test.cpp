// From Java over the JDBC-style front end and its ODBC driver on SQLite: a
// connection by data source name, statements that make a table and write a
// row of every parameter type (read back natively), a batch, a rollback, a
// closed statement's codes, the driver object, and error chains.
#include <gtest/gtest.h>

#include "data2_java_fixture.h"

namespace {

using jbdata2test::Data2Java;

TEST_F(Data2Java, PreparedParametersOfEveryTypeReachTheDatabase) {
  EXPECT_EQ(Probe("writes"), "create=0\nset=0,0,0,0,0,0\nrefused=8024000D,8024000D,8024000D\ninsert=1\n")
      << AllRecords();
  EXPECT_EQ(Rows("SELECT i, s, b, d, n, big, typeof(big) FROM jt"), "7|seven|0102ff|2.5|null|-2147483648|integer\n");
}

TEST_F(Data2Java, BatchCountsComeBackInAValList) {
  EXPECT_EQ(Probe("batch"), "counts=1,1,2\n") << AllRecords();
  EXPECT_EQ(Rows("SELECT i FROM jb ORDER BY i"), "11\n12\n");
}

TEST_F(Data2Java, RollbackWithoutAutoCommitLeavesNoRow) {
  EXPECT_EQ(Probe("rollback"), "off=0,false\ninsert=1\nrollback=0\n") << AllRecords();
  EXPECT_EQ(Rows("SELECT count(*) FROM jr"), "0\n");
}

TEST_F(Data2Java, NullSqlAndClosedStatementsAnswerTheirCodes) {
  EXPECT_EQ(Probe("closed"),
            "nullSql=null,80240002\nclose=0\nafter=8024000D,0,0\npreparedAfter=8024000D\nconnClosed=true,null\n")
      << AllRecords();
  EXPECT_GE(Records(0x8016007B), 1u) << AllRecords();
  EXPECT_GE(Records(0x80160074), 1u) << AllRecords();
}

TEST_F(Data2Java, TheDriverObjectAndMissingProperties) {
  const std::string got = Probe("driver");
  EXPECT_EQ(got,
            "versions=4,0\nconnect=true\nnativeSQL=\ncatalog=text\nunknown=null\n"
            "noProps=null,null,null,null\nregister=0\n")
      << AllRecords();
}

TEST_F(Data2Java, ErrorChainsThroughTheErrorNatives) {
  EXPECT_EQ(Probe("errors"),
            "set=0,0\ncount=2\nseverity=2\nstate=HY00012345\nmessage=255\ncodeNum=42\ncode=\nfacility=DAE\n"
            "next=0,first,S1000\nclear=0,0\n"
            "metadata=null,0,null,null,0,null,8024000D,8024000D,0,8024000D\n")
      << AllRecords();
}

// The driver's byte buffers end with a zero byte after the column's bytes,
// and its longs are 32 bits (2^40 fails and reads 0).
TEST_F(Data2Java, ResultSetRowsColumnsAndMetadata) {
  EXPECT_EQ(Probe("rows"),
            "find=2,0\n"
            "row=1,one,1.5,010200,0,true,0\n"
            "row=2,two,2.5,ff00,5,false,-3\n"
            "past=false\npaging=0,0,0\n"
            "columns=6,i,s,d,b,n,big\nbad=null\n"
            "closed=false,null\n")
      << AllRecords();
}

TEST_F(Data2Java, ScrollInsensitiveResultMoves) {
  EXPECT_EQ(Probe("scroll"), "absolute=true,3,true\nprevious=true,2,false,2\nfirst=true,true\n") << AllRecords();
}

TEST_F(Data2Java, LongColumnReadInPiecesThenNull) {
  EXPECT_EQ(Probe("stream"), "next=true\ntype=2\nread=20000,3,true\nend=null,0,null\n") << AllRecords();
}

// A count past the type array, or negative, gives null without the call;
// a null or empty array lists every type.
TEST_F(Data2Java, DatabaseMetadataAndTheTypeArrays) {
  EXPECT_EQ(Probe("metadata"),
            "product=SQLite\nkeywords=true\ntransactions=true\ntables=jm;jm;jm;null;null\nconnection=true\n")
      << AllRecords();
}

// A date column as a record, a text or missing column as null (never a zero
// date); SQLite has no positioned changes, so updateRownative gives the
// driver's refusal (the row stays as it was, the error is on the result
// set) and the result set goes on to insert a row.
TEST_F(Data2Java, DatesAndAnUpdatableResult) {
  EXPECT_EQ(Probe("updates"), "next=true\ndates=2024-2-29,null,null\nupdate=0,0,true\ninsert=0,0,0,0\n")
      << AllRecords();
  EXPECT_EQ(Rows("SELECT k, v FROM ju ORDER BY k"), "1|v1\n2|it's; -- two\n");
  EXPECT_GE(Records(0x801B0002), 1u) << AllRecords();
}

}  // namespace
