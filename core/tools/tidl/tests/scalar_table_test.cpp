// The scalar table: all plain spellings and their columns, the search by
// spelling, the kind sets, and five rows read in every language column.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/scalar_table.h"

namespace {

using namespace tidl;

const char* const kPlain[TD_scalarRows] = {
    "char", "short", "BOOL", "int", "void", "LPVOID", "WORD", "DWORD", "WORD32", "LongLong",
    "ULongLong", "long", "LPSTR", "unsigned char", "unsigned short", "unsigned int", "unsigned long",
    "HRESULT", "BYTE", "LPBYTE", "float", "double", "octet", "const char", "const short", "const int",
    "const WORD", "const DWORD", "const long", "LPCSTR", "const unsigned char", "const unsigned short",
    "const unsigned int", "const unsigned long", "const HRESULT", "const BYTE", "const float",
    "const double", "const octet",
};

TEST(ScalarTable, SpellingsAndSearch) {
  gxinit();
  for (int r = 0; r < TD_scalarRows; ++r) {
    std::string t = kPlain[r];
    EXPECT_EQ(ScalarTypes[r][0].str(), t);
    EXPECT_EQ(ScalarTypes[r][1].str(), t + "*");
    EXPECT_EQ(ScalarTypes[r][2].str(), t + "**");
    EXPECT_EQ(ScalarTypes[r][3].str(), t + "[]");
    EXPECT_EQ(ScalarTypes[r][4].str(), t + "[][]");
    EXPECT_EQ(FindScalar(t), r < TD_numScalars ? r : -1) << t;
  }
  EXPECT_EQ(ScalarTypes[12][4].str(), "LPSTR[][]");
  EXPECT_EQ(FindScalar("const double"), 37);
  EXPECT_EQ(FindScalar("const octet"), -1);
  EXPECT_EQ(FindScalar("unsigned  char"), -1);
}

TEST(ScalarTable, KindSets) {
  struct Set {
    bool (*test)(ScalarIndex);
    std::vector<int> members;
  };
  const Set sets[] = {
      {ScalarIsChar, {0, 13, 23, 30}},
      {ScalarIsAlwaysString, {12, 29}},
      {ScalarIsStringWhenIndirect, {0, 23}},
      {ScalarIsUnsigned, {6, 7, 10, 13, 14, 15, 16, 30, 31, 32, 33}},
      {ScalarIsJavaShort, {1, 6, 14, 24, 26, 31}},
      {ScalarIsByte, {18, 22, 35, 38}},
      {ScalarIsPointerTypedef, {5, 12, 19, 29}},
  };
  for (const Set& set : sets) {
    std::vector<int> found;
    for (int r = -1; r <= TD_scalarRows; ++r)
      if (set.test(static_cast<ScalarIndex>(r))) found.push_back(r);
    EXPECT_EQ(found, set.members);
  }
}

// "!" marks a column in which the type has no name.
std::string Show(const std::optional<std::string>& name) { return name ? *name : "!"; }

TEST(ScalarTable, EveryLanguageColumnOfFiveRows) {
  struct Row {
    ScalarIndex index;
    std::vector<std::string> java;      // d = 0, 1, 2
    std::vector<std::string> orbix;     // L = 0, 1, 2 (use level 1, dims "[]")
    std::vector<std::string> holder;    // L = 0, 1, 2 (use level 1)
    std::vector<std::string> corba;     // L = 0, 1, 2
    std::vector<std::string> corbaCpp;  // L = 0, 1, 2
    std::vector<std::string> nativeC;   // k = 0 .. 4 (use level 1)
    std::string qcp, javaNull, corbaNull;
  };
  const std::string seq = "com.tavoware.orb.orbix.sequence_octet";
  const std::string holderPkg = "IE.Iona.Orbix2.CORBA.";
  const Row rows[] = {
      {Scalar_char,
       {"char", "java.lang.String", "java.lang.String[]"},
       {"java.lang.String", "java.lang.String", "java.lang.String"},
       {holderPkg + "StringHolder", holderPkg + "StringHolder", holderPkg + "StringHolder"},
       {"char", "string", "string"},
       {"char", "string", "string"},
       {"struct Hjava_lang_String*", "struct Hjava_lang_String*", "struct Hjava_lang_String*",
        "struct Hjava_lang_String*", "struct Hjava_lang_String*"},
       "Char", "0", "0"},
      {Scalar_BOOL,
       {"boolean", "boolean[]", "boolean[][]"},
       {"boolean", "boolean[]", "boolean[]"},
       {"!", holderPkg + "BooleanHolder", holderPkg + "BooleanHolder"},
       {"boolean", "boolean", "boolean"},
       {"CORBA::Boolean", "CORBA::Boolean", "CORBA::Boolean"},
       {"long", "long*", "long**", "long[]", "long[][]"},
       "Boolean", "false", "FALSE"},
      {Scalar_LPVOID,
       {"int", "int", "int"},
       {"int*", "int**", "int[]"},
       {holderPkg + "IntHolder", holderPkg + "IntHolder", holderPkg + "IntHolder"},
       {"long", "long", "long"},
       {"CORBA::Long", "CORBA::Long", "CORBA::Long"},
       {"long", "long", "long", "long", "long"},
       "!", "0", "null"},
      {Scalar_unsigned_char,
       {"byte", "byte[]", "byte[][]"},
       {"byte", seq, seq},
       {"!", seq, holderPkg + "IntHolder"},
       {"octet", "sequence_octet", "sequence_octet"},
       {"octet", "sequence_octet", "sequence_octet"},
       {"char", "HArrayOfByte*", "HArrayOfByte*", "HArrayOfByte*", "HArrayOfByte*"},
       "Char", "0", "0"},
      {Scalar_WORD32,
       {"!", "!", "!"},
       {"!", "!", "!"},
       {"!", "!", "!"},
       {"!", "!", "!"},
       {"!", "!", "!"},
       {"!", "!", "!", "!", "!"},
       "!", "null", "null"},
  };
  const ScalarUse use{1, "[]"};
  for (const Row& row : rows) {
    for (int n = 0; n < 3; ++n) {
      EXPECT_EQ(Show(ScalarJavaName(row.index, n)), row.java[n]) << row.index << " java " << n;
      EXPECT_EQ(Show(ScalarOrbixJavaName(row.index, n, use)), row.orbix[n]) << row.index << " orbix " << n;
      EXPECT_EQ(Show(ScalarJavaHolder(row.index, n, use)), row.holder[n]) << row.index << " holder " << n;
      EXPECT_EQ(Show(ScalarCorbaName(row.index, n)), row.corba[n]) << row.index << " corba " << n;
      EXPECT_EQ(Show(ScalarCorbaCppName(row.index, n)), row.corbaCpp[n]) << row.index << " corba c++ " << n;
    }
    for (int k = 0; k < 5; ++k)
      EXPECT_EQ(Show(ScalarNativeCName(row.index, k, use)), row.nativeC[k]) << row.index << " native " << k;
    EXPECT_EQ(Show(ScalarQCPStreamName(row.index)), row.qcp) << row.index;
    EXPECT_STREQ(ScalarJavaNull(row.index), row.javaNull.c_str());
    EXPECT_STREQ(ScalarCorbaNull(row.index), row.corbaNull.c_str());
  }
}

TEST(ScalarTable, NamesThatDependOnTheUseAndOtherRows) {
  struct Case {
    std::optional<std::string> got;
    const char* expected;
  };
  const ScalarUse direct{0, ""};
  const ScalarUse twice{2, "[][]"};
  const Case cases[] = {
      {ScalarOrbixJavaName(Scalar_char, 1, direct), "char"},  // the use's own level decides
      {ScalarJavaHolder(Scalar_const_char, 1, direct), "!"},
      {ScalarNativeCName(Scalar_char, 0, direct), "unicode"},
      {ScalarNativeCName(Scalar_const_char, 0, twice), "HArrayOfString*"},
      {ScalarNativeCName(Scalar_char, 0, ScalarUse{3, ""}), "!"},
      {ScalarOrbixJavaName(Scalar_LPSTR, 2, twice), "java.lang.String[][]"},
      {ScalarNativeCName(Scalar_LPSTR, 1, direct), "HArrayOfString*"},
      {ScalarNativeCName(Scalar_LPCSTR, 2, direct), "!"},
      {ScalarJavaName(Scalar_WORD, 2), "short[][]"},
      {ScalarJavaName(Scalar_ULongLong, 1), "long[]"},
      {ScalarJavaName(Scalar_LPBYTE, 2), "byte[]"},
      {ScalarJavaName(Scalar_void, 1), "int"},
      {ScalarJavaName(Scalar_WORD32, 0), "!"},
      {ScalarOrbixJavaName(Scalar_short, 1, direct), "short*"},
      {ScalarOrbixJavaName(Scalar_void, 2, direct), "int**"},
      {ScalarCorbaName(Scalar_LongLong, 0), "!"},
      {ScalarCorbaCppName(Scalar_ULongLong, 0), "!"},
      {ScalarCorbaName(Scalar_void, 0), "void"},
      {ScalarCorbaName(Scalar_const_WORD, 0), "unsigned short"},
      {ScalarCorbaCppName(Scalar_HRESULT, 1), "CORBA::ULong"},
      {ScalarCorbaCppName(Scalar_LPSTR, 0), "char *"},
      {ScalarJavaHolder(Scalar_short, 0, direct), "!"},
      {ScalarJavaHolder(Scalar_double, 0, direct), "IE.Iona.Orbix2.CORBA.DoubleHolder"},
      {ScalarNativeCName(Scalar_float, 3, direct), "float[]"},
      {ScalarNativeCName(Scalar_void, 1, direct), "long"},
      {ScalarQCPStreamName(Scalar_octet), "Byte"},
      {ScalarQCPStreamName(Scalar_ULongLong), "Long"},
      {ScalarQCPStreamName(Scalar_void), "!"},
      {ScalarJavaName(Scalar_int, 3), "!"},  // outside the columns
      {ScalarJavaName(static_cast<ScalarIndex>(39), 0), "!"},
  };
  for (const Case& c : cases) EXPECT_EQ(Show(c.got), c.expected);
  EXPECT_STREQ(ScalarCorbaNull(Scalar_void), "");
  EXPECT_STREQ(ScalarCorbaNull(Scalar_LPBYTE), "0");
  EXPECT_STREQ(ScalarJavaNull(Scalar_LPBYTE), "null");
  EXPECT_STREQ(ScalarCorbaNull(Scalar_ULongLong), "null");
}

}  // namespace

