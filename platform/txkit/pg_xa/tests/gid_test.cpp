// Global transaction ids of the PostgreSQL switch: what is written, and what
// is read back from pg_prepared_xacts (anything else there is left alone).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "pg_xa.h"

namespace {

// Builds XIDs by hand and passes them through pgxa_format_gid and pgxa_parse_gid. An id that can
// be written must parse back to an equal one, an id that cannot gives -1, and text in another form
// gives 0. MakeXid checks no lengths, so gtrid and bqual together must fit the 128 bytes of data,
// which the 64 + 64 case fills exactly.
XID MakeXid(long format, const std::string& gtrid, const std::string& bqual) {
  XID x{};
  x.formatID = format;
  x.gtrid_length = static_cast<long>(gtrid.size());
  x.bqual_length = static_cast<long>(bqual.size());
  std::memcpy(x.data, gtrid.data(), gtrid.size());
  std::memcpy(x.data + gtrid.size(), bqual.data(), bqual.size());
  return x;
}

// Only the used bytes count, since the parse target starts uninitialised and its tail may hold
// anything. The lengths are compared first, so a's lengths also fit b when the bytes are read.
bool Same(const XID& a, const XID& b) {
  return a.formatID == b.formatID && a.gtrid_length == b.gtrid_length && a.bqual_length == b.bqual_length &&
         std::memcmp(a.data, b.data, a.gtrid_length + a.bqual_length) == 0;
}

TEST(PgXaGid, FormatsAndReadsBack) {
  struct Case {
    XID xid;
    const char* gid;
  } cases[] = {
      {MakeXid(0x47584B54, std::string("\x01\xAB", 2), std::string("\0\0\0\x02", 4)), "gx:47584b54:01ab:00000002"},
      {MakeXid(0, "g", ""), "gx:00000000:67:"},
      {MakeXid(0x7FFFFFFF, std::string(64, '\xFF'), std::string(28, '\x10')), nullptr},
  };
  // The last case has no expected text: its 12 + 128 + 1 + 56 = 197 characters are checked by
  // length, alphabet and round trip alone.
  for (const Case& c : cases) {
    char gid[PGXA_GID_MAX + 1];
    int n = pgxa_format_gid(&c.xid, gid, sizeof gid);
    ASSERT_GT(n, 0);
    EXPECT_EQ(static_cast<size_t>(n), std::strlen(gid));
    if (c.gid) {
      EXPECT_STREQ(gid, c.gid);
    }
    for (const char* p = gid; *p; ++p) EXPECT_TRUE(std::strchr("gx:0123456789abcdef", *p)) << gid;
    XID back;
    ASSERT_EQ(pgxa_parse_gid(gid, &back), 1) << gid;
    EXPECT_TRUE(Same(back, c.xid)) << gid;
  }
}

TEST(PgXaGid, RefusesWhatItCannotWrite) {
  char gid[PGXA_GID_MAX + 1];
  XID null = MakeXid(-1, "g", "");
  XID empty = MakeXid(1, "", "b");
  XID tooLong = MakeXid(1, std::string(64, 'g'), std::string(64, 'b'));  // 269 characters
  XID badLength = MakeXid(1, "g", "");
  badLength.gtrid_length = 65;
  for (XID* x : {&null, &empty, &tooLong, &badLength}) EXPECT_EQ(pgxa_format_gid(x, gid, sizeof gid), -1);
  XID ok = MakeXid(1, "g", "b");
  // The full text, gx:00000001:67:62, takes 17 characters and a terminator.
  EXPECT_EQ(pgxa_format_gid(&ok, gid, 10), -1);  // the buffer is too small
  EXPECT_EQ(pgxa_format_gid(nullptr, gid, sizeof gid), -1);
}

TEST(PgXaGid, IgnoresOtherGids) {
  XID x;
  for (const char* gid :
       {"", "gx", "gx:", "other:00000001:67:", "gx:0000001:67:", "gx:0000000g:67:", "gx:00000001::", "gx:00000001:6:",
        "gx:00000001:67", "gx:00000001:67:0", "gx:00000001:67:00:", "gx:00000001:6A:", "gx:00000001:67:xy",
        "GX:00000001:67:"}) {
    EXPECT_EQ(pgxa_parse_gid(gid, &x), 0) << gid;
  }
  const std::string longest = "gx:00000001:" + std::string(128, 'a') + ":" + std::string(60, 'b');
  EXPECT_EQ(pgxa_parse_gid(longest.c_str(), &x), 0);  // 201 characters
  // 130 digits make 65 bytes, one over the gtrid limit of 64, though the whole text is only 143
  // characters.
  const std::string gtridTooLong = "gx:00000001:" + std::string(130, 'a') + ":";
  EXPECT_EQ(pgxa_parse_gid(gtridTooLong.c_str(), &x), 0);
  EXPECT_EQ(pgxa_parse_gid(nullptr, &x), 0);
}

}  // namespace
