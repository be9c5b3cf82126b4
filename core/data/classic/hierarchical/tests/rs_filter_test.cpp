// The result-set filter forwards; cursors over one buffer keep rows of their own.
#include "hier_test_support.h"
#include "rs_filter.h"

namespace hiertest {
namespace {

// Gives "-" both when the call fails and when it succeeds without a value, so a missing name shows
// up as a plain mismatch.
std::string NameAt(IGXResultSet* rs) {
  GXPtr<IGXBuffer> value;
  if (rs->GetValueBuff("name", value.put()) != GX_OK || !value) return "-";
  return reinterpret_cast<const char*>(value->GetAddress());
}

// Each cursor stands on the first row when made: two fetches bring `a` to the third row while `b`
// still reads the first. Moving `b` afterwards must leave `a` where it was.
TEST_F(HierTest, TwoCursorsOverOneBufferReadTheirOwnRows) {
  GXPtr<IGXResultSet> rows;
  ASSERT_EQ(conn->ExecuteQuery(0, Table("customers", nullptr, "id").get(), nullptr, nullptr, rows.put()), GX_OK);
  auto buffer = GXPtr<GXRSBuffer>::Adopt(new GXRSBuffer(rows.get(), 0));
  auto a = GXPtr<GXRSBufferCur>::Adopt(new GXRSBufferCur(buffer.get()));
  auto b = GXPtr<GXRSBufferCur>::Adopt(new GXRSBufferCur(buffer.get()));
  EXPECT_EQ(a->FetchNext(), GX_OK);
  EXPECT_EQ(a->FetchNext(), GX_OK);
  EXPECT_EQ(NameAt(a.get()), "O'Brien");
  EXPECT_EQ(NameAt(b.get()), "Ann");
  EXPECT_EQ(b->FetchNext(), GX_OK);
  EXPECT_EQ(NameAt(b.get()), "Bob");
  EXPECT_EQ(NameAt(a.get()), "O'Brien");
  unsigned long row = 0;
  EXPECT_EQ(a->GetRowNumber(&row), GX_OK);
  EXPECT_EQ(row, 3u);
  // From row 3 two fetches reach row 5; the one after them fails and must leave the row number at
  // 5.
  for (int i = 0; i < 2; ++i) EXPECT_EQ(a->FetchNext(), GX_OK);
  EXPECT_EQ(a->FetchNext(), GX_DA_NOMOREROWS);  // five customers
  EXPECT_EQ(a->GetRowNumber(&row), GX_OK);
  EXPECT_EQ(row, 5u);
  int32_t id = 0;
  EXPECT_EQ(b->GetValueByOrd(1, reinterpret_cast<char*>(&id), sizeof id), GX_OK);
  EXPECT_EQ(id, 2);
}

// The filter's own answers are reached through a derived buffer made with no inner result set.
TEST(RSFilter, WithoutAnInnerResultSetOrOutPointer) {
  auto filter = GXPtr<GXRSFilter>::Adopt(new GXRSBuffer(nullptr, 0));
  // Starting at 9 proves that RowCount writes 0 even when it fails.
  unsigned long n = 9;
  EXPECT_EQ(filter->RowCount(&n), GXE_NOTAVAILABLE);
  EXPECT_EQ(n, 0u);
  EXPECT_EQ(filter->RowCount(nullptr), GXE_POINTER);
  EXPECT_EQ(filter->FetchNext(), GXE_NOTAVAILABLE);
  GXPtr<IGXResultSet> self;
  EXPECT_EQ(filter->QueryInterface(IID_IGXResultSet, self.put_void()), GX_OK);
  EXPECT_EQ(filter->QueryInterface(IID_IGXTemplateData, self.put_void()), GXE_NOINTERFACE);
}

}  // namespace
}  // namespace hiertest
