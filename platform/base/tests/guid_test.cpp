// GUID text and network byte order.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "gx/value.h"

namespace {

// Checks the conversions of a GUID to and from its braced text and its 16-byte network form. The
// text tests parse, print and compare, so reader and writer are held to the same format, and
// refused input must leave the output as it was. The wire test compares against literal bytes
// before converting back, since a round trip alone would also pass if both directions used the
// same wrong order.
const GUID kAdminClass = GX_GUID(0x13159090, 0xAB90, 0x11CF, 0x97, 0x14, 0x00, 0x20, 0xAF, 0xED, 0x9A, 0x65);

// Returns a std::string copy, so the result outlives the local buffer.
std::string Text(const GUID& g) {
  char buffer[GX_GUID_STRING_SIZE];
  EXPECT_EQ(GXGUIDToString(&g, buffer), GX_OK);
  return buffer;
}

TEST(GuidText, ReadsEitherCaseAndWritesUpperCase) {
  GUID g{};
  ASSERT_EQ(GXStringToGUID("{13159090-AB90-11cf-9714-0020AFED9A65}", &g), GX_OK);
  EXPECT_EQ(g, kAdminClass);
  EXPECT_EQ(Text(g), "{13159090-AB90-11CF-9714-0020AFED9A65}");

  // The last sample has groups with leading zeros, which must be padded: it prints as
  // {0A0B0C0D-0102-F0E0-0123-456789ABCDEF}.
  const GUID samples[] = {IID_INULL, kAdminClass,
                          GX_GUID(0xFFFFFFFF, 0xFFFF, 0xFFFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF),
                          GX_GUID(0x0A0B0C0D, 0x0102, 0xF0E0, 0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF)};
  for (const GUID& s : samples) {
    GUID back{};
    std::string text = Text(s);
    // 32 hex digits, 4 dashes and 2 braces make 38 characters.
    ASSERT_EQ(text.size(), 38u);
    ASSERT_EQ(GXStringToGUID(text.c_str(), &back), GX_OK) << text;
    EXPECT_EQ(back, s) << text;
  }
}

TEST(GuidText, RefusesMalformedText) {
  const char* bad[] = {
      "",
      "13159090-AB90-11CF-9714-0020AFED9A65",      // no braces
      "{13159090-AB90-11CF-9714-0020AFED9A65",     // no closing brace
      "(13159090-AB90-11CF-9714-0020AFED9A65)",    // wrong brackets
      "{13159090-AB90-11CF-9714-0020AFED9A6}",     // one digit short
      "{13159090-AB90-11CF-9714-0020AFED9A655}",   // one digit more
      "{13159090-AB90-11CF-9714-0020AFED9A65} ",   // trailing junk
      "{13159090-AB90-11CF-9714-0020AFED9A65}}",
      "{13159090AB90-11CF-9714-0020AFED9A65-}",    // dash moved
      "{13159090-AB90-11CF+9714-0020AFED9A65}",    // wrong separator
      "{1315909G-AB90-11CF-9714-0020AFED9A65}",    // non-hex digit
      "{13159090-AB90-11CF-9714-0020AFED9A6 }",
      "{ 3159090-AB90-11CF-9714-0020AFED9A65}",
      "{0x159090-AB90-11CF-9714-0020AFED9A65}",
      "{13159090-AB90-11CF-9714-0020AFED9A\xB6" "5}",  // a byte above 0x7F
  };
  for (const char* text : bad) {
    // Starts from a nonzero value, so a parser that clears its output on failure is caught.
    GUID g = kAdminClass;
    EXPECT_EQ(GXStringToGUID(text, &g), GXE_VAL_INVALID) << '"' << text << '"';
    EXPECT_EQ(g, kAdminClass);
  }
  GUID g{};
  EXPECT_EQ(GXStringToGUID(nullptr, &g), GXE_POINTER);
  EXPECT_EQ(GXStringToGUID("{13159090-AB90-11CF-9714-0020AFED9A65}", nullptr), GXE_POINTER);
}

// A class id inside a message has no terminator: the next field follows it.
TEST(GuidText, ReadsExactlyTheGivenLength) {
  const char message[] = "{13159090-AB90-11CF-9714-0020AFED9A65}\x01\x02more";
  GUID g{};
  ASSERT_EQ(GXStringToGUID(message, 38, &g), GX_OK);
  EXPECT_EQ(g, kAdminClass);
  // Length 39 takes in the \x01 after the closing brace, and 37 cuts the brace off; both are
  // refused, because the length must match the text exactly.
  EXPECT_EQ(GXStringToGUID(message, 39, &g), GXE_VAL_INVALID);
  EXPECT_EQ(GXStringToGUID(message, 37, &g), GXE_VAL_INVALID);
}

TEST(GuidText, WritingChecksTheBufferSize) {
  char buffer[GX_GUID_STRING_SIZE] = "unchanged";
  // One byte short must fail without writing a truncated text.
  EXPECT_EQ(GXGUIDToString(&kAdminClass, buffer, GX_GUID_STRING_SIZE - 1), GXE_VAL_TOOSMALL);
  EXPECT_STREQ(buffer, "unchanged");
  EXPECT_EQ(GXGUIDToString(&kAdminClass, buffer, sizeof buffer), GX_OK);
  EXPECT_STREQ(buffer, "{13159090-AB90-11CF-9714-0020AFED9A65}");
  EXPECT_EQ(GXGUIDToString(nullptr, buffer), GXE_POINTER);
  EXPECT_EQ(GXGUIDToString(&kAdminClass, nullptr), GXE_POINTER);
}

TEST(GuidWire, FirstThreeGroupsTravelBigEndian) {
  // The extra byte leaves room to start the GUID at offset 1.
  uint8_t wire[GX_GUID_WIRE_SIZE + 1] = {};
  ASSERT_EQ(GXhtonGUID(&kAdminClass, wire + 1), GX_OK);  // no alignment needed
  // 0x13159090 becomes 13 15 90 90, whereas little-endian memory holds 90 90 15 13. The last eight
  // bytes keep their order.
  const uint8_t expected[GX_GUID_WIRE_SIZE] = {0x13, 0x15, 0x90, 0x90, 0xAB, 0x90, 0x11, 0xCF,
                                               0x97, 0x14, 0x00, 0x20, 0xAF, 0xED, 0x9A, 0x65};
  EXPECT_EQ(std::memcmp(wire + 1, expected, sizeof expected), 0);
  GUID back{};
  ASSERT_EQ(GXntohGUID(wire + 1, &back), GX_OK);
  EXPECT_EQ(back, kAdminClass);
  EXPECT_EQ(GXhtonGUID(nullptr, wire), GXE_POINTER);
  EXPECT_EQ(GXntohGUID(wire, nullptr), GXE_POINTER);
}

}  // namespace
