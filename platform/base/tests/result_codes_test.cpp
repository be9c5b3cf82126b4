// The framework's result codes by name: code and comments say the name, so
// each name's number is pinned here, where a change to one shows at once
// (callers, peers and logs know the numbers).
#include <gtest/gtest.h>

#include "gx/results.h"

namespace {

TEST(ResultCodes, EachNameHoldsItsNumber) {
  const struct {
    const char* name;
    HRESULT value;
    HRESULT expected;
  } codes[] = {
      {"GX_OK", GX_OK, 0},
      {"GXE_POINTER", GXE_POINTER, GXE_POINTER},
      {"GXE_NOINTERFACE", GXE_NOINTERFACE, GXE_NOINTERFACE},
      {"GXE_NONZERO_ARG", GXE_NONZERO_ARG, 0x80240004},
      {"GXE_OUTOFMEMORY", GXE_OUTOFMEMORY, GXE_OUTOFMEMORY},
      {"GXE_NOTAVAILABLE", GXE_NOTAVAILABLE, GXE_NOTAVAILABLE},
      {"GXE_CF_FAIL", GXE_CF_FAIL, 0x80240011},
      {"GXE_WRONGTYPE", GXE_WRONGTYPE, GXE_WRONGTYPE},
      {"GXE_CLOSED", GXE_CLOSED, GXE_CLOSED},
      {"GXE_CF_POINTER", GXE_CF_POINTER, GXE_CF_POINTER},
      {"GXE_CF_NOINTERFACE", GXE_CF_NOINTERFACE, GXE_CF_NOINTERFACE},
      {"GXE_CF_AGGREGATION", GXE_CF_AGGREGATION, GXE_CF_AGGREGATION},
      {"GXE_FILE", GXE_FILE, GXE_FILE},
      {"GXE_QUEUE_CLOSED", GXE_QUEUE_CLOSED, GXE_QUEUE_CLOSED},
  };
  for (const auto& c : codes) {
    EXPECT_EQ(c.value, c.expected) << c.name;
    EXPECT_EQ(GXFailed(c.value), c.value != GX_OK) << c.name;
  }
  // The framework's own set is facility 0x24, as GXMakeResult builds it.
  EXPECT_EQ(GXMakeResult(GX_FAC_FRAMEWORK, 0x000D), GXE_NOTAVAILABLE);
  EXPECT_EQ(GXFacilityOf(GXE_CF_FAIL), GX_FAC_FRAMEWORK);
  EXPECT_EQ(GXCodeOf(GXE_POINTER), 2u);
}

}  // namespace
