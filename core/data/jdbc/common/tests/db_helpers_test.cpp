// The escape function lookups, qualified names and the calling thread's
// transaction id as text.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "gx/context_functions.h"
#include "gx/object.h"
#include "gx/ptr.h"
#include "fake_txn_mgr.h"
#include "gx/trans.h"
#include "jdbc/common/db_helpers.h"
#include "jdbc/common/escape_functions.h"

namespace {

using Lookup = HRESULT (*)(const char*, unsigned long*);
// Larger than any index in the tables, so finding it unchanged after a call means the name was not
// found.
constexpr unsigned long kPreset = static_cast<unsigned long>(-1);

TEST(EscapeFunctions, LookupsFindANameOnlyInItsOwnTable) {
  struct Case {
    const char* table;
    Lookup lookup;
    const char* name;
    unsigned long index;  // kPreset: not found
  };
  // The misses cover a name in the wrong case, one that belongs to another table, an empty one and
  // one that merely begins with a known name.
  const Case cases[] = {
      {"numeric", GetNumericNativeFuncIndex, "ABS", 0},
      {"numeric", GetNumericNativeFuncIndex, "TRUNCATE", 22},
      {"numeric", GetNumericNativeFuncIndex, "abs", kPreset},
      {"numeric", GetNumericNativeFuncIndex, "ASCII", kPreset},
      {"numeric", GetNumericNativeFuncIndex, "", kPreset},
      {"string", GetStringNativeFuncIndex, "ASCII", 0},
      {"string", GetStringNativeFuncIndex, "SUBSTRING", 16},
      {"string", GetStringNativeFuncIndex, "UCASE", 17},
      {"date and time", GetDateTimeNativeFuncIndex, "YEAR", 16},
      {"date and time", GetDateTimeNativeFuncIndex, "CURDATE", 0},
      {"date and time", GetDateTimeNativeFuncIndex, "ABS", kPreset},
      {"conversion", GetConversionNativeFuncIndex, "CONVERT", 0},
      {"conversion", GetConversionNativeFuncIndex, "CONVERTS", kPreset},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.table) + " " + c.name);
    unsigned long index = kPreset;
    // A miss also returns GX_OK. A caller has to preset the index and compare it afterwards, as
    // the result code does not tell.
    EXPECT_EQ(c.lookup(c.name, &index), GX_OK);
    EXPECT_EQ(index, c.index);
  }
  for (Lookup lookup : {GetNumericNativeFuncIndex, GetStringNativeFuncIndex, GetDateTimeNativeFuncIndex,
                        GetSystemNativeFuncIndex, GetConversionNativeFuncIndex}) {
    unsigned long index = kPreset;
    EXPECT_EQ(lookup(nullptr, &index), GXE_NOTAVAILABLE);
    // "ABS" is not in each of these tables, so a null index is refused whether or not the name
    // would be found.
    EXPECT_EQ(lookup("ABS", nullptr), GXE_POINTER);
    EXPECT_EQ(index, kPreset);
  }
  // Ties the counts to the tables' ends: TRUNCATE is found at 22 above, so the numeric count is
  // 23.
  EXPECT_STREQ(NumericFunctions[GX_NUMERIC_FUNCTION_COUNT - 1], "TRUNCATE");
  EXPECT_STREQ(SystemFunctions[GX_SYSTEM_FUNCTION_COUNT - 1], "USER");
}

TEST(EscapeFunctions, TheSystemLookupPrintsTheIndex) {
  struct Case {
    const char* name;
    unsigned long preset;
    // The printed number is the index as the lookup leaves it, so a miss prints the caller's
    // preset: "user" finds nothing and the line shows 7.
    unsigned long index;
    std::string line;
  };
  const Case cases[] = {
      {"USER", kPreset, 2, "the index is 2 \n"},
      {"DATABASE", kPreset, 0, "the index is 0 \n"},
      {"user", 7, 7, "the index is 7 \n"},
  };
  for (const Case& c : cases) {
    unsigned long index = c.preset;
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(GetSystemNativeFuncIndex(c.name, &index), GX_OK);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.line) << c.name;
    EXPECT_EQ(index, c.index);
  }
}

TEST(ParseSchemaName, SplitsAtTheFirstDot) {
  struct Case {
    const char* name;
    // Sizes include the terminator: 4 leaves room for "sco", 5 for "empl", and 1 for an empty
    // string. Cutting a name is not an error.
    unsigned long firstSize, secondSize;
    HRESULT result;
    std::string first, second;
  };
  const Case cases[] = {
      {"scott.emp", 32, 32, GX_OK, "scott", "emp"},
      {"emp", 32, 32, GX_OK, "emp", ""},
      {"a.b.c", 32, 32, GX_OK, "a", "b.c"},
      {".emp", 32, 32, GX_OK, "", "emp"},
      {"scott.", 32, 32, GX_OK, "scott", ""},
      {"scott.employees", 4, 5, GX_OK, "sco", "empl"},
      {"scott.emp", 1, 1, GX_OK, "", ""},
      {"", 32, 32, GXE_POINTER, "#", "#"},
      {"scott.emp", 0, 32, GXE_POINTER, "#", "#"},
      {"scott.emp", 32, 0, GXE_POINTER, "#", "#"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    char first[40], second[40];
    // Filled with a visible character so that each byte written shows. The last byte ends the
    // string, and the largest size used, 32, stays well below it.
    std::memset(first, '#', sizeof first);
    std::memset(second, '#', sizeof second);
    first[39] = second[39] = '\0';
    EXPECT_EQ(GXParseSchemaName(c.name, first, c.firstSize, second, c.secondSize), c.result);
    // After a refusal only the first character is compared; a '#' there means the buffer was not
    // begun.
    EXPECT_EQ(std::string(first, c.result == GX_OK ? std::strlen(first) : 1), c.first);
    EXPECT_EQ(std::string(second, c.result == GX_OK ? std::strlen(second) : 1), c.second);
    if (c.result == GX_OK) {
      // The first byte beyond the stated size: with size 4, "sco" and its terminator fill 0 to 3,
      // and byte 4 must be untouched.
      EXPECT_EQ(first[c.firstSize], '#') << "nothing past the first buffer";
      EXPECT_EQ(second[c.secondSize], '#') << "nothing past the second buffer";
    }
  }
  char a[4], b[4];
  EXPECT_EQ(GXParseSchemaName(nullptr, a, 4, b, 4), GXE_POINTER);
  EXPECT_EQ(GXParseSchemaName("a.b", nullptr, 4, b, 4), GXE_POINTER);
  EXPECT_EQ(GXParseSchemaName("a.b", a, 4, nullptr, 4), GXE_POINTER);
}

TEST(TraceSQLText, ATextWithAPercentIsNotShown) {
  EXPECT_STREQ(GXTraceSQLText("select * from emp"), "select * from emp");
  // One percent sign anywhere replaces the whole text; it is neither escaped nor cut out.
  EXPECT_STREQ(GXTraceSQLText("select * from emp where name like 'A%'"), "<UNPRINTABLE QUERY>");
  EXPECT_STREQ(GXTraceSQLText(nullptr), "");
}

TEST(CurrentTxnTid, WritesTheThreadsTransactionAsSignedDecimal) {
  struct Case {
    const char* name;
    bool registered;
    bool hasService;
    unsigned long tid;
    unsigned long size;
    std::string text;  // "#": untouched
  };
  // The id is shown as a signed 32-bit number, so 4294967295 reads as -1. Size 3 holds two digits
  // and the terminator, which turns 4711 into "47".
  const Case cases[] = {
      {"no transaction", true, true, 0, 32, "0"},
      {"a transaction", true, true, 4711, 32, "4711"},
      {"2^31 prints negative", true, true, 2147483648ul, 32, "-2147483648"},
      {"the largest id", true, true, 4294967295ul, 32, "-1"},
      {"cut to the buffer", true, true, 4711, 3, "47"},
      {"no transaction manager", false, true, 4711, 32, "#"},
      {"a manager without its service", true, false, 4711, 32, "#"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GXPtr<IGXContext> context = GXPtr<IGXContext>::Adopt(GXCreateContext());
    GXPtr<FakeTxnMgr> manager = GXPtr<FakeTxnMgr>::Adopt(new FakeTxnMgr);
    // The fake keeps ids by thread, so this has to run on the thread that asks for the id below.
    manager->SetThreadTid(c.tid);
    // GetTxnMgr then still returns GX_OK but hands out null, so the pointer has to be checked as
    // well as the result.
    manager->noService = !c.hasService;
    if (c.registered)
      context->SetObject(GX_TXNMGR_MODULE_NAME, 0, 0, 0, static_cast<IGXTxnMgrModule*>(manager.get()), 0, 0, 0);
    char buffer[40] = "#";
    // GX_OK in every case, even without a manager; only the untouched buffer shows that no id was
    // available.
    EXPECT_EQ(GXGetCurrentTxnTid(context.get(), buffer, c.size), GX_OK);
    EXPECT_EQ(std::string(buffer), c.text);
    // The context goes first because it holds a reference to the registered manager. After that
    // the test's own is the only one left, and any higher count is a reference not given back.
    context.reset();
    EXPECT_EQ(manager->References(), 1u) << "every reference taken was given back";
  }
  GXPtr<IGXContext> context = GXPtr<IGXContext>::Adopt(GXCreateContext());
  char buffer[4] = "#";
  EXPECT_EQ(GXGetCurrentTxnTid(nullptr, buffer, sizeof buffer), GXE_POINTER);
  EXPECT_EQ(GXGetCurrentTxnTid(context.get(), nullptr, 4), GXE_POINTER);
  EXPECT_EQ(GXGetCurrentTxnTid(context.get(), buffer, 0), GXE_POINTER);
  EXPECT_STREQ(buffer, "#");
}

}  // namespace
