// The framing of administration messages: request headers, the status
// prefix of replies read back whole or refused when cut, command names, and
// the engine host's calls without a host.
#include "gx/admin_wire.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gx/results.h"

namespace {

// Checks the byte layout of administration messages by writing them into plain buffers and reading
// them back. The writers take a pointer to a cursor and move it past what they wrote, so the
// distance moved gives the prefix length that the checking functions are then tested against.
// Command names and the reinit handler need no message and are tested on their own.
TEST(AdminWireTest, RequestHeadersAndTheirCheck) {
  const unsigned char record[8] = {0, 0, 0, 1, 0, 0, 0, 0};
  std::vector<unsigned char> message(30, 0xEE);
  unsigned char* cursor = message.data();
  ASSERT_EQ(GXSetInPrefix(&cursor, record, 1), GX_OK);
  EXPECT_EQ(cursor - message.data(), 24);
  EXPECT_EQ(std::vector<unsigned char>(message.begin(), message.begin() + 24),
            (std::vector<unsigned char>{0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(message[24], 0xEE) << "nothing past the header";
  struct Case {
    const char* what;
    std::vector<unsigned char> bytes;
    HRESULT result;
  } cases[] = {
      {"as written", std::vector<unsigned char>(message.begin(), message.end()), GX_OK},
      {"header alone", std::vector<unsigned char>(message.begin(), message.begin() + 24), GX_OK},
      {"23 bytes", std::vector<unsigned char>(message.begin(), message.begin() + 23), GXE_ADMIN_AUTH},
      {"first word 2", {0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, GXE_ADMIN_AUTH},
      {"first word little-endian", {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       GXE_ADMIN_AUTH},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(GXCheckAuth(0x04010046, c.bytes.data(), static_cast<unsigned long>(c.bytes.size())), c.result);
  }
  // The length is sufficient here, so the refusal is due to the null pointer.
  EXPECT_EQ(GXCheckAuth(0x04010046, nullptr, 24), GXE_ADMIN_AUTH);
}

TEST(AdminWireTest, StatusPrefixesReadBackAsWritten) {
  // Longer than a prefix can carry: of the 300 characters 255 are read back, which just fit into
  // text[256] with the terminator.
  const std::string longText(300, 'x');
  struct Case {
    uint16_t status;
    const char* text;
    std::string readBack;
  } cases[] = {
      {0, nullptr, ""},
      {1, "the module failed", "the module failed"},
      {1, longText.c_str(), std::string(255, 'x')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.readBack);
    std::vector<unsigned char> reply(400, 0);
    unsigned char* cursor = reply.data();
    unsigned long written = GXSetOutPrefix(&cursor, c.status, c.text);
    // The size function must agree with the writer for each text, null and overlong ones included,
    // because it predicts the room the prefix takes.
    EXPECT_EQ(written, GXOutPrefixSize(c.text));
    EXPECT_EQ(cursor - reply.data(), static_cast<long>(written));
    uint8_t status = 9;
    char text[256];
    EXPECT_EQ(GXCheckOutPrefix(reply.data(), written, &status, text, sizeof text), written);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(text, c.readBack);
    EXPECT_EQ(GXCheckOutPrefix(reply.data(), written - 1, &status, text, sizeof text), 0u)
        << "a reply cut inside its prefix is no reply";
    // Four bytes hold three characters and the terminator, so "the module failed" is cut to "the".
    char small[4];
    GXCheckOutPrefix(reply.data(), written, &status, small, sizeof small);
    EXPECT_EQ(std::string(small), c.readBack.substr(0, 3)) << "the caller's buffer bounds the text";
  }
}

TEST(AdminWireTest, CommandNamesAndHostCallsWithoutAHost) {
  EXPECT_STREQ(GXMapAdminCmdToStr(70), "STOP");
  EXPECT_STREQ(GXMapAdminCmdToStr(140), "STATS");
  EXPECT_STREQ(GXMapAdminCmdToStr(999), "UNKNOWN");
  // Tested before a handler is set: without one the call is refused.
  EXPECT_EQ(GXReinitModule("IID_IGXRequestMgr"), GXE_NOTAVAILABLE);
  // The handler's answer is passed through unchanged, as the 7 shows. A null name is refused with
  // a handler in place, so the handler, which builds a std::string from it, does not get null.
  GXSetReinitModuleHandler([](const char* name) -> HRESULT { return std::string(name) == "known" ? GX_OK : 7; });
  EXPECT_EQ(GXReinitModule("known"), GX_OK);
  EXPECT_EQ(GXReinitModule("other"), 7u);
  EXPECT_EQ(GXReinitModule(nullptr), GXE_POINTER);
  // The handler is global state and would otherwise stay set for tests that run later in the
  // process.
  GXSetReinitModuleHandler(nullptr);
  EXPECT_EQ(GXSendTESShutMsg(), GXE_NOTAVAILABLE);
}

}  // namespace
