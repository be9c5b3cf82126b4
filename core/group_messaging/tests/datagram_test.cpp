// The datagram's sum, header and proof, beside the independent peer's.
#include "gms_datagram.h"
#include "gms_test_support.h"
#include "gx/bigendian.h"
#include "install_key.h"

using namespace gmstest;
using namespace gx::gms;

namespace {

TEST(DatagramTest, SumsAsThePeerDoes) {
  // The last payload adds up to 984 x 255 = 250920, more than the 16-bit field can hold.
  struct Case {
    uint32_t mask, type;
    std::vector<uint8_t> payload;
  } cases[] = {
      {4, 0x05010001, {}},  // 4 + 5 + 1 + 1
      {0xFFFFFFFF, 0x07010001, {0xFF, 0xFF, 0x80}},
      {0, 0, std::vector<uint8_t>(984, 0xFF)},  // wraps past 65535
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes(GX_GMS_HEADER_BYTES + c.payload.size());
    std::copy(c.payload.begin(), c.payload.end(), bytes.begin() + GX_GMS_HEADER_BYTES);
    // The payload has to be in place first, because the sum written at offset 10 covers it.
    WriteHeader(bytes.data(), c.mask, c.type, 0xBEEF, c.payload.size());
    const std::string peer = Peer("sum " + std::to_string(c.mask) + " " + std::to_string(c.type) + " " + Hex(c.payload));
    EXPECT_EQ(std::to_string(gx::be::get16(bytes.data() + 10)), peer);
    EXPECT_EQ(gx::be::get16(bytes.data() + 8), 0xBEEF);  // the port stands outside the sum
  }
  std::vector<uint8_t> header(GX_GMS_HEADER_BYTES);
  WriteHeader(header.data(), 4, 0x05010001, 7, 0);
  // 4 from the mask and 5 + 1 + 0 + 1 from the type give 11; port 7 would make it 18 if it
  // counted.
  EXPECT_EQ(gx::be::get16(header.data() + 10), 11);
}

TEST(DatagramTest, OpensOnlyWhatTheKeyProves) {
  // The digester called none never gets a key and serves the case without one.
  Digester key, otherKey, none;
  key.UseKey(std::vector<uint8_t>(32, 0x5A));
  otherKey.UseKey(std::vector<uint8_t>(32, 0x5B));
  std::vector<uint8_t> bytes(GX_GMS_HEADER_BYTES + 3 + GX_GMS_TRAILER_BYTES);
  bytes[16] = 1, bytes[17] = 2, bytes[18] = 3;
  WriteHeader(bytes.data(), 4, 0x05010002, 9000, 3);
  // Written after the header, since the digest covers the header too: below, a changed port alone
  // makes the datagram unproven.
  WriteTrailer(key, bytes.data(), GX_GMS_HEADER_BYTES + 3, 123456789);
  Opened o = OpenDatagram(key, bytes.data(), bytes.size());
  ASSERT_EQ(o.verdict, Verdict::kGood);
  EXPECT_EQ(o.classMask, 4u);
  EXPECT_EQ(o.type, 0x05010002u);
  EXPECT_EQ(o.senderPort, 9000);
  EXPECT_EQ(o.sendMs, 123456789u);
  EXPECT_EQ(std::vector<uint8_t>(o.payload, o.payload + o.payloadSize), (std::vector<uint8_t>{1, 2, 3}));

  // Each case makes one change, and the expected verdict shows which check notices it. A changed
  // payload is reported as a bad sum, so the sum is judged before the digest. The port lies
  // outside the sum and only the digest catches it. The payload fills bytes 16 to 18, so the send
  // time starts at 19 and byte 26 is its last.
  struct Case {
    const char* what;
    size_t at;  // the byte flipped (bytes.size(): none), or the length cut to
    bool cut;
    const Digester* key;
    Verdict verdict;
  } cases[] = {
      {"another key", bytes.size(), false, &otherKey, Verdict::kUnproven},
      {"the payload changed", 17, false, &key, Verdict::kBadSum},
      {"the port changed", 8, false, &key, Verdict::kUnproven},
      {"the time changed", 19 + 7, false, &key, Verdict::kUnproven},
      {"the digest changed", bytes.size() - 1, false, &key, Verdict::kUnproven},
      {"no trailer", GX_GMS_HEADER_BYTES + 3, true, &key, Verdict::kShort},
      {"shorter than header and trailer", 39, true, &key, Verdict::kShort},
      {"no key at all", bytes.size(), false, nullptr, Verdict::kUnproven},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> copy = bytes;
    size_t size = copy.size();
    // Only the length handed over shrinks; the bytes behind it stay intact, so the verdict comes
    // from the size alone.
    if (c.cut) size = c.at;
    else if (c.at < copy.size()) copy[c.at] ^= 0x10;
    EXPECT_EQ(OpenDatagram(c.key ? *c.key : none, copy.data(), size).verdict, c.verdict);
  }
}

TEST(DatagramTest, PreparedDigestIsTheKeyedDigest) {
  const std::string text = "header, payload and send time";
  // The sizes lie below, at and just above 64 bytes, and well beyond.
  for (size_t keySize : {16u, 32u, 64u, 65u, 200u}) {
    SCOPED_TRACE(keySize);
    std::vector<uint8_t> key(keySize);
    // As 13 is odd, no value comes twice within 200 bytes, so a key cut short or read out of order
    // would show.
    for (size_t i = 0; i < keySize; ++i) key[i] = static_cast<uint8_t>(i * 13 + 1);
    Digester d;
    ASSERT_TRUE(d.UseKey(key));
    uint8_t expected[gx::conn::kKeyedDigestBytes], got[32];
    gx::conn::KeyedDigest(key, text, expected);
    d.Digest(reinterpret_cast<const uint8_t*>(text.data()), text.size(), got, sizeof got);
    EXPECT_EQ(0, std::memcmp(expected, got, sizeof got));
  }
  Digester empty;
  EXPECT_FALSE(empty.UseKey({}));
  // A digester whose key was refused must match nothing, or a missing key would let datagrams
  // through.
  EXPECT_FALSE(empty.Matches(reinterpret_cast<const uint8_t*>(text.data()), text.size(),
                             reinterpret_cast<const uint8_t*>(text.data()), 16));
}

}  // namespace
