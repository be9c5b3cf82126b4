// The configuration directory: reads with defaults, writes, the key
// interface, sharing the file between processes, and damaged files.
#include "gx/gds.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "gx/context_functions.h"
#include "gx/engine_identity.h"
#include "gx/iids.h"
#include "gx/ptr.h"

namespace {

namespace fs = std::filesystem;

// Filled by CaptureReport and emptied in SetUp, so a test can count how often the store complained
// as well as what it said. It is global because the reporter is a plain function without a context
// argument.
std::vector<std::string> g_reports;
// Copies the text, so the tests don't depend on how long the reporter's caller keeps its buffer.
void CaptureReport(HRESULT, const char* message) { g_reports.emplace_back(message); }

// An instance with engines 0, 1 and 2, some module settings and a comment.
constexpr const char* kInstanceFile = R"(# settings of the first instance
[SOFTWARE\Brevanta\Application Server\4.0\CCS0\REQ]
ThreadMax = 64
StepMax = 200
Banner = "hello"

[SOFTWARE\Brevanta\Application Server\4.0\CCS0\ENG]
Main = "2"

[SOFTWARE\Brevanta\Application Server\4.0\CCS0\ENG\0]
Host = "127.0.0.1"
Port = 9000

[SOFTWARE\Brevanta\Application Server\4.0\CCS0\ENG\1]
Host = "127.0.0.3"
Port = 9001
ID = 3000

[SOFTWARE\Brevanta\Application Server\4.0\CCS0\ENG\1\REQ]
ThreadMax = 10

[SOFTWARE\Brevanta\Application Server\4.0\CCS0\ENG\2]
Host = "192.168.1.10"
Port = 9002
)";

// Gives each test its own directory with a path for a configuration file that does not exist yet;
// the test writes it when it needs one. The store, the reporter and the engine identity are
// process-wide, so SetUp sets all three again and a test may change them freely.
class GdsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "gds_test_XXXXXX").string();
    // mkdtemp replaces the X's in the string it is given with a unique ending, so the pattern must
    // be writable and holds the real name afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    m_dir = pattern;
    m_path = m_dir + "/gx.conf";
    // Points the store at this test's file. Some tests call it again with the same path to make
    // the store forget its tree and read the file afresh.
    GXGDSSetConfigFile(m_path.c_str());
    GXGDSSetReporter(CaptureReport);
    // Sets whose keys count as current: paths are then taken below CCS0, and the engine functions
    // use CCS0\ENG\1. Tests that switch to another engine or instance leave that for the next
    // SetUp to undo.
    GXSetEngineIdentity("CCS0", 1);
    g_reports.clear();
  }
  void TearDown() override {
    // The reporter goes back to its default before the files are deleted, so their loss can't be
    // added to the captured reports.
    GXGDSSetReporter(nullptr);
    fs::remove_all(m_dir);
  }

  // Written beside and renamed in, as any careful editor does. The store
  // looks at the file once per interval; `noticed` makes it look now, as
  // the time having passed would.
  void WriteConf(const std::string& text, bool noticed = true) {
    std::string temp = m_path + ".edit";
    // The temporary stream is closed at the end of the statement, so the whole text is written
    // before the rename. Both names are in one directory, where a rename swaps the file in one
    // step: a reader finds the old text or the new one, not half of it.
    std::ofstream(temp, std::ios::binary) << text;
    fs::rename(temp, m_path);
    if (noticed) GXGDSRefresh();
  }
  // Reads the bytes as they are, so tests can compare the file exactly and detect any rewrite,
  // even one that keeps the values.
  std::string ReadConf() const {
    std::ifstream in(m_path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // Opens by the full path from the root, not below the current instance. On failure it records
  // the error and returns an empty pointer, so callers check the result before using it.
  GXPtr<IGXGDSKey> Open(const char* path) {
    GXPtr<IGXGDSKey> key;
    EXPECT_EQ(GXGDSOpenKey(path, key.put()), GX_OK) << path;
    return key;
  }

  std::string m_dir;
  std::string m_path;
};

// The full path of the instance that SetUp makes current. Tests use it where they need a key
// object for the instance itself.
constexpr const char* kInstanceKey = R"(SOFTWARE\Brevanta\Application Server\4.0\CCS0)";

// --- Reads and writes below the current keys -------------------------------

TEST_F(GdsTest, ReadsNumbersWithDefaults) {
  WriteConf(kInstanceFile);
  struct Case {
    const char* subPath;
    const char* name;
    HRESULT result;
    unsigned long value;
  } cases[] = {
      {"REQ", "ThreadMax", GX_OK, 64},
      {"req", "threadmax", GX_OK, 64},  // names ignore case
      {"\\REQ\\", "StepMax", GX_OK, 200},
      {"REQ", "ThreadMin", GXE_GDS_NOTFOUND, 8},
      {"NOSUCH", "ThreadMax", GXE_GDS_NOTFOUND, 8},
      {"REQ", "Banner", GXE_GDS_WRONGTYPE, 8},
      {"REQ\\\\X", "ThreadMax", GXE_GDS_INVALID, 8},
  };
  for (const Case& c : cases) {
    // A value that is neither in the file nor the default, so a call that leaves it unwritten is
    // caught.
    unsigned long value = 12345;
    EXPECT_EQ(GXGDSCurrentGetLong(nullptr, c.subPath, c.name, &value, 8), c.result) << c.name;
    EXPECT_EQ(value, c.value) << c.subPath << " " << c.name;
  }
}

TEST_F(GdsTest, ReadsTextsWithDefaultsAndNeverOverflows) {
  WriteConf(kInstanceFile);
  char buffer[16];
  EXPECT_EQ(GXGDSCurrentGetString(nullptr, "REQ", "Banner", buffer, sizeof buffer, "dflt"), GX_OK);
  EXPECT_STREQ(buffer, "hello");
  EXPECT_EQ(GXGDSCurrentGetString(nullptr, "REQ", "Missing", buffer, sizeof buffer, "dflt"),
            GXE_GDS_NOTFOUND);
  EXPECT_STREQ(buffer, "dflt");
  // A null default is allowed for texts and gives an empty string, so the buffer ends up
  // terminated either way.
  EXPECT_EQ(GXGDSCurrentGetString(nullptr, "REQ", "Missing", buffer, sizeof buffer, nullptr),
            GXE_GDS_NOTFOUND);
  EXPECT_STREQ(buffer, "");

  // The size passed is 5, so the last byte lies just outside and guards against overrun. The
  // stored text does not fit, and the default is written instead, cut to four characters and a
  // zero: "defaulted" becomes "defa".
  char small[6] = {'x', 'x', 'x', 'x', 'x', '!'};  // "hello" needs 6 with its zero: one short
  EXPECT_EQ(GXGDSCurrentGetString(nullptr, "REQ", "Banner", small, 5, "defaulted"),
            GXE_GDS_TOOSMALL);
  EXPECT_STREQ(small, "defa");
  EXPECT_EQ(small[5], '!');
}

TEST_F(GdsTest, WrittenValuesReadBackAndKeepTheFileReadable) {
  WriteConf(kInstanceFile);
  // Holds a quote, a backslash, a line break and a tab, each of which would end or garble a line
  // if written as it is. They survive just when writing escapes them and reading undoes it.
  const std::string awkward = "say \"hi\"\\ there\nsecond line\ttab";
  ASSERT_EQ(GXGDSCurrentSetLong(nullptr, "REQ", "ThreadMin", 4), GX_OK);
  ASSERT_EQ(GXGDSCurrentSetLong(nullptr, "REQ", "threadmax", 32), GX_OK);  // replaces ThreadMax
  // Neither NEW nor DEEP exists yet: a write creates the keys on the way.
  ASSERT_EQ(GXGDSCurrentSetString(nullptr, "NEW\\DEEP", "Text", awkward.c_str()), GX_OK);

  // A fresh load of the file, not the cache, must give the same values.
  GXGDSSetConfigFile(m_path.c_str());
  unsigned long value = 0;
  EXPECT_EQ(GXGDSCurrentGetLong(nullptr, "REQ", "ThreadMin", &value, 0), GX_OK);
  EXPECT_EQ(value, 4u);
  EXPECT_EQ(GXGDSCurrentGetLong(nullptr, "REQ", "ThreadMax", &value, 0), GX_OK);
  EXPECT_EQ(value, 32u);
  char text[64];
  EXPECT_EQ(GXGDSCurrentGetString(nullptr, "new\\deep", "text", text, sizeof text, ""), GX_OK);
  EXPECT_EQ(text, awkward);

  std::string file = ReadConf();
  EXPECT_NE(file.find("# settings of the first instance"), std::string::npos);  // comment kept
  EXPECT_NE(file.find("ThreadMax = 32"), std::string::npos);  // the name as first written
  EXPECT_EQ(file.find("threadmax"), std::string::npos);
  EXPECT_EQ(GXGDSRefresh(), GX_OK);
  // The store must accept its own output: a file it wrote and could not read without complaint
  // would block later writes.
  EXPECT_TRUE(g_reports.empty());
}

// The current engine is 1. ThreadMax stands in both places, 10 for the engine and 64 for the
// instance, and the engine's wins; StepMax stands below the instance alone and is found there on
// the second try. The default is used when both tries fail.
TEST_F(GdsTest, HierarchyLooksAtTheEngineKeyFirst) {
  WriteConf(kInstanceFile);
  unsigned long value = 0;
  EXPECT_EQ(GXGDSCurrentHierGetLong(nullptr, "REQ", "ThreadMax", &value, 1, 0, 0x201), GX_OK);
  EXPECT_EQ(value, 10u);  // ENG\1\REQ
  EXPECT_EQ(GXGDSCurrentHierGetLong(nullptr, "REQ", "StepMax", &value, 1, 0, 0x201), GX_OK);
  EXPECT_EQ(value, 200u);  // only below the instance
  EXPECT_EQ(GXGDSCurrentHierGetLong(nullptr, "REQ", "Nowhere", &value, 7, 0, 0x201),
            GXE_GDS_NOTFOUND);
  EXPECT_EQ(value, 7u);

  GXSetEngineIdentity("CCS0", 0);  // engine 0 has no REQ key of its own
  EXPECT_EQ(GXGDSCurrentHierGetLong(nullptr, "REQ", "ThreadMax", &value, 1, 0, 0x201), GX_OK);
  EXPECT_EQ(value, 64u);

  // Creates ENG\0\REQ, which was missing, and puts the value there. From now on the lookup stops
  // at 3, while a read of the instance's REQ still gives 64.
  ASSERT_EQ(GXGDSCurrentEngineSetLong(nullptr, "REQ", "ThreadMax", 3), GX_OK);
  EXPECT_EQ(GXGDSCurrentHierGetLong(nullptr, "REQ", "ThreadMax", &value, 1, 0, 0x201), GX_OK);
  EXPECT_EQ(value, 3u);
  EXPECT_EQ(GXGDSCurrentGetLong(nullptr, "ENG\\0\\REQ", "ThreadMax", &value, 1), GX_OK);
  EXPECT_EQ(GXGDSCurrentGetLong(nullptr, "REQ", "ThreadMax", &value, 1), GX_OK);
  EXPECT_EQ(value, 64u);  // the instance's own value untouched
}

// One lookup for every type: the engine's key wins as soon as it holds the
// name; a value there of another type is reported, not passed over.
TEST_F(GdsTest, HierarchyOfTextsKeysAndMistypedValues) {
  WriteConf(kInstanceFile);
  std::string text = "untouched";
  EXPECT_EQ(GXGDSCurrentHierGetText(nullptr, "REQ", "Banner", &text), GX_OK);
  EXPECT_EQ(text, "hello");  // only below the instance
  // Long enough that a fixed buffer of ordinary size would cut it, and placed in the engine's key
  // so that it also hides the instance's "hello".
  ASSERT_EQ(GXGDSCurrentSetString(nullptr, "ENG\\1\\REQ", "Banner", std::string(4000, 'b').c_str()), GX_OK);
  EXPECT_EQ(GXGDSCurrentHierGetText(nullptr, "REQ", "Banner", &text), GX_OK);
  EXPECT_EQ(text, std::string(4000, 'b')) << "the engine's, of any length";
  text = "untouched";
  // ThreadMax is a number. Unlike the functions with a default, the text lookup leaves the
  // caller's string alone on failure, so a caller can put its default there beforehand.
  EXPECT_EQ(GXGDSCurrentHierGetText(nullptr, "REQ", "ThreadMax", &text), GXE_GDS_WRONGTYPE);
  EXPECT_EQ(text, "untouched");

  // A text now hides the instance's number of the same name. Falling back to 200 would conceal the
  // mistake in the engine's settings, so the error is reported and the default given.
  ASSERT_EQ(GXGDSCurrentSetString(nullptr, "ENG\\1\\REQ", "StepMax", "many"), GX_OK);
  unsigned long value = 0;
  EXPECT_EQ(GXGDSCurrentHierGetLong(nullptr, "REQ", "StepMax", &value, 5, 0, 0x201), GXE_GDS_WRONGTYPE);
  EXPECT_EQ(value, 5u) << "the default, not the instance's 200";

  // Chooses a whole key, not a value: it is the engine's REQ if there is one and the instance's
  // otherwise. Reads through it don't fall back value by value. The function returns a reference
  // the caller owns, hence Adopt.
  GXPtr<IGXGDSKey> key = GXPtr<IGXGDSKey>::Adopt(GXGDSCurrentHierKey(nullptr, "REQ"));
  ASSERT_TRUE(key);
  EXPECT_EQ(GXGDSGetKeyValueText(key.get(), "StepMax", &text), GX_OK) << "ENG\\1\\REQ";
  EXPECT_EQ(text, "many");
  EXPECT_EQ(GXGDSGetKeyValueText(key.get(), "ThreadMax", &text), GXE_GDS_WRONGTYPE);
  // Engine 0 has no REQ key, so the same call now yields the instance's key, where StepMax is
  // still the number 200.
  GXSetEngineIdentity("CCS0", 0);
  key = GXPtr<IGXGDSKey>::Adopt(GXGDSCurrentHierKey(nullptr, "REQ"));
  ASSERT_TRUE(key);
  EXPECT_EQ(GXGDSGetKeyValueLong(key.get(), "StepMax", &value), GX_OK) << "the instance's key";
  EXPECT_EQ(value, 200u);
  EXPECT_EQ(GXGDSCurrentHierKey(nullptr, "NOWHERE"), nullptr);
}

// Each name here would be read back as something else if written: an equals sign would split it, a
// leading # would make it a comment, a [ a header, a line break two lines. They must be refused
// before the file is touched, which the comparison at the end verifies byte for byte.
TEST_F(GdsTest, RefusesWhatTheFileCannotHold) {
  WriteConf(kInstanceFile);
  GXPtr<IGXGDSKey> req = Open(R"(SOFTWARE\Brevanta\Application Server\4.0\CCS0\REQ)");
  ASSERT_TRUE(req);
  uint32_t four = 4;
  struct Case {
    const char* name;
    unsigned long type;
    unsigned long size;
  } cases[] = {
      {"a=b", 4, 4},      {"", 4, 4},        {" padded", 4, 4},
      {"#comment", 4, 4}, {"[header", 4, 4}, {"line\nbreak", 4, 4},
      {"Binary", 3, 4},   {"Short", 4, 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(req->SetValue(c.name, c.type, &four, c.size), GXE_GDS_INVALID) << c.name;
  }
  // 1ul << 32 is 4294967296, one more than 32 bits can hold. Refusing it avoids storing the
  // truncated value 0.
  EXPECT_EQ(GXGDSCurrentSetLong(nullptr, "REQ", "Huge", 1ul << 32), GXE_GDS_INVALID);
  EXPECT_EQ(GXGDSCurrentSetLong(nullptr, "BAD\\\\PATH", "X", 1), GXE_GDS_INVALID);
  EXPECT_EQ(GXGDSCurrentSetLong(nullptr, "BAD\\ SPACE", "X", 1), GXE_GDS_INVALID);
  EXPECT_EQ(ReadConf(), kInstanceFile);
}

// A process may start before its configuration exists. A missing file counts as an empty tree, not
// as a damaged one, so reads give NOTFOUND and the default.
TEST_F(GdsTest, CurrentKeysAreNullWithoutTheirKeys) {
  EXPECT_EQ(GXGDSCurrent(nullptr), nullptr);  // no file at all: an empty tree
  unsigned long value = 0;
  EXPECT_EQ(GXGDSCurrentGetLong(nullptr, "REQ", "ThreadMax", &value, 64), GXE_GDS_NOTFOUND);
  EXPECT_EQ(value, 64u);

  WriteConf(kInstanceFile);
  GXPtr<IGXGDSKey> instance = GXPtr<IGXGDSKey>::Adopt(GXGDSCurrent(nullptr));
  GXPtr<IGXGDSKey> engine = GXPtr<IGXGDSKey>::Adopt(GXGDSCurrentEngine(nullptr));
  ASSERT_TRUE(instance);
  ASSERT_TRUE(engine);
  EXPECT_EQ(GXGDSGetKeyValueLong(engine.get(), "Port", &value), GX_OK);
  EXPECT_EQ(value, 9001u);
  // The instance is still there but has no ENG\7, so the engine's key alone is null. With CCS9 the
  // instance's key is missing as well.
  GXSetEngineIdentity("CCS0", 7);
  EXPECT_EQ(GXGDSCurrentEngine(nullptr), nullptr);
  GXSetEngineIdentity("CCS9", 1);
  EXPECT_EQ(GXGDSCurrent(nullptr), nullptr);
}

TEST_F(GdsTest, ModuleObjectRegistersItselfAndOpensTheRoot) {
  WriteConf(kInstanceFile);
  GXPtr<IGXContext> context = GXPtr<IGXContext>::Adopt(GXCreateContext());
  GXPtr<IGXModuleGDS> module = GXPtr<IGXModuleGDS>::Adopt(GXCreateModuleGDS());
  ASSERT_TRUE(context && module);
  // Init enters the module in the context under its interface name, so that other code finds it
  // there without a pointer to it; the lookup below takes that route.
  EXPECT_EQ(module->Init(context.get()), GX_OK);

  GXPtr<IGXModuleGDS> found;
  ASSERT_EQ(
      GXContextGetObject(context.get(), "IID_IGXModuleGDS", IID_IGXModuleGDS, found.put_void()),
      GX_OK);
  GXPtr<IGXGDSKey> root, eng1;
  ASSERT_EQ(found->GetLocalRoot(root.put()), GX_OK);
  // A path may cross several levels at once: this goes from the root down to the engine without
  // opening the keys between.
  ASSERT_EQ(root->GetSubKey((std::string(kInstanceKey) + "\\ENG\\1").c_str(), eng1.put()), GX_OK);
  unsigned long port = 0;
  EXPECT_EQ(GXGDSGetKeyValueLong(eng1.get(), "Port", &port), GX_OK);
  EXPECT_EQ(port, 9001u);
  EXPECT_EQ(found->InitCache(), GX_OK);
}

// --- The key interface -----------------------------------------------------

TEST_F(GdsTest, GetValueReportsSizesAndNeverWritesPastTheBuffer) {
  WriteConf(kInstanceFile);
  GXPtr<IGXGDSKey> req = Open(R"(SOFTWARE\Brevanta\Application Server\4.0\CCS0\REQ)");
  ASSERT_TRUE(req);

  unsigned long type = 0;
  unsigned long size = 0;
  EXPECT_EQ(req->GetValue("Banner", &type, nullptr, &size), GX_OK);  // size query
  EXPECT_EQ(type, GX_GDS_TYPE_TEXT);
  EXPECT_EQ(size, 6u);

  char buffer[8];
  std::memset(buffer, '#', sizeof buffer);
  // Too small by three. The buffer gets an empty text, so a caller that ignores the error still
  // has a terminated string, and byte 3, the first one outside, keeps its '#'.
  size = 3;
  EXPECT_EQ(req->GetValue("Banner", &type, buffer, &size), GXE_GDS_TOOSMALL);
  EXPECT_EQ(size, 6u);
  EXPECT_EQ(buffer[0], '\0');
  EXPECT_EQ(buffer[3], '#');
  size = sizeof buffer;
  EXPECT_EQ(req->GetValue("Banner", &type, buffer, &size), GX_OK);
  EXPECT_STREQ(buffer, "hello");
  EXPECT_EQ(size, 6u);

  uint32_t number = 0;
  // Two bytes can't hold a 32-bit number. Nothing is written, not even half of it, so number stays
  // 0.
  size = 2;
  EXPECT_EQ(req->GetValue("ThreadMax", &type, &number, &size), GXE_GDS_TOOSMALL);
  EXPECT_EQ(number, 0u);
  size = sizeof number;
  EXPECT_EQ(req->GetValue("ThreadMax", &type, &number, &size), GX_OK);
  EXPECT_EQ(type, GX_GDS_TYPE_NUMBER);
  EXPECT_EQ(size, 4u);
  EXPECT_EQ(number, 64u);
  EXPECT_EQ(req->GetValue("Absent", &type, &number, &size), GXE_GDS_NOTFOUND);
}

TEST_F(GdsTest, EnumeratesSubKeysAndValuesInFileOrder) {
  WriteConf(kInstanceFile);
  GXPtr<IGXGDSKey> eng = Open(R"(SOFTWARE\Brevanta\Application Server\4.0\CCS0\ENG)");
  ASSERT_TRUE(eng);
  std::vector<std::string> names;
  char name[100];
  // The loop has no count to go by: it asks for the next index until the call fails, which is how
  // the end of the list is reported.
  for (unsigned long i = 0;; ++i) {
    // Must be set again in each pass, since the call replaces the room available with the length
    // of the name. Reusing it would shrink the buffer to the previous name's length.
    unsigned long size = sizeof name;
    if (eng->EnumSubKeys(i, name, &size) != GX_OK) break;
    EXPECT_EQ(size, std::strlen(name));
    names.emplace_back(name);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"0", "1", "2"}));

  GXPtr<IGXGDSKey> engine1;
  ASSERT_EQ(eng->GetSubKey("1", engine1.put()), GX_OK);
  struct Seen {
    std::string name;
    unsigned long type;
    std::string data;
  };
  std::vector<Seen> seen;
  for (unsigned long i = 0;; ++i) {
    unsigned long nameSize = sizeof name, type = 0;
    char data[32] = {};
    unsigned long dataSize = sizeof data;
    if (engine1->EnumValues(i, name, &nameSize, &type, data, &dataSize) != GX_OK) break;
    // For a number, data holds the raw bytes and not a text, so they are not turned into a string;
    // the type is checked instead.
    seen.push_back({name, type, type == GX_GDS_TYPE_TEXT ? std::string(data) : std::string()});
  }
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].name, "Host");
  EXPECT_EQ(seen[0].data, "127.0.0.3");
  EXPECT_EQ(seen[1].name, "Port");
  EXPECT_EQ(seen[1].type, GX_GDS_TYPE_NUMBER);
  EXPECT_EQ(seen[2].name, "ID");

  // The two outcomes count differently. On success the size is the length without the zero, 4 for
  // "Host"; on GXE_GDS_TOOSMALL it is the room needed with the zero, 5, so it can be used directly
  // for a larger buffer.
  unsigned long nameSize = 4;  // "Host" needs 5 with its zero
  EXPECT_EQ(engine1->EnumValues(0, name, &nameSize, nullptr, nullptr, nullptr), GXE_GDS_TOOSMALL);
  EXPECT_EQ(nameSize, 5u);
  nameSize = 1;
  EXPECT_EQ(eng->EnumSubKeys(0, name, &nameSize), GXE_GDS_TOOSMALL);
  EXPECT_EQ(nameSize, 2u);
}

// The object for ENG\1 is opened first and kept while its key is deleted, so the test can see what
// becomes of an object whose key has gone.
TEST_F(GdsTest, DeletesValuesAndWholeSubtrees) {
  WriteConf(kInstanceFile);
  GXPtr<IGXGDSKey> instance = Open(kInstanceKey);
  ASSERT_TRUE(instance);
  GXPtr<IGXGDSKey> engine1;
  ASSERT_EQ(instance->GetSubKey("ENG\\1", engine1.put()), GX_OK);

  EXPECT_EQ(engine1->DeleteValue("id"), GX_OK);
  // The name was removed just above in another case, so a second delete finds nothing: names match
  // regardless of case here too.
  EXPECT_EQ(engine1->DeleteValue("ID"), GXE_GDS_NOTFOUND);
  EXPECT_EQ(instance->DeleteKey("eng\\1"), GX_OK);  // with its REQ key
  EXPECT_EQ(instance->DeleteKey("ENG\\1"), GXE_GDS_NOTFOUND);
  // An empty path would name the key itself. It is refused, so a path that came out empty by
  // mistake can't delete a whole instance.
  EXPECT_EQ(instance->DeleteKey(""), GXE_GDS_INVALID);

  GXPtr<IGXGDSKey> gone;
  EXPECT_EQ(instance->GetSubKey("ENG\\1\\REQ", gone.put()), GXE_GDS_NOTFOUND);
  // The key object of a deleted key neither reads nor brings the key back.
  unsigned long value = 0;
  EXPECT_EQ(GXGDSGetKeyValueLong(engine1.get(), "Port", &value), GXE_GDS_NOTFOUND);
  uint32_t port = 1;
  EXPECT_EQ(engine1->SetValue("Port", GX_GDS_TYPE_NUMBER, &port, 4), GXE_GDS_NOTFOUND);
  // Neither the header of the key nor that of its REQ key may remain; both contain this text.
  EXPECT_EQ(ReadConf().find("ENG\\1"), std::string::npos);
  // The neighbour must have survived the deletion of the subtree.
  EXPECT_EQ(GXGDSCurrentGetLong(nullptr, "ENG\\2", "Port", &value, 0), GX_OK);
}

// A key without values must still get a header in the file, or it would be lost with the next
// reading.
TEST_F(GdsTest, CreatedEmptyKeysPersist) {
  WriteConf(kInstanceFile);
  GXPtr<IGXGDSKey> instance = Open(kInstanceKey);
  ASSERT_TRUE(instance);
  GXPtr<IGXGDSKey> created;
  ASSERT_EQ(instance->CreateSubKey("TXNMGR\\ENG4", "", 0, created.put()), GX_OK);
  GXPtr<IGXGDSKey> again;
  EXPECT_EQ(instance->CreateSubKey("txnmgr", "", 0, again.put()), GX_OK);  // opens the present key

  GXGDSSetConfigFile(m_path.c_str());  // read the file afresh
  GXPtr<IGXGDSKey> reopened;
  // The instance object was opened before the file was read again, yet it still works: a key
  // object is not tied to the tree it came from.
  EXPECT_EQ(instance->GetSubKey("TXNMGR\\ENG4", reopened.put()), GX_OK);
  char name[16];
  unsigned long size = sizeof name;
  // Index 0 already fails, so the key came back present and empty.
  EXPECT_EQ(reopened->EnumValues(0, name, &size, nullptr, nullptr, nullptr), GXE_GDS_NOTFOUND);
}

// --- Sharing the file ------------------------------------------------------

TEST_F(GdsTest, ReadersSeeChangesMadeBehindTheirBack) {
  WriteConf(kInstanceFile);
  unsigned long value = 0;
  ASSERT_EQ(GXGDSCurrentGetLong(nullptr, "REQ", "ThreadMax", &value, 0), GX_OK);

  // Reads trust the tree for an interval, without looking at the file; the
  // change shows once the interval has passed.
  std::string edited = kInstanceFile;
  // The replaced text "ThreadMax = 64" is 14 characters long. The search finds the first match,
  // which is the instance's value and not the engine's.
  edited.replace(edited.find("ThreadMax = 64"), 14, "ThreadMax = 5");
  WriteConf(edited, false);
  EXPECT_EQ(GXGDSCurrentGetLong(nullptr, "REQ", "ThreadMax", &value, 0), GX_OK);
  EXPECT_EQ(value, 64u) << "not looked at within the interval";
  std::this_thread::sleep_for(std::chrono::milliseconds(1050));  // the interval is one second
  EXPECT_EQ(GXGDSCurrentGetLong(nullptr, "REQ", "ThreadMax", &value, 0), GX_OK);
  EXPECT_EQ(value, 5u);

  // Appended text belongs to the last header in the file, which is ENG\2, so that is where the
  // value turns up. This edit does not replace the file, so a change in place has to be noticed as
  // well as a rename.
  std::ofstream(m_path, std::ios::app) << "Extra = 1\n";  // edited in place
  EXPECT_EQ(GXGDSRefresh(), GX_OK);
  EXPECT_EQ(GXGDSCurrentGetLong(nullptr, "ENG\\2", "Extra", &value, 0), GX_OK);
}

// The child inherits a copy of the parent's tree, so its write reaches the parent through the file
// alone.
TEST_F(GdsTest, WriteFromAnotherProcessIsSeen) {
  WriteConf(kInstanceFile);
  unsigned long value = 0;
  ASSERT_EQ(GXGDSCurrentGetLong(nullptr, "REQ", "ThreadMax", &value, 0), GX_OK);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  // _exit ends the child without running the parent's exit handlers or flushing its copied
  // streams, and without carrying on with the remaining tests. The outcome travels back as the
  // exit code.
  if (child == 0) _exit(GXGDSCurrentSetLong(nullptr, "REQ", "FromChild", 7) == GX_OK ? 0 : 1);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(GXGDSRefresh(), GX_OK);  // seen at the next check; here now
  EXPECT_EQ(GXGDSCurrentGetLong(nullptr, "REQ", "FromChild", &value, 0), GX_OK);
  EXPECT_EQ(value, 7u);
}

// A write replaces the whole file, so two processes that each read, change and write could undo
// one another. Each write must therefore start from the file as the other left it, with the other
// kept out meanwhile. 40 writes from each side should leave all 80 values.
TEST_F(GdsTest, TwoProcessesWritingAtOnceLoseNothing) {
  WriteConf(kInstanceFile);
  constexpr int kWrites = 40;
  auto writeAll = [](const char* prefix) {
    int failures = 0;
    for (int i = 0; i < kWrites; ++i) {
      std::string name = prefix + std::to_string(i);
      // The comparison adds 1 for a failed write and 0 for a good one, so the loop goes on after a
      // failure and returns the total.
      failures += GXGDSCurrentSetLong(nullptr, "RACE", name.c_str(), i) != GX_OK;
    }
    return failures;
  };
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(writeAll("Child") == 0 ? 0 : 1);
  // Runs while the child is doing the same, and before waitpid: waiting first would make the two
  // take turns.
  EXPECT_EQ(writeAll("Parent"), 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(GXGDSRefresh(), GX_OK);  // the child's last writes: seen at the next check; here now

  for (const char* prefix : {"Child", "Parent"}) {
    for (int i = 0; i < kWrites; ++i) {
      std::string name = prefix + std::to_string(i);
      unsigned long value = 999;
      // The default 999 is outside the values written, 0 to 39, so a lost value can't pass for a
      // stored one.
      EXPECT_EQ(GXGDSCurrentGetLong(nullptr, "RACE", name.c_str(), &value, 999), GX_OK) << name;
      EXPECT_EQ(value, static_cast<unsigned long>(i));
    }
  }
  EXPECT_EQ(GXGDSCurrentGetLong(nullptr, "REQ", "ThreadMax", nullptr, 0), GXE_POINTER);
}

// --- Damaged files ---------------------------------------------------------

TEST_F(GdsTest, EachBadLineIsNamedWithItsLineNumber) {
  struct Case {
    const char* line;
    const char* what;
  } cases[] = {
      {"Orphan = 1", "outside of any key"},
      {"no equals sign", "expected 'name = value'"},
      {"Count = twelve", "unsigned 32-bit number"},
      {"Count = 4294967296", "unsigned 32-bit number"},
      {"Count = -1", "unsigned 32-bit number"},
      {"Text = \"open", "without closing quote"},
      {"Text = \"bad \\q escape\"", "unknown escape"},
      {"Text = \"x\" trailing", "after the closing quote"},
      {" = 1", "bad value name"},
      {"[A\\\\B]", "bad key header"},
      {"[A\\B", "bad key header"},
      {"Port = 2", "appears twice"},  // duplicate of the line before it in [K]
      {"[K]", "appears twice (first at line 2)"},
  };
  for (const Case& c : cases) {
    // Line 1 a comment, line 2 the key, line 3 a good value, line 4 the bad one.
    bool orphan = std::strncmp(c.line, "Orphan", 6) == 0;
    std::string text = orphan ? std::string("# x\n") + c.line + "\n"
                              : std::string("# x\n[K]\nPort = 1\n") + c.line + "\n";
    // Not noticed yet, so the reports are cleared first and the one read by GXGDSRefresh below
    // accounts for the single report expected.
    WriteConf(text, false);
    g_reports.clear();
    EXPECT_EQ(GXGDSRefresh(), GXE_GDS_FILE) << c.line;
    char message[512];
    EXPECT_EQ(GXGDSGetLastError(message, sizeof message), GXE_GDS_FILE);
    // The message begins with the path and the line number, as in "gx.conf:4: ", so whoever reads
    // the log can go straight to the line.
    std::string expected = m_path + ":" + (orphan ? "2" : "4") + ": ";
    EXPECT_NE(std::string(message).find(expected), std::string::npos) << message;
    EXPECT_NE(std::string(message).find(c.what), std::string::npos) << message;
    EXPECT_EQ(g_reports.size(), 1u) << c.line;
  }
}

// A hostile or generated file: keys nested without end are refused with
// their line (the rest of the file still reads, and writes are refused, not
// crashed); a key with a hundred thousand values or children reads in
// linear time (quadratically it would not end within the test's time).
TEST_F(GdsTest, DeepAndLargeFilesAreReadSafely) {
  std::string deep = std::string(kInstanceFile) + "\n[A";
  // 50000 levels in a single header. Code that recursed once per level with no limit could run out
  // of stack here.
  for (int i = 0; i < 50000; ++i) deep += "\\k";
  deep += "]\nX = 1\n";
  WriteConf(deep, false);
  EXPECT_EQ(GXGDSRefresh(), GXE_GDS_FILE);
  char message[512];
  GXGDSGetLastError(message, sizeof message);
  const std::string deepLine = std::to_string(std::count(kInstanceFile, kInstanceFile + std::strlen(kInstanceFile), '\n') + 2);
  EXPECT_NE(std::string(message).find("gx.conf:" + deepLine + ": key nested deeper than 64 levels"),
            std::string::npos) << message;
  unsigned long value = 0;
  EXPECT_EQ(GXGDSCurrentGetLong(nullptr, "REQ", "ThreadMax", &value, 0), GX_OK);
  // The file as a whole still counts as damaged although this value could be read. Writing it back
  // from the tree would drop the refused key.
  EXPECT_EQ(GXGDSCurrentSetLong(nullptr, "REQ", "ThreadMin", 1), GXE_GDS_FILE);
  std::string deepPath = "k";
  // One level and 64 more make 65, past the limit even before the instance's own path is added. A
  // write is held to the same limit as a read, so the store can't create a file that it would then
  // refuse.
  for (int i = 0; i < 64; ++i) deepPath += "\\k";
  WriteConf(kInstanceFile);
  EXPECT_EQ(GXGDSCurrentSetLong(nullptr, deepPath.c_str(), "X", 1), GXE_GDS_INVALID);

  std::string large = kInstanceFile;
  large += "[SOFTWARE\\Brevanta\\Application Server\\4.0\\CCS0\\BIG]\n";
  // 100000 values in a single key. Checking each new name for a duplicate by going through those
  // before it would take about five billion comparisons.
  for (int i = 0; i < 100000; ++i) large += "V" + std::to_string(i) + " = " + std::to_string(i) + "\n";
  for (int i = 0; i < 100000; ++i)
    large += "[SOFTWARE\\Brevanta\\Application Server\\4.0\\CCS0\\MANY\\K" + std::to_string(i) + "]\nN = " +
             std::to_string(i) + "\n";
  WriteConf(large);
  // Asks for the last value added, and in another case, so the lookup has to ignore case at this
  // size too.
  EXPECT_EQ(GXGDSCurrentGetLong(nullptr, "BIG", "v99999", &value, 0), GX_OK) << "names ignore case";
  EXPECT_EQ(value, 99999u);
  EXPECT_EQ(GXGDSCurrentGetLong(nullptr, "MANY\\k77777", "N", &value, 0), GX_OK);
  EXPECT_EQ(value, 77777u);
  // A write rewrites the whole file through the same tree.
  EXPECT_EQ(GXGDSCurrentSetLong(nullptr, "MANY\\K5", "N", 6), GX_OK);
  EXPECT_EQ(GXGDSRefresh(), GX_OK);
  EXPECT_EQ(GXGDSCurrentGetLong(nullptr, "MANY\\K5", "N", &value, 0), GX_OK);
  EXPECT_EQ(value, 6u);
}

TEST_F(GdsTest, DamagedFileKeepsItsGoodLinesAndIsNeverRewritten) {
  std::string damaged = std::string(kInstanceFile) + "Broken line\n";
  WriteConf(damaged);
  unsigned long value = 0;
  EXPECT_EQ(GXGDSCurrentGetLong(nullptr, "REQ", "ThreadMax", &value, 0), GX_OK);
  EXPECT_EQ(value, 64u);
  EXPECT_EQ(GXGDSCurrentGetLong(nullptr, "REQ", "StepMax", &value, 0), GX_OK);
  // The refresh in WriteConf and two reads have looked at this version, and it was reported once.
  // Otherwise each read of a setting would add to the log.
  EXPECT_EQ(g_reports.size(), 1u);  // once for this version of the file, not per read

  EXPECT_EQ(GXGDSCurrentSetLong(nullptr, "REQ", "ThreadMin", 1), GXE_GDS_FILE);
  // Rewriting would lose the line that could not be understood, and with it perhaps a setting
  // someone mistyped. The write is refused and the file left exactly as it was.
  EXPECT_EQ(ReadConf(), damaged);
  char message[512];
  EXPECT_EQ(GXGDSGetLastError(message, sizeof message), GXE_GDS_FILE);
  // The broken line is the last and ends with a line break, so the number of line breaks is its
  // line number: 24 + 1 = 25.
  std::string badLine = std::to_string(std::count(damaged.begin(), damaged.end(), '\n'));
  EXPECT_NE(std::string(message).find("gx.conf:" + badLine + ": "), std::string::npos) << message;

  WriteConf(kInstanceFile);  // repaired
  EXPECT_EQ(GXGDSCurrentSetLong(nullptr, "REQ", "ThreadMin", 1), GX_OK);
  // A good reading clears the last error, so the message describes the present file and not an
  // earlier one.
  EXPECT_EQ(GXGDSGetLastError(message, sizeof message), GX_OK);
  EXPECT_EQ(GXGDSRefresh(), GX_OK);
}

// A running process whose file is damaged under it (an edit caught half
// written, emptied, garbage) goes on with the settings it read last, and
// says so once for each version of the file; a repaired file is read again.
TEST_F(GdsTest, DamagedReloadKeepsTheSettingsReadBefore) {
  const std::string good = kInstanceFile;
  // The cuts imitate a file caught half written. The search from position 40 passes the first
  // header and finds the second, which is cut after 20 characters. The cut after 13 characters
  // leaves "ThreadMax = 6", a valid line with the wrong value, which can be told just by its
  // missing line end.
  const struct {
    const char* what;
    std::string text;
    const char* said;
  } cases[] = {
      {"garbage", "\x7f\x45\x4c\x46 binary\n\x01\x02\n", "gx.conf:1: "},
      {"cut in a header", good.substr(0, good.find("[SOFTWARE", 40) + 20), "caught while being written"},
      // a cut inside a number reads as a smaller number: the missing line end tells
      {"cut in a number", good.substr(0, good.find("ThreadMax = 64") + 13), "caught while being written"},
      {"cut to its comments", "# the settings of this installation\n", "no longer holds this process's key"},
      {"emptied", "", "gx.conf:1: the file is empty"},
      {"blank", "\n  \n", "the file is empty"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from a good tree, read here, since that is the one that has to stay in use.
    WriteConf(good);
    const uint64_t before = GXGDSGeneration();
    g_reports.clear();
    WriteConf(c.text, false);
    EXPECT_EQ(GXGDSRefresh(), GXE_GDS_FILE);
    // The second look finds the same version: it still returns the error, but must not add a
    // report, as the count below shows.
    EXPECT_EQ(GXGDSRefresh(), GXE_GDS_FILE);
    unsigned long value = 0;
    EXPECT_EQ(GXGDSCurrentGetLong(nullptr, "REQ", "ThreadMax", &value, 0), GX_OK);
    EXPECT_EQ(value, 64u);  // from the tree read before
    // The generation marks a change of the settings. It has to stay the same, so that code
    // watching it does not reload for a tree that was not replaced.
    EXPECT_EQ(GXGDSGeneration(), before);
    ASSERT_EQ(g_reports.size(), 1u);
    EXPECT_NE(g_reports[0].find(c.said), std::string::npos) << g_reports[0];
    EXPECT_NE(g_reports[0].find("settings read before stay in use"), std::string::npos);
  }
  std::string changed = good;
  // Another value of the same length, so the file's size is unchanged. Reading 65 shows that the
  // store did not go on holding to the old tree after the damage.
  changed.replace(changed.find("ThreadMax = 64"), 14, "ThreadMax = 65");
  WriteConf(changed);
  unsigned long value = 0;
  EXPECT_EQ(GXGDSCurrentGetLong(nullptr, "REQ", "ThreadMax", &value, 0), GX_OK);
  EXPECT_EQ(value, 65u);
  EXPECT_EQ(GXGDSRefresh(), GX_OK);
}

// --- Engine identity -------------------------------------------------------

TEST_F(GdsTest, EngineAddressesComeFromTheEngineKeys) {
  WriteConf(kInstanceFile);
  EXPECT_EQ(GXGetThisEngineNumber(), 1u);
  // Addresses come in host order with the first part in the top byte: the engine's 127, 0, 0 and 3
  // make 0x7F000003.
  EXPECT_EQ(GXGetThisEngineHost(), 0x7F000003u);
  EXPECT_EQ(GXGetThisEnginePort(), 9001u);
  // "Main" is stored as the text "2", not as a number; it names the engine whose Host and Port are
  // then used.
  EXPECT_EQ(GXGetMainEngineNumber(), 2u);
  EXPECT_EQ(GXGetMainEngineHost(), 0xC0A8010Au);
  EXPECT_EQ(GXGetMainEnginePort(), 9002u);

  // "Main" removed: engine 0 is the main engine.
  GXPtr<IGXGDSKey> eng = Open(R"(SOFTWARE\Brevanta\Application Server\4.0\CCS0\ENG)");
  ASSERT_TRUE(eng);
  ASSERT_EQ(eng->DeleteValue("Main"), GX_OK);
  EXPECT_EQ(GXGetMainEngineNumber(), 0u);
  EXPECT_EQ(GXGetMainEngineHost(), 0x7F000001u);
  EXPECT_EQ(GXGetMainEnginePort(), 9000u);

  GXSetEngineIdentity("CCS0", 5);  // no key of its own
  // An engine without a key has neither address nor port; both are 0, which a caller can test for.
  EXPECT_EQ(GXGetThisEngineHost(), 0u);
  EXPECT_EQ(GXGetThisEnginePort(), 0u);
  // The instance name becomes one part of a key path, where a backslash would split it into two.
  // The refusal leaves the earlier identity in place, as the name read back below shows.
  EXPECT_EQ(GXSetEngineIdentity("A\\B", 1), GXE_GDS_INVALID);
  char instance[8];
  EXPECT_EQ(GXGetEngineInstance(instance, sizeof instance), GX_OK);
  EXPECT_STREQ(instance, "CCS0");
}

TEST(HostAddressTest, TurnsHostTextIntoHostOrderAddresses) {
  struct Case {
    const char* text;
    uint32_t address;
  } cases[] = {
      {"192.168.1.10", 0xC0A8010Au},
      {"127.0.0.1", 0x7F000001u},
      {"localhost", 0x7F000001u},
      {"", 0},
      {nullptr, 0},
      {"no-such-host.invalid", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GXHostStringToINET(c.text), c.address) << (c.text ? c.text : "(null)");
  }
}

}  // namespace
