// Every framework code has one meaning: the codes of the base library's own
// failures never coincide with the codes of the two factory sets.
#include <gtest/gtest.h>

#include <set>

#include "gx/gds.h"
#include "gx/results.h"
#include "gx/stream.h"
#include "gx/value.h"

namespace {

TEST(ResultCodes, EachMeaningHasItsOwnCode) {
  const HRESULT meanings[] = {
      GXE_POINTER,   GXE_NOINTERFACE,    GXE_NONZERO_ARG, GXE_OUTOFMEMORY,    GXE_NOTAVAILABLE,
      GXE_CF_FAIL,   GXE_CF_POINTER,     GXE_CF_NOINTERFACE, GXE_CF_AGGREGATION, GXE_WRONGTYPE,
      GXE_CLOSED,    GXE_FILE,           GXE_VAL_INVALID,  0x8024000Eu /* interface not answered, later modules */,
  };
  std::set<HRESULT> seen;
  for (HRESULT code : meanings) EXPECT_TRUE(seen.insert(code).second) << std::hex << code;
  // The typed names share the meaning, and so the code.
  EXPECT_EQ(GXE_VAL_WRONGTYPE, GXE_WRONGTYPE);
  EXPECT_EQ(GXE_GDS_WRONGTYPE, GXE_WRONGTYPE);
  EXPECT_EQ(GXE_STREAM_CLOSED, GXE_CLOSED);
  EXPECT_EQ(GXE_GDS_FILE, GXE_FILE);
}

}  // namespace
