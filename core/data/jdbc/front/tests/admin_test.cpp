// The front end's administration commands, byte for byte.
#include <cstring>

#include "data2_test_support.h"
#include "gx/admin.h"
#include "gx/admin_codec.h"

namespace data2test {
namespace {

using Bytes = std::vector<uint8_t>;

// Runs commands through GXAdmin::ExecuteCmd with raw buffers, so the tests pin the layout itself.
// Numbers stand high byte first, as in {0, 16} for 16, and texts end with a zero byte.
class AdminTest : public Data2Test {
 protected:
  // Runs a command with `inbuf` and an outbuf of `outSize` zero bytes; *out
  // receives the whole outbuf.
  HRESULT Command(unsigned long command, unsigned long flags, const Bytes& inbuf, Bytes* out = nullptr,
                  size_t outSize = 128) {
    GXPtr<IGXAdmin> admin;
    EXPECT_EQ(module->QueryInterface(IID_IGXAdmin, admin.put_void()), GX_OK);
    auto in = GXPtr<IGXValList>::Adopt(GXCreateValList());
    auto outList = GXPtr<IGXValList>::Adopt(GXCreateValList());
    auto ib = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
    auto ob = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
    ib->Alloc(static_cast<unsigned long>(inbuf.size()));
    if (!inbuf.empty()) std::memcpy(ib->GetAddress(), inbuf.data(), inbuf.size());
    ob->Alloc(static_cast<unsigned long>(outSize));
    // Zeroed so that bytes the command did not write compare as 0.
    std::memset(ob->GetAddress(), 0, outSize);
    GXAdminSetBuffer(in.get(), GXADMIN_INBUF, ib.get());
    GXAdminSetBuffer(in.get(), GXADMIN_OUTBUF, ob.get());
    HRESULT hr =
        static_cast<GXAdmin*>(admin.get())->ExecuteCmd(command, flags, in.get(), outList.get(), context.get());
    // Copied whatever the result, so a test can also check what a refused command left in the
    // buffer.
    if (out) out->assign(ob->GetAddress(), ob->GetAddress() + ob->GetSize());
    return hr;
  }
  // The buffer must hold at least n bytes, since the end iterator is not checked.
  static Bytes Prefix(const Bytes& bytes, size_t n) { return Bytes(bytes.begin(), bytes.begin() + n); }
  // A missing value reads as 9999, which differs from every number the tests expect.
  long Number(const char* key, const char* name) {
    unsigned long value = 9999;
    GXGDSCurrentGetLong(context.get(), key, name, &value, 9999);
    return static_cast<long>(value);
  }
  // A missing value reads as an empty text. The buffer leaves room for 63 characters, enough for
  // the short paths and library names used here.
  std::string Text(const char* key, const char* name) {
    char text[64] = {};
    GXGDSCurrentGetString(context.get(), key, name, text, sizeof text, "");
    return text;
  }
};

TEST_F(AdminTest, TheConfiguredDriversAreListedBestFirst) {
  Start(Conf().Driver(GX_JDBC_DRIVER_ODBC, kPlain, "ODBC", 7, "libodbc.so", 1));
  Bytes out;
  ASSERT_EQ(Command(510, GXADMIN_FLAG_SPECIFIC, {}, &out), GX_OK);
  // The length leaves out its own two bytes, so this answer takes 30 bytes in all.
  const Bytes expected = {0, 28, 0, 0, 0, 1,                                 // length 4+2+5+2+2+11+2, count 1
                          0, 1, 'O', 'D', 'B', 'C', 0,                       // id 1, its name
                          0, 7, 0, 27,                                       // PRIORITY, module number
                          'l', 'i', 'b', 'o', 'd', 'b', 'c', '.', 's', 'o', 0,  // LIBRARY
                          0, 1};                                             // ENABLE
  EXPECT_EQ(Prefix(out, expected.size()), expected);

  Start(Conf()
            .Driver(GX_JDBC_DRIVER_ODBC, kPlain, "ODBC", 5)
            .Driver(GX_JDBC_DRIVER_SYBASE_CTLIB, kPlain, "SYBASE_CTLIB", 9, "libsyb.so"));
  ASSERT_EQ(Command(510, GXADMIN_FLAG_SPECIFIC, {}, &out), GX_OK);
  // The length 49 is 4 for the count, 31 for SYBASE_CTLIB (2+13+2+2+10+2) and 14 for ODBC, whose
  // LIBRARY is empty and takes only its terminator. The last two bytes compared are the first
  // entry's id.
  EXPECT_EQ(Prefix(out, 8), (Bytes{0, 49, 0, 0, 0, 2, 0, 32})) << "SYBASE_CTLIB (9) before ODBC (5)";

  out.clear();
  EXPECT_NE(Command(510, 0, {}, &out), GX_OK) << "with the flag clear 510 is the base's";
  EXPECT_EQ(Prefix(out, 6), (Bytes{0, 0, 0, 0, 0, 0}));
  // Length and count together take 6 bytes, so 5 cannot hold even an empty list.
  EXPECT_EQ(Command(510, GXADMIN_FLAG_SPECIFIC, {}, &out, 5), GXE_NOTAVAILABLE) << "no room for the frame";
  // The frame fits into 20 bytes, but the two entries bring the answer to 51.
  EXPECT_EQ(Command(510, GXADMIN_FLAG_SPECIFIC, {}, &out, 20), GXE_NOTAVAILABLE) << "no room for the entries";
}

TEST_F(AdminTest, DriversAreLoadedAndTheLoadedOnesListed) {
  Start(Conf().Driver(GX_JDBC_DRIVER_ODBC, kPlain, "ODBC").Driver(GX_JDBC_DRIVER_ORACLE_OCI, kPlain, "ORA"));
  Bytes out;
  EXPECT_EQ(Command(520, GXADMIN_FLAG_SPECIFIC, {0, 0, 0, 0}), GX_OK);
  EXPECT_EQ(module->LoadedCount(), 0u) << "a count of 0 loads nothing";
  // Asks for 16 before 1, yet the listing below starts with 1: it does not follow the order of
  // loading.
  EXPECT_EQ(Command(520, GXADMIN_FLAG_SPECIFIC, {0, 0, 0, 2, 0, 16, 0, 1}), GX_OK);
  // Driver 32 is not configured here, which gives an error of its own, apart from the one for a
  // malformed buffer.
  EXPECT_EQ(Command(520, GXADMIN_FLAG_SPECIFIC, {0, 0, 0, 1, 0, 32}), GXE_DA_NOCLASSID);
  EXPECT_EQ(Command(520, GXADMIN_FLAG_SPECIFIC, {0, 0, 0, 2, 0, 1}), GXE_NOTAVAILABLE) << "fewer ids than counted";
  ASSERT_EQ(Command(530, GXADMIN_FLAG_SPECIFIC, {}, &out), GX_OK);
  // The length 21 is 4 for the count, 9 for ODBC and 8 for ORA, each with two zero bytes before
  // its id. The answer takes 23 bytes; the comparison stops before the last terminator.
  EXPECT_EQ(Prefix(out, 22), (Bytes{0, 21, 0, 0, 0, 2, 0, 0, 0, 1, 'O', 'D', 'B', 'C', 0, 0, 0, 0, 16, 'O', 'R', 'A'}));

  // Statistic 50: the drivers loaded.
  ASSERT_EQ(Command(140, 0, {0, 2, 0, 50, 0, 50}, &out), GX_OK);
  // The inbuf counts two ids and names 50 twice. The answer has no count of its own: it is the
  // value 2 twice, four bytes each.
  EXPECT_EQ(Prefix(out, 8), (Bytes{0, 0, 0, 2, 0, 0, 0, 2}));
  out.clear();
  EXPECT_EQ(Command(140, 0, {0, 2, 0, 50, 0, 60}, &out), GXE_NOTAVAILABLE);
  EXPECT_EQ(Prefix(out, 8), (Bytes{0, 0, 0, 2, 0, 0, 0, 0})) << "the value before the unknown id stays";
}

TEST_F(AdminTest, TheQueryPathIsSharedWithTheClassicFrontEnd) {
  Start(Conf());
  Bytes out;
  ASSERT_EQ(Command(100, 0, {0, 1, 0, 0, 10, 10, 'q', '/', 'a', 0}), GX_OK);
  EXPECT_EQ(Text("QUERY", "PATH"), "q/a");
  ASSERT_EQ(Command(110, 0, {0, 1, 0, 0, 10}, &out), GX_OK);
  // The length 5 covers the byte 10 and the four bytes of "q/a" with its terminator.
  EXPECT_EQ(Prefix(out, 7), (Bytes{0, 5, 10, 'q', '/', 'a', 0}));
  EXPECT_EQ(Command(100, 0, {0, 1, 0, 0, 10, 10, 'q', '/'}), GXE_NOTAVAILABLE) << "a text without its terminator";
  EXPECT_EQ(Command(100, 0, {0, 1, 0, 0, 11, 10, 'x', 0}), GXE_NOTAVAILABLE) << "an unknown parameter";
  // Both refused commands left the stored path alone.
  EXPECT_EQ(Text("QUERY", "PATH"), "q/a");
}

TEST_F(AdminTest, ADriversConfigurationIsChanged) {
  Start(Conf().Driver(GX_JDBC_DRIVER_SYBASE_CTLIB, kPlain, "SYBASE_CTLIB", 3, "old.so", 0));
  // The fields are the id 32, LIBRARY, ENABLE 1 and PRIORITY 44. This order differs from the
  // listing of 510, where PRIORITY comes before LIBRARY.
  EXPECT_EQ(Command(550, GXADMIN_FLAG_SPECIFIC, {0, 32, 'n', 'e', 'w', '.', 's', 'o', 0, 0, 1, 0, 44}), GX_OK);
  EXPECT_EQ(Text("DAE2\\DRIVERS\\32", "LIBRARY"), "new.so");
  EXPECT_EQ(Number("DAE2\\DRIVERS\\32", "ENABLE"), 1);
  EXPECT_EQ(Number("DAE2\\DRIVERS\\32", "PRIORITY"), 44);
  Bytes out;
  ASSERT_EQ(Command(510, GXADMIN_FLAG_SPECIFIC, {}, &out), GX_OK);
  // "old.so" and "new.so" are equally long, so the length 32 cannot tell them apart. The last two
  // bytes compared do: PRIORITY is still 3, not the 44 just stored.
  EXPECT_EQ(Prefix(out, 23), (Bytes{0, 32, 0, 0, 0, 1, 0, 32, 'S', 'Y', 'B', 'A', 'S', 'E', '_', 'C', 'T', 'L', 'I',
                                    'B', 0, 0, 3}))
      << "the front end keeps what it read at its start";

  struct Bad {
    const char* why;
    Bytes inbuf;
  };
  // Each inbuf breaks off at a later field than the one before.
  const Bad bad[] = {{"cut in the id", {0}},
                     {"a LIBRARY without its terminator", {0, 32, 'x', 'y'}},
                     {"no PRIORITY", {0, 32, 'x', 0, 0, 1}}};
  for (const Bad& b : bad) EXPECT_EQ(Command(550, GXADMIN_FLAG_SPECIFIC, b.inbuf), GXE_NOTAVAILABLE) << b.why;
  // The last two inbufs carry an "x" for LIBRARY, so the unchanged value shows that nothing is
  // stored before the whole inbuf has been read.
  EXPECT_EQ(Text("DAE2\\DRIVERS\\32", "LIBRARY"), "new.so");

  // A configuration that cannot be written: logged once, refused.
  std::ofstream(m_dir + "/gx.conf", std::ios::app) << "this line is damaged\n";
  // The temporary stream above is closed at the end of its statement, so the damaged line is in
  // the file by now.
  GXGDSRefresh();
  EXPECT_EQ(Command(550, GXADMIN_FLAG_SPECIFIC, {0, 32, 'z', 0, 0, 0, 0, 1}), GXE_NOTAVAILABLE);
  EXPECT_EQ(Logged(GXM_DA2_CONFIGSTORE), 1u);
}

TEST_F(AdminTest, NullListsOrContextAreRefused) {
  Start(Conf());
  GXPtr<IGXAdmin> admin;
  ASSERT_EQ(module->QueryInterface(IID_IGXAdmin, admin.put_void()), GX_OK);
  auto list = GXPtr<IGXValList>::Adopt(GXCreateValList());
  auto* base = static_cast<GXAdmin*>(admin.get());
  EXPECT_EQ(base->ExecuteCmd(510, GXADMIN_FLAG_SPECIFIC, nullptr, list.get(), context.get()), GXE_POINTER);
  EXPECT_EQ(base->ExecuteCmd(510, GXADMIN_FLAG_SPECIFIC, list.get(), nullptr, context.get()), GXE_POINTER);
  // One list may stand for both arguments here, since only the null context matters.
  EXPECT_EQ(base->ExecuteCmd(510, GXADMIN_FLAG_SPECIFIC, list.get(), list.get(), nullptr), GXE_POINTER);
  // With all three pointers given, the command gets past the null checks and fails because the
  // list holds no buffers.
  EXPECT_NE(base->ExecuteCmd(510, GXADMIN_FLAG_SPECIFIC, list.get(), list.get(), context.get()), GX_OK)
      << "no outbuf";
}

}  // namespace
}  // namespace data2test
