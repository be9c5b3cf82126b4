// The class table (AppLogic name, class id, application, library) and how a
// request text names its AppLogic.
#include "gx/class_table.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gx/gds.h"
#include "gx/ptr.h"

namespace {

namespace fs = std::filesystem;

// These ids have to agree with the braced texts in kClassFile, since the tests look classes up by
// one form and compare with the other.
constexpr GUID kHello =
    GX_GUID(0x2F522100, 0x60D5, 0x11CF, 0x96, 0xFB, 0x00, 0x20, 0xAF, 0xED, 0x9A, 0x65);
constexpr GUID kWorld =
    GX_GUID(0x0A0B0C0D, 0x1111, 0x2222, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA);
// Its only entry in the class file sits under a 2.0 key, so lookups by this id or by the name
// Unlisted must fail.
constexpr GUID kUnlisted =
    GX_GUID(0xDEADBEEF, 0x0001, 0x0002, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A);

// Two AppLogics, a key that is no class id and a class without its 1.0 key.
constexpr const char* kClassFile = R"(
[SOFTWARE\Brevanta\Application Server\ClassImp\{2F522100-60D5-11CF-96FB-0020AFED9A65}\1.0]
Name = "Hello"
Library = "libhello.so"
Application = "Demo"
Type = 3000

[SOFTWARE\Brevanta\Application Server\ClassImp\{0a0b0c0d-1111-2222-3344-5566778899aa}\1.0]
Name = "World"
Library = "libworld.so"
Application = "A rather long application name"

[SOFTWARE\Brevanta\Application Server\ClassImp\{7E11A00A-5A3E-4B1D-9C00-00000000A00A}\1.0]
Name = "HelloJava"
JavaClass = "gxexample.HelloJava"
Application = "Demo"
Type = 1000

[SOFTWARE\Brevanta\Application Server\ClassImp\{7E11A00B-5A3E-4B1D-9C00-00000000A00B}\1.0]
Name = "NotJava"
JavaClass = "gxexample.NotJava"
Type = 3000

[SOFTWARE\Brevanta\Application Server\ClassImp\not-a-class-id\1.0]
Name = "Bogus"

[SOFTWARE\Brevanta\Application Server\ClassImp\{DEADBEEF-0001-0002-0304-05060708090A}\2.0]
Name = "Unlisted"
)";

// Each test gets a directory and a configuration file of its own, so a test that writes to the
// table cannot disturb the next.
class ClassTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "class_table_test_XXXXXX").string();
    // mkdtemp replaces the X characters in place, so the string must be writable, and afterwards
    // it holds the real directory name.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    m_dir = pattern;
    std::string path = m_dir + "/gx.conf";
    // The stream is a temporary that is destroyed at the end of this statement. The text is
    // therefore flushed and closed before the path is handed over on the next line.
    std::ofstream(path) << kClassFile;
    GXGDSSetConfigFile(path.c_str());
  }
  void TearDown() override { fs::remove_all(m_dir); }

  std::string m_dir;
};

TEST_F(ClassTableTest, NameGivesClassIdWhichGivesApplicationAndLibrary) {
  // Starts as an id that neither lookup should give, so a call that reports success without
  // writing the result is noticed.
  GUID id = kUnlisted;
  ASSERT_EQ(GXGetAppLogicGUID(nullptr, "Hello", &id), GX_OK);
  EXPECT_EQ(id, kHello);
  ASSERT_EQ(GXGetAppLogicGUID(nullptr, "World", &id), GX_OK);
  EXPECT_EQ(id, kWorld);  // class id text in lower case

  char text[64];
  EXPECT_EQ(GXGetAppLogicApplicationName(nullptr, &kHello, nullptr, text, sizeof text), GX_OK);
  EXPECT_STREQ(text, "Demo");
  EXPECT_EQ(GXGetAppLogicLibrary(nullptr, &kWorld, text, sizeof text), GX_OK);
  EXPECT_STREQ(text, "libworld.so");

  // The name has 30 characters and needs 31 bytes with its terminating zero. Eight bytes cannot
  // hold it, and the result must be an empty string, not a cut-off name.
  char small[8];
  EXPECT_EQ(GXGetAppLogicApplicationName(nullptr, &kWorld, nullptr, small, sizeof small),
            GXE_GDS_TOOSMALL);
  EXPECT_STREQ(small, "");
}

// A class of Type 1000 names its Java class; any other type has none.
TEST_F(ClassTableTest, JavaClassesOfType1000) {
  constexpr GUID kJava = GX_GUID(0x7E11A00A, 0x5A3E, 0x4B1D, 0x9C, 0x00, 0x00, 0x00, 0x00, 0x00, 0xA0, 0x0A);
  constexpr GUID kNative = GX_GUID(0x7E11A00B, 0x5A3E, 0x4B1D, 0x9C, 0x00, 0x00, 0x00, 0x00, 0x00, 0xA0, 0x0B);
  char text[64] = "x";
  EXPECT_EQ(GXGetAppLogicJavaClass(nullptr, &kJava, text, sizeof text), GX_OK);
  EXPECT_STREQ(text, "gxexample.HelloJava");
  // The rows are a class with a JavaClass value but Type 3000, a class without that value, an
  // unlisted id, a short buffer and a null id. The Java name has 19 characters, so a size of 19 is
  // one byte too small for the terminating zero.
  const struct {
    const GUID* id;
    unsigned long size;
    HRESULT answer;
  } refused[] = {{&kNative, 64, GXE_GDS_NOTFOUND},
                 {&kHello, 64, GXE_GDS_NOTFOUND},
                 {&kUnlisted, 64, GXE_GDS_NOTFOUND},
                 {&kJava, 19, GXE_GDS_TOOSMALL},
                 {nullptr, 64, GXE_POINTER}};
  for (const auto& r : refused) {
    // Refilled before each call, so the empty string checked below must have been written by that
    // call and not left by an earlier one.
    std::strcpy(text, "x");
    EXPECT_EQ(GXGetAppLogicJavaClass(nullptr, r.id, text, r.size), r.answer);
    EXPECT_STREQ(text, "");
  }
}

TEST_F(ClassTableTest, UnknownNamesAndClassesAreNotFound) {
  // In turn: the wrong case, a key that is no class id, a class with only a 2.0 key, and the empty
  // name.
  for (const char* name : {"hello", "Bogus", "Unlisted", ""}) {
    // Starts as a real id, so the comparison with IID_INULL proves that a failed lookup clears the
    // result.
    GUID id = kHello;
    EXPECT_EQ(GXGetAppLogicGUID(nullptr, name, &id), GXE_GDS_NOTFOUND) << name;
    EXPECT_EQ(id, IID_INULL);
  }
  char text[16];
  EXPECT_EQ(GXGetAppLogicApplicationName(nullptr, &kUnlisted, nullptr, text, sizeof text),
            GXE_GDS_NOTFOUND);
  EXPECT_EQ(GXGetAppLogicGUID(nullptr, nullptr, nullptr), GXE_POINTER);
}

// The name is changed through a registry key while the table may already have been read. The old
// name must stop working and the new one must give the same class id.
TEST_F(ClassTableTest, FollowsChangesOfTheFile) {
  GXPtr<IGXGDSKey> root;
  ASSERT_EQ(GXGDSGetLocalRoot(root.put()), GX_OK);
  GXPtr<IGXGDSKey> hello;
  ASSERT_EQ(root->GetSubKey(GX_GDS_CLASSIMP_ROOT "\\{2F522100-60D5-11CF-96FB-0020AFED9A65}\\1.0",
                            hello.put()),
            GX_OK);
  const char renamed[] = "Greeting";
  // sizeof counts the terminating zero, so 9 bytes are stored for the 8 letters of Greeting.
  ASSERT_EQ(hello->SetValue(GX_CLASSIMP_NAME, GX_GDS_TYPE_TEXT, renamed, sizeof renamed), GX_OK);

  GUID id;
  EXPECT_EQ(GXGetAppLogicGUID(nullptr, "Hello", &id), GXE_GDS_NOTFOUND);
  EXPECT_EQ(GXGetAppLogicGUID(nullptr, "Greeting", &id), GX_OK);
  EXPECT_EQ(id, kHello);
}

// Request texts as the front door writes them.
TEST_F(ClassTableTest, CrackRequestGuidFindsTheAppLogicToken) {
  // This is 22 bytes long, so the case below reads "[THDR]Bdata=22=" followed by a complete
  // AppLogic token. The walk must skip those 22 bytes by their count. If it searched for the next
  // header instead, it would find Hello and not World.
  const std::string fake = "[THDR]EAppLogic=Hello\n";  // inside a B token's bytes
  // id is compared only when found is 1, so the failing cases leave it empty.
  struct Case {
    const char* label;
    std::string text;
    int found;
    GUID id;
  } cases[] = {
      {"name", "[THDR]EAppLogic=Hello\n[THDR]Fcolor=red\n", 1, kHello},
      {"name after other tokens", "junk[THDR]EPATH=/x\n[THDR]Vn=4\n[THDR]EAppLogic=World\n", 1,
       kWorld},
      {"braced id, even unlisted", "[THDR]EAppLogic={DEADBEEF-0001-0002-0304-05060708090A}\n", 1,
       kUnlisted},
      {"first token decides", "[THDR]EAppLogic=World\n[THDR]EAppLogic=Hello\n", 1, kWorld},
      {"B bytes are not tokens",
       "[THDR]Bdata=" + std::to_string(fake.size()) + "=" + fake + "[THDR]EAppLogic=World\n", 1,
       kWorld},
      {"no token", "[THDR]Fcolor=red\n[THDR]EPATH=/x\n", 0, {}},
      {"form field is not the token", "[THDR]FAppLogic=Hello\n", 0, {}},
      {"unknown name", "[THDR]EAppLogic=Nobody\n", 0, {}},
      {"bad braced id", "[THDR]EAppLogic={2F522100-60D5-11CF}\n", 0, {}},
      {"unknown kind ends the walk", "[THDR]Xoops[THDR]EAppLogic=Hello\n", 0, {}},
      {"B longer than the text", "[THDR]Bdata=999=abc[THDR]EAppLogic=Hello\n", 0, {}},
      {"empty", "", 0, {}},
  };
  for (const Case& c : cases) {
    // An exact-size copy without a terminating zero: a read past the end shows.
    std::vector<char> text(c.text.begin(), c.text.end());
    GUID id = IID_INULL;
    EXPECT_EQ(CrackRequestGuid(nullptr, text.data(), text.size(), &id), c.found) << c.label;
    if (c.found) {
      EXPECT_EQ(id, c.id) << c.label;
    }
  }
}

TEST_F(ClassTableTest, CrackRequestGuidNeverReadsPastTheSize) {
  // The text is 55 bytes with its newline. The last prefix tried has 54 bytes and holds the whole
  // braced id, yet it must still give 0, because the token counts only once its newline is there.
  const std::string whole = "[THDR]EAppLogic={2F522100-60D5-11CF-96FB-0020AFED9A65}\n";
  GUID id = IID_INULL;
  for (size_t size = 0; size < whole.size(); ++size) {
    // The copy is exactly as long as the size passed, so a memory checker can report a read of
    // even one byte beyond it.
    std::vector<char> text(whole.begin(), whole.begin() + size);
    EXPECT_EQ(CrackRequestGuid(nullptr, text.data(), text.size(), &id), 0) << size;
  }
  std::vector<char> text(whole.begin(), whole.end());
  EXPECT_EQ(CrackRequestGuid(nullptr, text.data(), text.size(), &id), 1);
  EXPECT_EQ(id, kHello);
}

}  // namespace
