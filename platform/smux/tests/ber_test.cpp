// BER of the SNMP types: round trips with edge values, the forms other
// encoders write, and the bounds that refuse hostile input.
#include <gtest/gtest.h>

#include <climits>

#include "ber.h"
#include "smux_pdu.h"

namespace gxsmux {
namespace {

using Bytes = std::vector<uint8_t>;

// Sets only the type and the number. The text and the object id stay empty, and the round-trip
// test relies on that when it compares them too.
mgmt_value Number(uint8_t type, int64_t n) {
  mgmt_value v;
  v.type = type;
  v.number = n;
  return v;
}
mgmt_value Text(std::string t) {
  mgmt_value v;
  v.type = MGMT_OCTETS;
  v.text = std::move(t);
  return v;
}
mgmt_value ObjectIdValue(Oid oid) {
  mgmt_value v;
  v.type = MGMT_OID;
  v.oid = std::move(oid);
  return v;
}
// Gives n sub-identifiers for n of 2 or more, and {1, 3} for any smaller n. Each further one is
// its own position times 1000003, so they all differ and need several base-128 bytes: LongOid(3)
// is {1, 3, 2000006}.
Oid LongOid(size_t n) {
  Oid oid{1, 3};
  while (oid.size() < n) oid.push_back(static_cast<uint32_t>(oid.size() * 1000003u));
  return oid;
}

// Each value is written, compared with its known bytes where the table gives them, then read back
// from those same bytes. The fixed bytes matter because a writer and a reader that share one
// mistake would still agree with each other.
TEST(Ber, ValuesRoundTrip) {
  struct Case {
    const char* what;
    mgmt_value value;
    Bytes encoding;   // empty: not checked
  };
  // Integers take the fewest two's complement bytes that keep the sign. 128 needs a leading 0x00,
  // since 0x80 alone reads as -128, and a Counter of 2^32-1 grows to five bytes for the same
  // reason. An IpAddress is four plain bytes. The first two arcs of an OID share one
  // sub-identifier, 40 * first + second: 2.999 gives 1079 = 8 * 128 + 55, hence 0x88 0x37.
  const Case cases[] = {
      {"INTEGER 0", Number(MGMT_INTEGER, 0), {0x02, 0x01, 0x00}},
      {"INTEGER 127", Number(MGMT_INTEGER, 127), {0x02, 0x01, 0x7F}},
      {"INTEGER 128", Number(MGMT_INTEGER, 128), {0x02, 0x02, 0x00, 0x80}},
      {"INTEGER -1", Number(MGMT_INTEGER, -1), {0x02, 0x01, 0xFF}},
      {"INTEGER -129", Number(MGMT_INTEGER, -129), {0x02, 0x02, 0xFF, 0x7F}},
      {"INTEGER INT_MIN", Number(MGMT_INTEGER, INT_MIN), {0x02, 0x04, 0x80, 0x00, 0x00, 0x00}},
      {"INTEGER INT_MAX", Number(MGMT_INTEGER, INT_MAX), {0x02, 0x04, 0x7F, 0xFF, 0xFF, 0xFF}},
      {"Counter 0", Number(MGMT_COUNTER, 0), {0x41, 0x01, 0x00}},
      {"Counter 2^32-1", Number(MGMT_COUNTER, 0xFFFFFFFFll), {0x41, 0x05, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}},
      {"Gauge 2^31", Number(MGMT_GAUGE, 0x80000000ll), {0x42, 0x05, 0x00, 0x80, 0x00, 0x00, 0x00}},
      {"TimeTicks 100", Number(MGMT_TIMETICKS, 100), {0x43, 0x01, 0x64}},
      {"IpAddress", Number(MGMT_IPADDRESS, 0x7F000001), {0x40, 0x04, 0x7F, 0x00, 0x00, 0x01}},
      {"IpAddress 255.255.255.255", Number(MGMT_IPADDRESS, 0xFFFFFFFFll), {0x40, 0x04, 0xFF, 0xFF, 0xFF, 0xFF}},
      {"NULL", mgmt_value{}, {0x05, 0x00}},
      {"OCTET STRING empty", Text(""), {0x04, 0x00}},
      {"OCTET STRING of 127", Text(std::string(127, 'a')), {}},
      {"OCTET STRING of 128 (0x81 length)", Text(std::string(128, 'b')), {}},
      {"OCTET STRING of 300 (0x82 length)", Text(std::string(300, '\0')), {}},
      {"OID 0.0", ObjectIdValue({0, 0}), {0x06, 0x01, 0x00}},
      {"OID 1.3.6.1.4.1.32473", ObjectIdValue({1, 3, 6, 1, 4, 1, 32473}),
       {0x06, 0x08, 0x2B, 0x06, 0x01, 0x04, 0x01, 0x81, 0xFD, 0x59}},
      {"OID 2.999", ObjectIdValue({2, 999}), {0x06, 0x02, 0x88, 0x37}},
      {"OID with 2^32-1", ObjectIdValue({1, 3, 0xFFFFFFFFu}), {0x06, 0x06, 0x2B, 0x8F, 0xFF, 0xFF, 0xFF, 0x7F}},
      {"OID of 128 sub-identifiers", ObjectIdValue(LongOid(128)), {}},
  };
  for (const Case& c : cases) {
    BerWriter w;
    w.Value(c.value);
    const Bytes& bytes = w.Bytes();
    if (!c.encoding.empty()) {
      // A mismatch here does not end the test, so the round trip below still runs and shows
      // whether the reader at least agrees with the writer.
      EXPECT_EQ(bytes, c.encoding) << c.what;
    }
    BerReader r(bytes.data(), bytes.size());
    mgmt_value back;
    // Fatal, because the comparisons below mean nothing when no value was read.
    ASSERT_TRUE(r.Value(back)) << c.what << ": " << r.Error();
    // A reader that took too few bytes could still deliver the right number, so the whole encoding
    // must be used up.
    EXPECT_TRUE(r.AtEnd()) << c.what;
    // All four fields are compared whatever the type is, so a reader that leaves something in a
    // field the type does not use fails as well.
    EXPECT_EQ(back.type, c.value.type) << c.what;
    EXPECT_EQ(back.number, c.value.number) << c.what;
    EXPECT_EQ(back.text, c.value.text) << c.what;
    EXPECT_EQ(back.oid, c.value.oid) << c.what;
  }
}

TEST(Ber, ReadsTheFormsOtherEncodersWrite) {
  struct Case {
    const char* what;
    Bytes bytes;
    int64_t number;
  };
  // These are longer or shorter than what the writer gives for the same number, yet must be read.
  // In the second, 0x82 announces two length bytes, 0x00 0x01, so one content byte follows. In the
  // third, four 0xFF bytes read as signed would be -1. For a Counter they must give 2^32-1,
  // although the writer itself adds a leading 0x00.
  const Case cases[] = {
      // snmpd's RRsp: priority 0 in four bytes.
      {"integer with leading zeros", {0x02, 0x04, 0x00, 0x00, 0x00, 0x00}, 0},
      {"length in long form though short", {0x02, 0x82, 0x00, 0x01, 0x05}, 5},
      {"Counter of four bytes, top bit set", {0x41, 0x04, 0xFF, 0xFF, 0xFF, 0xFF}, 0xFFFFFFFFll},
  };
  for (const Case& c : cases) {
    BerReader r(c.bytes.data(), c.bytes.size());
    mgmt_value v;
    ASSERT_TRUE(r.Value(v)) << c.what << ": " << r.Error();
    EXPECT_EQ(v.number, c.number) << c.what;
  }
}

TEST(Ber, RefusesWhatBreaksTheBounds) {
  Bytes oid129{0x06, 0x80};
  {
    BerWriter w;
    w.ObjectId(LongOid(128));
    Bytes content(w.Bytes().begin() + 3, w.Bytes().end());  // 0x06 0x81 n
    content.push_back(0x05);                                // a 129th sub-identifier
    oid129 = {0x06, 0x81, static_cast<uint8_t>(content.size())};
    oid129.insert(oid129.end(), content.begin(), content.end());
  }
  struct Case {
    const char* what;
    Bytes bytes;
  };
  // Several cases sit just past a limit. The sub-identifier 0x90 0x80 0x80 0x80 0x00 is 16 * 2^28
  // = 2^32, one above the 0x8F 0xFF 0xFF 0xFF 0x7F that the round trip accepts. The five length
  // bytes 0 0 0 0 1 do add up to the one byte that follows, so it is their count that is refused.
  // In the last case data() of the empty vector may be null, and the size of 0 has to keep the
  // reader away from it.
  const Case cases[] = {
      {"OID of 129 sub-identifiers", oid129},
      {"length beyond the bytes", {0x04, 0x05, 'a', 'b'}},
      {"long length beyond the bytes", {0x04, 0x82, 0xFF, 0xFF, 'a'}},
      {"length form cut short", {0x04, 0x82, 0x01}},
      {"indefinite length", {0x04, 0x80, 'a', 0x00, 0x00}},
      {"length of five bytes", {0x04, 0x85, 0, 0, 0, 0, 1, 'a'}},
      {"empty integer", {0x02, 0x00}},
      {"integer of 9 bytes", {0x02, 0x09, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {"Counter above 2^32-1", {0x41, 0x05, 0x01, 0, 0, 0, 0}},
      {"IpAddress of 3 bytes", {0x40, 0x03, 1, 2, 3}},
      {"NULL with content", {0x05, 0x01, 0x00}},
      {"empty OID", {0x06, 0x00}},
      {"OID cut inside a sub-identifier", {0x06, 0x02, 0x2B, 0x81}},
      {"sub-identifier of 6 bytes", {0x06, 0x07, 0x2B, 0x81, 0x81, 0x81, 0x81, 0x81, 0x01}},
      {"sub-identifier above 2^32-1", {0x06, 0x06, 0x2B, 0x90, 0x80, 0x80, 0x80, 0x00}},
      {"unknown value tag", {0x30, 0x00}},
      {"multi-byte tag", {0x1F, 0x81, 0x00}},
      {"nothing", {}},
  };
  for (const Case& c : cases) {
    BerReader r(c.bytes.data(), c.bytes.size());
    mgmt_value v;
    EXPECT_FALSE(r.Value(v)) << c.what;
  }
}

TEST(Ber, NestsAtMostEightLevels) {
  // Wraps a NULL in the given number of SEQUENCEs, from the inside out. Each adds two bytes, so
  // nine levels make 20 bytes. The length is written in the short form, which holds as long as the
  // wrapped bytes stay below 128.
  auto nested = [](int levels) {
    Bytes bytes{0x05, 0x00};
    for (int i = 0; i < levels; ++i) {
      Bytes outer{0x30, static_cast<uint8_t>(bytes.size())};
      outer.insert(outer.end(), bytes.begin(), bytes.end());
      bytes = outer;
    }
    return bytes;
  };
  // Steps inwards until Enter refuses and counts the steps. The reader that Enter fills takes the
  // place of the outer one, so the nesting level has to travel with the reader for the limit to
  // work.
  auto depth = [](const Bytes& bytes) {
    BerReader r(bytes.data(), bytes.size(), 0);
    int levels = 0;
    BerReader inner(nullptr, 0);
    while (r.Enter(kTagSequence, inner)) {
      r = inner;
      ++levels;
    }
    return levels;
  };
  // Both calls give 8, for different causes: here the ninth Enter meets the NULL, which is no
  // SEQUENCE, while below it meets a ninth SEQUENCE.
  EXPECT_EQ(depth(nested(8)), 8);
  EXPECT_EQ(depth(nested(9)), 8);  // the ninth is refused
}

TEST(Ber, OidText) {
  struct Case {
    const char* text;
    bool ok;
    Oid oid;
  };
  // The leading dot is optional, and at least two arcs are needed. The first arc is at most 2, and
  // under 0 and 1 the second is at most 39, because both are packed into one sub-identifier. That
  // is why 2.999 passes and 1.40 does not. 4294967296 is 2^32, one more than a sub-identifier
  // holds.
  const Case cases[] = {
      {"0.0", true, {0, 0}},
      {".1.3.6.1.4.1.32473.3", true, {1, 3, 6, 1, 4, 1, 32473, 3}},
      {"2.999.4294967295", true, {2, 999, 4294967295u}},
      {"1", false, {}},
      {"3.1", false, {}},
      {"1.40", false, {}},
      {"1.3.4294967296", false, {}},
      {"1..3", false, {}},
      {"1.3.", false, {}},
      {"1.3.x", false, {}},
      {"", false, {}},
  };
  for (const Case& c : cases) {
    Oid oid;
    EXPECT_EQ(ParseOid(c.text, oid), c.ok) << c.text;
    // After a refusal the content of oid is left open, so it is compared on success only.
    if (c.ok) {
      EXPECT_EQ(oid, c.oid) << c.text;
    }
  }
  Oid oid;
  // The limit of 128 sub-identifiers holds for the text form too.
  EXPECT_TRUE(ParseOid(OidText(LongOid(128)), oid));
  EXPECT_FALSE(ParseOid(OidText(LongOid(129)), oid));
}

TEST(MasterPdus, SizeAndTagOfAPdu) {
  struct Case {
    const char* what;
    Bytes bytes;
    HeaderState state;
  };
  // kReady means that the header is complete and acceptable, not that the content has arrived: the
  // GetRequest case has only its four header bytes, though 32 more are announced. The 64 KiB limit
  // includes the header: 0x00FFFB is 65531, plus 5 header bytes is 65536, and one more is refused.
  // At this level 0x41 is a Close, while inside a varbind the same tag is a Counter.
  const Case cases[] = {
      {"a Close", {0x41, 0x01, 0x00}, HeaderState::kReady},
      {"a GetRequest header", {0xA0, 0x82, 0x00, 0x20}, HeaderState::kReady},
      {"one byte", {0xA0}, HeaderState::kNeedMore},
      {"a long length cut", {0xA0, 0x82, 0x00}, HeaderState::kNeedMore},
      {"64 KiB in all", {0xA0, 0x83, 0x00, 0xFF, 0xFB}, HeaderState::kReady},
      {"beyond 64 KiB", {0xA0, 0x83, 0x00, 0xFF, 0xFC}, HeaderState::kBad},
      {"indefinite", {0xA0, 0x80}, HeaderState::kBad},
      {"a GetResponse (not sent by a master agent)", {0xA2, 0x00}, HeaderState::kBad},
      {"an Open", {0x60, 0x00}, HeaderState::kBad},
      {"a SEQUENCE", {0x30, 0x00}, HeaderState::kBad},
  };
  for (const Case& c : cases) {
    size_t total = 0;
    const char* why = "";
    EXPECT_EQ(MasterPduSize(c.bytes.data(), c.bytes.size(), total, why), c.state) << c.what;
  }
}

TEST(MasterPdus, DecodesARequestAndRefusesBrokenOnes) {
  // GetRequest id 7 of .1.3.6.1.4.1.32473.9.1.0, as snmpd writes it.
  const Bytes get{0xA0, 0x82, 0x00, 0x20, 0x02, 0x01, 0x07, 0x02, 0x01, 0x00, 0x02, 0x01, 0x00, 0x30, 0x82,
                  0x00, 0x13, 0x30, 0x82, 0x00, 0x0F, 0x06, 0x0B, 0x2B, 0x06, 0x01, 0x04, 0x01, 0x81, 0xFD,
                  0x59, 0x09, 0x01, 0x00, 0x05, 0x00};
  MasterPdu pdu;
  const char* why = "";
  // The outer length 0x20 covers the 32 bytes after the four-byte header: three integers of three
  // bytes each, then the varbind list. Fatal on failure, since the fields below would be unset.
  ASSERT_TRUE(DecodeMasterPdu(get.data(), get.size(), pdu, why)) << why;
  EXPECT_EQ(pdu.kind, MasterPdu::kRequest);
  EXPECT_EQ(pdu.request.request_id, 7);
  ASSERT_EQ(pdu.request.vars.size(), 1u);
  EXPECT_EQ(pdu.request.vars[0].name, (Oid{1, 3, 6, 1, 4, 1, 32473, 9, 1, 0}));

  struct Case {
    const char* what;
    Bytes bytes;
  };
  // In each case the outer length agrees with the bytes given, so the refusal has to come from
  // decoding the content. In the first, 0x0B covers nine bytes of integers and the two-byte list
  // header, and it is the list that claims 127 bytes more.
  const Case cases[] = {
      {"varbind list longer than the PDU", {0xA0, 0x0B, 0x02, 0x01, 0x01, 0x02, 0x01, 0x00, 0x02, 0x01, 0x00, 0x30,
                                            0x7F}},
      {"varbind without a value", {0xA0, 0x10, 0x02, 0x01, 0x01, 0x02, 0x01, 0x00, 0x02, 0x01, 0x00, 0x30, 0x05,
                                   0x30, 0x03, 0x06, 0x01, 0x2B}},
      {"a value nested as a SEQUENCE", {0xA1, 0x13, 0x02, 0x01, 0x01, 0x02, 0x01, 0x00, 0x02, 0x01, 0x00, 0x30,
                                        0x08, 0x30, 0x06, 0x06, 0x01, 0x2B, 0x30, 0x01, 0x00}},
      {"bytes after the varbinds", {0xA0, 0x0E, 0x02, 0x01, 0x01, 0x02, 0x01, 0x00, 0x02, 0x01, 0x00, 0x30, 0x00,
                                    0x05, 0x00, 0x00}},
      {"a Close without its number", {0x41, 0x00}},
      {"a request id missing", {0xA0, 0x00}},
  };
  for (const Case& c : cases) {
    MasterPdu broken;
    // why is reused from the good request above and is not compared, only the refusal counts.
    EXPECT_FALSE(DecodeMasterPdu(c.bytes.data(), c.bytes.size(), broken, why)) << c.what;
  }
}

}  // namespace
}  // namespace gxsmux
