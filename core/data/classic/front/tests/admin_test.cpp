// The front end's administration commands, byte for byte.
#include "data_test_support.h"
#include "gx/admin.h"
#include "gx/admin_codec.h"

namespace datatest {
namespace {

using Bytes = std::vector<uint8_t>;

// Sends admin commands to the module's GXAdmin the way a client would: a request as raw bytes in
// one buffer, the answer as raw bytes in another, both carried by value lists. Multi-byte numbers
// in the expected bytes have the high byte first. A test must call Start or StartPlain before
// Command, because module and context are null until then.
class AdminTest : public DataTest {
 protected:
  // Runs a command with the given inbuf and an outbuf of `outSize` bytes;
  // *outbuf receives the whole outbuf.
  HRESULT Command(unsigned long command, unsigned long flags, const Bytes& inbuf, Bytes* outbuf = nullptr,
                  size_t outSize = 256) {
    GXPtr<IGXAdmin> admin;
    EXPECT_EQ(module->QueryInterface(IID_IGXAdmin, admin.put_void()), GX_OK);
    auto in = GXPtr<IGXValList>::Adopt(GXCreateValList());
    auto out = GXPtr<IGXValList>::Adopt(GXCreateValList());
    auto ib = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
    auto ob = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
    ib->Alloc(static_cast<unsigned long>(inbuf.size()));
    // An empty vector may return a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (!inbuf.empty()) std::memcpy(ib->GetAddress(), inbuf.data(), inbuf.size());
    ob->Alloc(static_cast<unsigned long>(outSize));
    GXAdminSetBuffer(in.get(), GXADMIN_INBUF, ib.get());
    GXAdminSetBuffer(in.get(), GXADMIN_OUTBUF, ob.get());
    HRESULT hr = static_cast<GXAdmin*>(admin.get())->ExecuteCmd(command, flags, in.get(), out.get(), context.get());
    // The copy is made whatever hr is and takes in the bytes behind the answer too, so tests cut
    // it with Prefix before they compare.
    if (outbuf) outbuf->assign(ob->GetAddress(), ob->GetAddress() + ob->GetSize());
    return hr;
  }
  // Gives direct access for calls that Command cannot make, such as passing null lists. The local
  // reference is gone on return, so the pointer must not be used after Stop or another Start.
  GXAdmin* Admin() {
    GXPtr<IGXAdmin> admin;
    module->QueryInterface(IID_IGXAdmin, admin.put_void());
    return static_cast<GXAdmin*>(admin.get());  // the module keeps it
  }
};

// n must not exceed the size of bytes; with the default outbuf of 256 bytes there is room for the
// answers expected here.
Bytes Prefix(const Bytes& bytes, size_t n) { return Bytes(bytes.begin(), bytes.begin() + n); }

TEST_F(AdminTest, TheQueryPathIsSetAndReadAsText) {
  StartPlain();
  Bytes out;
  // The request is a two-byte count, one more byte, then a two-byte id for each value wanted: here
  // one value, id 10.
  ASSERT_EQ(Command(110, 0, {0, 1, 0, 0, 10}, &out), GX_OK);
  EXPECT_EQ(Prefix(out, 4), (Bytes{0, 2, 10, 0})) << "an empty path: length 2, type 10, the zero";

  ASSERT_EQ(Command(100, 0, {0, 1, 0, 0, 10, 10, 'q', '/', 'a', 0}), GX_OK);
  ASSERT_EQ(Command(110, 0, {0, 2, 0, 0, 10, 0, 10}, &out), GX_OK);
  // The leading length leaves out its own two bytes: two values of one type byte and four text
  // bytes ("q/a" and its zero) make 10, so 12 bytes are compared.
  EXPECT_EQ(Prefix(out, 12), (Bytes{0, 10, 10, 'q', '/', 'a', 0, 10, 'q', '/', 'a', 0}));
  char path[16] = {};
  GXGDSCurrentGetString(context.get(), "QUERY", "PATH", path, sizeof path, "");
  EXPECT_STREQ(path, "q/a");

  struct Bad {
    const char* why;
    unsigned long command;
    Bytes inbuf;
  } bad[] = {
      {"id other than 10", 100, {0, 1, 0, 0, 11, 10, 'x', 0}},
      {"type other than text", 100, {0, 1, 0, 0, 10, 3, 'x', 0}},
      {"text without its zero", 100, {0, 1, 0, 0, 10, 10, 'x'}},
      {"count beyond the ids", 110, {0, 2, 0, 0, 10}},
      {"unknown id", 110, {0, 1, 0, 0, 20}},
  };
  // Every entry breaks one rule of the request layout and gets the same code, so the trace text is
  // what tells the cases apart in a failure.
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.why);
    EXPECT_EQ(Command(b.command, 0, b.inbuf), GXE_NOTAVAILABLE);
  }
  GXGDSCurrentGetString(context.get(), "QUERY", "PATH", path, sizeof path, "");
  EXPECT_STREQ(path, "q/a") << "refused entries change nothing";
  // An answer that does not fit the outbuf is refused, not written past it.
  EXPECT_EQ(Command(110, 0, {0, 1, 0, 0, 10}, &out, 5), GXE_NOTAVAILABLE);
}

TEST_F(AdminTest, StatisticsCountQueriesAndConnections) {
  StartPlain();
  {
    // The block ends the connection and its result set before the figures are read, while the
    // query object made after it stays alive during the command.
    auto conn = Connect();
    GXPtr<IGXResultSet> rs;
    conn->ExecuteQuery(0, Query("SELECT 1").get(), nullptr, nullptr, rs.put());
  }
  GXPtr<IGXQuery> alive;
  module->CreateQuery(alive.put());
  Bytes out;
  // Unlike 110, this request has no extra byte between count and ids, and the answer has no length
  // in front: five ids give five four-byte numbers, 20 bytes. Two query objects were made by now,
  // yet no figure is 2.
  ASSERT_EQ(Command(140, 0, {0, 5, 0, 10, 0, 20, 0, 30, 0, 40, 0, 50}, &out), GX_OK);
  EXPECT_EQ(Prefix(out, 20), (Bytes{0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1}));
  EXPECT_EQ(Command(140, 0, {0, 1, 0, 60}), GXE_NOTAVAILABLE);
  // A count of zero is a valid request, unlike an unknown id.
  EXPECT_EQ(Command(140, 0, {0, 0}), GX_OK);
}

TEST_F(AdminTest, DriversAreListedInTheirOrderOfTrialLoadedAndListedAgain) {
  // Driver 16 has priority 5 and driver 1 has none, which puts 16 first in the list although 1 was
  // configured first.
  Start(Conf().Driver(1, kPlainDriverText, "ODBC").Driver(16, kPlainDriverText, "Ora", "5"));
  Bytes out;
  ASSERT_EQ(Command(510, GXADMIN_FLAG_SPECIFIC, {}, &out), GX_OK);
  // Length 32 is the count (4 bytes) plus entries of 17 and 11 bytes. Each entry is a two-byte id,
  // a name with its zero, the two-byte priority and a further two-byte number.
  const Bytes listed = {0, 32, 0, 0, 0, 2,                                              // length, count
                        0, 16, 'O', 'R', 'A', 'C', 'L', 'E', '_', 'O', 'C', 'I', 0, 0, 5, 0, 41,  // Oracle first
                        0, 1, 'O', 'D', 'B', 'C', 0, 0, 0, 0, 27};
  EXPECT_EQ(Prefix(out, listed.size()), listed);

  ASSERT_EQ(Command(530, GXADMIN_FLAG_SPECIFIC, {}, &out), GX_OK);
  EXPECT_EQ(Prefix(out, 6), (Bytes{0, 4, 0, 0, 0, 0})) << "nothing loaded yet";
  // A load request is a four-byte count and two-byte ids. Id 64 is not configured and id 0 has a
  // code of its own.
  EXPECT_EQ(Command(520, GXADMIN_FLAG_SPECIFIC, {0, 0, 0, 1, 0, 64}), GXE_DA_NOCLASSID);
  EXPECT_EQ(Command(520, GXADMIN_FLAG_SPECIFIC, {0, 0, 0, 1, 0, 0}), GXE_DA_DRIVERZERO);
  EXPECT_EQ(Command(520, GXADMIN_FLAG_SPECIFIC, {0, 0, 0, 2, 0, 16}), GXE_NOTAVAILABLE) << "ids missing";
  ASSERT_EQ(Command(520, GXADMIN_FLAG_SPECIFIC, {0, 0, 0, 2, 0, 16, 0, 1}), GX_OK);
  ASSERT_EQ(Command(530, GXADMIN_FLAG_SPECIFIC, {}, &out), GX_OK);
  // Ids take four bytes here and the names are the configured ones ("Ora", where 510 gave
  // "ORACLE_OCI"). Length 21 is 4 + 9 + 8. Driver 1 comes first although the request named 16
  // first.
  const Bytes loaded = {0, 21, 0, 0, 0, 2, 0, 0, 0, 1, 'O', 'D', 'B', 'C', 0, 0, 0, 0, 16, 'O', 'r', 'a', 0};
  EXPECT_EQ(Prefix(out, loaded.size()), loaded);
  EXPECT_EQ(Command(510, GXADMIN_FLAG_SPECIFIC, {}, &out, 20), GXE_NOTAVAILABLE) << "no room";
}

TEST_F(AdminTest, OtherCommandsGoToTheBaseAndNullListsAreRefused) {
  StartPlain();
  // 100 with the specific flag is not the query path: GXAdmin answers it.
  EXPECT_EQ(Command(100, GXADMIN_FLAG_SPECIFIC, {0, 1, 0, 0, 11, 10, 'x', 0}), GXE_NOTAVAILABLE);
  EXPECT_EQ(Command(90, 0, {}), GX_OK);
  auto list = GXPtr<IGXValList>::Adopt(GXCreateValList());
  // Each call leaves out one of the three objects, in turn the in list, the out list and the
  // context; Command cannot do this as it fills in all three.
  EXPECT_EQ(Admin()->ExecuteCmd(140, 0, nullptr, list.get(), context.get()), GXE_POINTER);
  EXPECT_EQ(Admin()->ExecuteCmd(140, 0, list.get(), nullptr, context.get()), GXE_POINTER);
  EXPECT_EQ(Admin()->ExecuteCmd(140, 0, list.get(), list.get(), nullptr), GXE_POINTER);
  EXPECT_EQ(Admin()->Name(), "Module Data Basic");
}

}  // namespace
}  // namespace datatest
