// Message databases: formatting from typed arguments, the file parser, the
// process cache and the NLS module's facility look-up.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "gx/eventlog.h"
#include "gx/msgdb.h"
#include "gx/ptr.h"

namespace fs = std::filesystem;
using gx::MsgArg;

namespace {

std::string Format(const char* format, std::vector<MsgArg> args) { return gx::FormatMessageText(format, args); }

MsgArg S(const char* s) { return MsgArg::String(s); }
MsgArg N(long n) { return MsgArg::Number(n); }

// Takes over a string from GXGetMsgStr.
std::string Take(char* text) {
  // The marker tells a null result apart from an empty text. The string is released with delete[],
  // which does nothing for null.
  std::string s = text ? text : "<null>";
  delete[] text;
  return s;
}

struct FormatCase {
  const char* what;
  const char* format;
  std::vector<MsgArg> args;
  const char* expected;
};

TEST(MessageFormat, ConversionsTakeTheirValuesFromTypedArguments) {
  // Numbers arrive as long and the conversion decides how much of them is used: -1 gives
  // 4294967295 with %u but 18446744073709551615 with %lu, and 65537 (0x10001) gives 1 with %hd,
  // which keeps the low 16 bits. A star takes an argument of its own, so "[%*d]" uses 5 as the
  // width and 42 as the value.
  const FormatCase cases[] = {
      {"string and numbers", "%s ran %d steps, code 0x%08lX", {S("req"), N(12), N(GXE_NOTAVAILABLE)},
       "req ran 12 steps, code 0x8024000D"},
      {"widths and flags", "[%5d|%-4s|%05u|%+d]", {N(42), S("ab"), N(7), N(3)}, "[   42|ab  |00007|+3]"},
      {"bases", "%x %X %#x %o", {N(255), N(255), N(255), N(255)}, "ff FF 0xff 377"},
      {"int and long widths", "%d %u %ld %lu", {N(-1), N(-1), N(-1), N(-1)},
       "-1 4294967295 -1 18446744073709551615"},
      {"short", "%hd", {N(65537)}, "1"},
      {"percent sign", "100%% of %s", {S("x")}, "100% of x"},
      {"precision", "%.3s", {S("abcdef")}, "abc"},
      {"star width", "[%*d]", {N(5), N(42)}, "[   42]"},
      {"characters", "%c%c", {N('o'), N('k')}, "ok"},
      {"float from a number", "%.1f", {N(3)}, "3.0"},
      {"pointer from a number", "%p", {N(16)}, "0x10"},
      {"extra arguments are ignored", "only %s", {S("a"), S("b")}, "only a"},
  };
  for (const FormatCase& c : cases) EXPECT_EQ(Format(c.format, c.args), c.expected) << c.what;
}

// What a wrong database line or a wrong call site produces: never a crash,
// never a read of a number as a pointer.
TEST(MessageFormat, MismatchedAndMissingArgumentsGiveSaneText) {
  // The argument's own type wins over the conversion, and flags such as the width in "%5s" still
  // apply. A missing argument becomes empty text while the text around it stays: eight "%s" with
  // two arguments give "a b" and six spaces. A string given for a star width is used up but
  // ignored, so the 4 after it still reaches %d.
  const FormatCase cases[] = {
      {"%s given a number", "%s", {N(42)}, "42"},
      {"%5s given a number", "%5s", {N(7)}, "    7"},
      {"%d given a string", "%d", {S("seven")}, "seven"},
      {"%x given a string", "%x", {S("abc")}, "abc"},
      {"null string", "%s", {S(nullptr)}, "(null)"},
      {"one argument short", "%s and %s", {S("a")}, "a and "},
      {"no arguments at all", "%d%d%d", {}, ""},
      {"too many conversions", "%s %s %s %s %s %s %s %s", {S("a"), S("b")}, "a b      "},
      {"%n writes nothing", "a%nb", {N(0)}, "ab"},
      {"character zero", "[%c]", {N(0)}, "[]"},
      {"star width given a string", "[%*d]", {S("x"), N(4)}, "[4]"},
      {"unknown conversions kept as text", "%y %1$s", {S("a")}, "%y %1$s"},
      {"text ending in a percent sign", "full 50%", {}, "full 50%"},
      {"text ending inside a conversion", "rate %-5", {N(1)}, "rate %-5"},
  };
  for (const FormatCase& c : cases) EXPECT_EQ(Format(c.format, c.args), c.expected) << c.what;
}

TEST(MessageFormat, HugeWidthsAreBounded) {
  std::string wide = Format("%999999999d", {N(1)});
  EXPECT_LE(wide.size(), 4096u);
  // The digit is still at the end, so it is the padding that was cut and not the value. A
  // precision is only an upper limit, so a huge one simply gives the whole string.
  EXPECT_EQ(wide.back(), '1');
  EXPECT_EQ(Format("%.999999999s", {S("abc")}), "abc");
}

TEST(MsgDBParser, SkipsBadLinesWithTheirNumbersAndKeepsTheGoodOnes) {
  const char* text =
      "0x800B0001\tfirst\n"          // 1
      "# comment\n"                  // 2
      "\n"                           // 3
      "0x800B0002\tsecond\r\n"       // 4: CRLF
      "0x800B0003 no tab\n"          // 5
      "800B0004\tno 0x\n"            // 6
      "0x800B00G5\tbad digit\n"      // 7
      "0x1800B0006\tnine digits\n"   // 8
      "0x800B0001\tduplicate\n"      // 9
      "0x800B0007\t\n"               // 10: empty text is a text
      "0xFFFFFFFF\ttabs\tinside";    // 11: no final newline
  gx::MsgDBContents db = gx::ParseMsgDB(text);

  // The first text of a repeated id is kept, the carriage return of a CRLF line is dropped, and
  // only the first tab separates, so later tabs belong to the text.
  std::map<uint32_t, std::string> expected{
      {0x800B0001, "first"}, {0x800B0002, "second"}, {0x800B0007, ""}, {0xFFFFFFFF, "tabs\tinside"}};
  EXPECT_EQ(db.messages, expected);

  std::vector<int> lines;
  for (const gx::MsgDBLineError& e : db.errors) lines.push_back(e.line);
  // The comment and the blank line are not errors but still count, so the numbers match what an
  // editor shows for the file.
  EXPECT_EQ(lines, (std::vector<int>{5, 6, 7, 8, 9}));
  ASSERT_EQ(db.errors.size(), 5u);
  EXPECT_NE(db.errors[4].reason.find("line 1"), std::string::npos) << db.errors[4].reason;
}

// A message directory of its own for each test.
class MsgDBFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six X in place, so it needs a writable string and leaves the real path
    // in it.
    std::string pattern = (fs::temp_directory_path() / "gxmsgdbXXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    m_root = pattern;
    // The message directory lies one level below the temporary root, so a test can put a file
    // outside the former and still have it removed with the latter.
    m_dir = m_root / "msg";
    fs::create_directory(m_dir);
    GXSetMsgDBDir(m_dir.c_str());
  }
  void TearDown() override {
    // The directory and the default log are settings of the process, not of the fixture, and would
    // otherwise carry over into the next test.
    GXSetMsgDBDir(nullptr);
    GXSetDefaultEventLog(nullptr);
    fs::remove_all(m_root);
  }
  // The temporary stream is closed at the end of the statement, so the text is in the file before
  // a load reads it.
  void Write(const fs::path& file, const std::string& text) { std::ofstream(file) << text; }
  void WriteDB(const std::string& name, const std::string& text) { Write(m_dir / (name + ".msg"), text); }

  // Returns a handle that the smart pointer releases. The load itself is counted separately, so
  // callers pair it with GXUnloadMsgDB. After a failure the handle is null, which callers check
  // before they use it.
  GXPtr<IGXMsgDB> Load(const char* name) {
    GXPtr<IGXMsgDB> db;
    EXPECT_EQ(GXLoadMsgDB(nullptr, name, 0, db.put()), GX_OK) << name;
    return db;
  }

  fs::path m_root;
  fs::path m_dir;
};

TEST_F(MsgDBFiles, FormatsKnownIdsAndNamesUnknownOnes) {
  WriteDB("t_fmt", "0x800B000C\tRequest %s ended after %d steps\n");
  GXPtr<IGXMsgDB> db = Load("t_fmt");
  ASSERT_TRUE(db);
  GXUnloadMsgDB(nullptr, "t_fmt", 0);

  // Arguments come as a type and a value, 0 before a string and 2 before a long, and -1 ends the
  // list. The L suffix matters: a variadic call does not convert an int to the long that is read.
  EXPECT_EQ(Take(GXGetMsgStr(db.get(), 0x800B000C, 0, "r1", 2, 12L, -1)), "Request r1 ended after 12 steps");
  // An unknown id still shows its arguments, joined by commas; without arguments, as in the next
  // call, the colon goes too.
  EXPECT_EQ(Take(GXGetMsgStr(db.get(), 0x800B00FF, 0, "x", 2, 7L, -1)), "message 0x800B00FF: x, 7");
  EXPECT_EQ(Take(GXGetMsgStr(nullptr, 0x800B000C, -1)), "message 0x800B000C");
}

// The log form gives nothing where the plain form would make up a
// "message 0x..." line: its callers log only texts their database holds.
char* LogText(IGXMsgDB* db, unsigned long id, ...) {
  va_list args;
  va_start(args, id);
  char* text = GXGetLogMsgVaArg(db, id, 2, 0, args);
  va_end(args);
  return text;
}

TEST_F(MsgDBFiles, LogFormGivesTextOnlyForIdsTheDatabaseHolds) {
  WriteDB("t_log", "0x801B0050\tno library for driver %d\n");
  GXPtr<IGXMsgDB> db = Load("t_log");
  ASSERT_TRUE(db);
  GXUnloadMsgDB(nullptr, "t_log", 0);
  EXPECT_EQ(Take(LogText(db.get(), 0x801B0050, 2, 128L, -1)), "no library for driver 128");
  // Compared directly and not through Take, since a null result leaves nothing to free.
  EXPECT_EQ(LogText(db.get(), 0x801B0051, -1), nullptr);
  EXPECT_EQ(LogText(nullptr, 0x801B0050, 2, 1L, -1), nullptr);
}

TEST_F(MsgDBFiles, LooksUpByWholeIdOrByMessageNumber) {
  WriteDB("t_ids", "0x80390008\tunknown option %s\n");
  GXPtr<IGXMsgDB> db = Load("t_ids");
  ASSERT_TRUE(db);
  GXUnloadMsgDB(nullptr, "t_ids", 0);

  const char* text = nullptr;
  EXPECT_EQ(db->GetMessageText(0x80390008, &text), GX_OK);
  EXPECT_STREQ(text, "unknown option %s");
  // Cleared so that the second look-up has to set it again.
  text = nullptr;
  // 0x0008 is the low 16 bits of 0x80390008. A bare number like this matches on those bits alone,
  // while an id that carries a facility has to match as a whole.
  EXPECT_EQ(db->GetMessageText(0x0008, &text), GX_OK);
  EXPECT_STREQ(text, "unknown option %s");
  EXPECT_NE(db->GetMessageText(GXE_OUTOFMEMORY, &text), GX_OK);  // same number, other facility
  EXPECT_EQ(text, nullptr);

  const char* prefix = nullptr;
  EXPECT_EQ(db->GetPrefix(&prefix), GX_OK);
  // The prefix is the database's name in capitals.
  EXPECT_STREQ(prefix, "T_IDS");
}

TEST_F(MsgDBFiles, MissingDatabaseGivesNullHandleAndLoggingStillWorks) {
  // Starts as a bogus non-null pointer, so the check below passes only if the failed load stores
  // null.
  IGXMsgDB* db = reinterpret_cast<IGXMsgDB*>(0x1);
  EXPECT_NE(GXLoadMsgDB(nullptr, "t_absent", 0, &db), GX_OK);
  EXPECT_EQ(db, nullptr);
  EXPECT_NE(GXUnloadMsgDB(nullptr, "t_absent", 0), GX_OK);  // the pairing call after a failed load

  auto log = GXPtr<GXEventLogCapture>::Adopt(new GXEventLogCapture);
  // The null handle of the failed load goes straight into the log call, which then writes the id
  // and the arguments instead of a text.
  EXPECT_EQ(GXLogMsgEL(log.get(), db, 0x800C0004, 1, 1, 0, "{ABC}", -1), GX_OK);
  ASSERT_EQ(log->Count(), 1u);
  EXPECT_EQ(log->Records()[0].text, "message 0x800C0004: {ABC}");
}

TEST_F(MsgDBFiles, NamesCannotReachOutsideTheDirectory) {
  // This file and sub/inner.msg really exist, so those two loads must fail because of the name and
  // not because nothing is there.
  Write(m_root / "evil.msg", "0x1\toutside\n");
  fs::create_directory(m_dir / "sub");
  WriteDB("sub/inner", "0x1\tinner\n");
  for (const char* name : {"../evil", "sub/inner", "", ".msg", "/etc/passwd"}) {
    IGXMsgDB* db = nullptr;
    EXPECT_NE(GXLoadMsgDB(nullptr, name, 0, &db), GX_OK) << name;
    EXPECT_EQ(db, nullptr) << name;
  }
  EXPECT_EQ(GXLoadMsgDB(nullptr, nullptr, 0, nullptr), GXE_POINTER);
}

TEST_F(MsgDBFiles, MalformedLinesAreReportedAndTheRestLoads) {
  auto log = GXPtr<GXEventLogCapture>::Adopt(new GXEventLogCapture);
  // Set before the load, because the parser's complaints about a file go to the default event log.
  GXSetDefaultEventLog(log.get());
  WriteDB("t_bad", "0x1\tgood one\n0x2 missing tab\n0x3\tgood three\n");

  GXPtr<IGXMsgDB> db = Load("t_bad");
  ASSERT_TRUE(db);
  GXUnloadMsgDB(nullptr, "t_bad", 0);
  EXPECT_EQ(Take(GXGetMsgStr(db.get(), 0x3, -1)), "good three");

  ASSERT_EQ(log->Count(), 1u);
  // The record gives file and line as "t_bad.msg:2:", counting from 1.
  EXPECT_NE(log->Records()[0].text.find("t_bad.msg:2:"), std::string::npos) << log->Records()[0].text;
}

TEST_F(MsgDBFiles, LoadsShareOneCopyWhileHeldAndReadTheFileAgainAfterwards) {
  WriteDB("t_share", "0x1\told\n");
  GXPtr<IGXMsgDB> a = Load("t_share");
  GXPtr<IGXMsgDB> b = Load("t_share");
  EXPECT_EQ(a.get(), b.get());
  // Two loads allow two unloads and the third fails, although a and b still hold the database:
  // unloads are counted against loads, not against handles.
  GXUnloadMsgDB(nullptr, "t_share", 0);
  GXUnloadMsgDB(nullptr, "t_share", 0);
  EXPECT_NE(GXUnloadMsgDB(nullptr, "t_share", 0), GX_OK);  // more unloads than loads

  WriteDB("t_share", "0x1\tnew\n");
  EXPECT_EQ(Take(GXGetMsgStr(a.get(), 0x1, -1)), "old");  // handles outlive the unloads
  GXPtr<IGXMsgDB> c = Load("t_share");
  EXPECT_EQ(c.get(), a.get());  // still held: shared, not read again
  GXUnloadMsgDB(nullptr, "t_share", 0);
  // With the loads already undone, dropping the last handle ends the shared copy, and the next
  // load reads the rewritten file.
  a.reset();
  b.reset();
  c.reset();

  GXPtr<IGXMsgDB> d = Load("t_share");
  GXUnloadMsgDB(nullptr, "t_share", 0);
  EXPECT_EQ(Take(GXGetMsgStr(d.get(), 0x1, -1)), "new");
}

TEST_F(MsgDBFiles, ConcurrentLoadsAndReleasesShareSafely) {
  WriteDB("t_race", "0x1\tvalue %d\n");
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 300; ++i) {
        IGXMsgDB* db = nullptr;
        GXLoadMsgDB(nullptr, "t_race", 0, &db);
        // Undone before the text is used, so only this thread's handle keeps the database alive
        // while it formats. Other threads may meanwhile drop the last use and load the file again.
        GXUnloadMsgDB(nullptr, "t_race", 0);
        // A failed load would leave db null and give the "message 0x..." form, which counts as
        // wrong here instead of crashing.
        if (Take(GXGetMsgStr(db, 0x1, 2, static_cast<long>(t), -1)) != "value " + std::to_string(t)) ++wrong;
        if (db) db->Release();
      }
    });
  }
  for (std::thread& th : threads) th.join();
  EXPECT_EQ(wrong.load(), 0);
}

TEST_F(MsgDBFiles, DirectoryComesFromTheSettingThenTheEnvironmentThenBesideTheLibrary) {
  EXPECT_EQ(GXGetMsgDBDir(), m_dir.string());
  GXSetMsgDBDir(nullptr);
  const char* saved = std::getenv("GX_MSGDB_DIR");
  // Copied because setenv and unsetenv may invalidate the pointer that getenv returned.
  std::string savedValue = saved ? saved : "";
  setenv("GX_MSGDB_DIR", "/from/env", 1);
  EXPECT_EQ(GXGetMsgDBDir(), "/from/env");
  unsetenv("GX_MSGDB_DIR");
  // Only the end of the path is checked, since its start depends on where the library lies.
  std::string beside = GXGetMsgDBDir();
  EXPECT_TRUE(beside.ends_with("/share/gx/msg")) << beside;
  // If the variable was not set before, the unsetenv above has already restored that state.
  if (saved) setenv("GX_MSGDB_DIR", savedValue.c_str(), 1);
}

TEST_F(MsgDBFiles, NLSModuleHandsOutTheDatabaseOfAFacility) {
  WriteDB("gxreqstep", "0x800C0004\tAccess to %s refused\n");
  GXPtr<IGXModuleNLS> nls;
  ASSERT_EQ(GXCreateModuleNLS(nls.put()), GX_OK);

  GXPtr<IGXMsgDB> byFacility, byId;
  // The look-up takes a bare facility or a whole id: 0x800C0004 carries 0x0C above its low 16
  // bits. Both lead to gxreqstep and, through the process cache, to the same object.
  ASSERT_EQ(nls->GetMsgDB(0x0C, byFacility.put()), GX_OK);
  ASSERT_EQ(nls->GetMsgDB(0x800C0004, byId.put()), GX_OK);
  EXPECT_EQ(byFacility.get(), byId.get());
  EXPECT_EQ(Take(GXGetMsgStr(byId.get(), 0x800C0004, 0, "{X}", -1)), "Access to {X} refused");

  IGXMsgDB* none = reinterpret_cast<IGXMsgDB*>(0x1);
  EXPECT_NE(nls->GetMsgDB(0x7F0, &none), GX_OK);  // facility without a database
  EXPECT_EQ(none, nullptr);
  // Set to the bogus pointer again, as the failed call before has left it null.
  none = reinterpret_cast<IGXMsgDB*>(0x1);
  EXPECT_NE(nls->GetMsgDB(0x0B, &none), GX_OK);  // "gxreq": no file here
  EXPECT_EQ(none, nullptr);
}

}  // namespace
