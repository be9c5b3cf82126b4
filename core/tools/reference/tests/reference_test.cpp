// The settings and messages references against the code: the checked-in
// documents are what gxreference makes, every configuration value the code
// reads by a literal name is declared by a row, and the rows themselves hold
// together.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "reference_render.h"

namespace {

std::filesystem::path SourceRoot() {
  const char* root = std::getenv("GX_SOURCE_DIR");
  return root ? root : ".";
}

std::string Read(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(Reference, CheckedInDocumentsAreWhatTheCodeMakes) {
  for (const GXReferenceDocument& document : GXMakeReference(SourceRoot())) {
    SCOPED_TRACE(document.path.string());
    EXPECT_TRUE(Read(document.path) == document.expected)
        << "run build/default/bin/gxreference " << SourceRoot().string() << " and commit the documents";
  }
}

// A row added to a module's table without its line in the reference is a
// drift the comparison above sees.
TEST(Reference, ARowWithoutItsLineIsADrift) {
  const std::string checkedIn = Read(SourceRoot() / "docs/configuration.md");
  std::vector<GXReferenceModule> modules(GXReferenceModules().begin(), GXReferenceModules().end());
  ASSERT_FALSE(modules.empty());
  std::vector<GXSettingRow> rows(modules[0].settings.begin(), modules[0].settings.end());
  rows.push_back({.path = "REQ", .name = "NewSetting", .description = "added without its line"});
  modules[0].settings = rows;
  EXPECT_NE(GXWithGenerated(checkedIn, GXRenderSettings(modules)), checkedIn);
  EXPECT_NE(GXRenderSettings(modules).find("`REQ\\NewSetting`"), std::string::npos);
}

// A default outside its own bounds would never be what a module uses after
// a refused value; two rows of one key and name would be read as one.
TEST(Reference, RowsHoldTogether) {
  for (const GXReferenceModule& module : GXReferenceModules()) {
    SCOPED_TRACE(module.name);
    std::set<std::string> keys;
    std::set<uint16_t> ids;
    for (const GXSettingRow& row : module.settings) {
      SCOPED_TRACE(row.name);
      EXPECT_TRUE(keys.insert(std::string(row.path) + "\\" + row.name).second) << "declared twice";
      EXPECT_TRUE(row.description && row.description[0]) << "a row says what it does";
      if (row.adminId) {
        EXPECT_TRUE(ids.insert(row.adminId).second) << "administration id used twice";
      }
      if (row.floorId) {
        EXPECT_NE(GXFindSettingRow(module.settings, row.floorId), nullptr) << "floor row missing";
      }
      if (row.type != GXSettingType::Text) {
        EXPECT_LE(row.min, row.max);
        EXPECT_TRUE(GXSettingInBounds(row, row.defaultValue)) << "default outside its bounds";
      }
    }
  }
}

TEST(Reference, BoundedValueTakesTheRowsRule) {
  const GXSettingRow keptZero{.name = "A", .defaultValue = 5, .min = 0, .max = 10};
  const GXSettingRow zeroDefault{.name = "B", .defaultValue = 5, .min = 0, .max = 10, .zero = kZeroDefault};
  struct Case {
    const GXSettingRow* row;
    bool found;
    int64_t read;
    int64_t used;
  } cases[] = {
      {&keptZero, false, 7, 5},    {&keptZero, true, 7, 7},    {&keptZero, true, 0, 0},
      {&keptZero, true, 11, 5},    {&keptZero, true, -1, 5},   {&zeroDefault, true, 0, 5},
      {&zeroDefault, true, 10, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.row->name) + " read " + std::to_string(c.read));
    EXPECT_EQ(GXSettingBounded(*c.row, c.found, c.read), c.used);
  }
}

TEST(Reference, MessageDatabaseGivesTitleTextsAndAdvice) {
  const GXReferenceMessages db = GXReadMessageDatabase("gxtest",
                                                       "# Messages of the test (facility 0x99).\n"
                                                       "0x80990001\tFirst %s\n"
                                                       "#: Check the first thing.\n"
                                                       "#: Then the second.\n"
                                                       "\n"
                                                       "# a later comment is no title\n"
                                                       "0x80990002\tSecond\r\n"
                                                       "not a line\n"
                                                       "0xZZ\tbad id\n");
  EXPECT_EQ(db.title, "Messages of the test (facility 0x99).");
  ASSERT_EQ(db.messages.size(), 2u);
  EXPECT_EQ(db.messages[0].id, 0x80990001u);
  EXPECT_EQ(db.messages[0].text, "First %s");
  EXPECT_EQ(db.messages[0].advice, "Check the first thing. Then the second.");
  EXPECT_EQ(db.messages[1].advice, "");
  const std::string table = GXRenderMessages(std::span(&db, 1));
  EXPECT_NE(table.find("| 0x80990001 | First %s | Check the first thing. Then the second. |"), std::string::npos);
}

TEST(Reference, ResultCodesAreReadFromTheHeader) {
  const GXReferenceMessages db = GXReadResultCodes(
      "constexpr HRESULT GXE_A = 0x8024000D;  // object not available | or gone\n"
      "constexpr HRESULT GXE_B = 0x80240002;\n",
      "# advice\n0x8024000D\tLook at the log.\n0x80240002\tNot a code with a comment.\n");
  ASSERT_EQ(db.messages.size(), 1u);
  EXPECT_EQ(db.messages[0].id, 0x8024000Du);
  EXPECT_EQ(db.messages[0].advice, "Look at the log.");
  EXPECT_NE(GXRenderMessages(std::span(&db, 1)).find("object not available \\| or gone (GXE_A)"), std::string::npos);
}

TEST(Reference, GeneratedPartReplacesOnlyWhatFollowsTheMarker) {
  const std::string prose = "# Title\n\nHand-written.\n";
  const std::string once = GXWithGenerated(prose, "table 1\n");
  EXPECT_EQ(once.rfind(prose, 0), 0u);
  EXPECT_EQ(GXWithGenerated(once, "table 2\n"), prose + "\n" + std::string(kGeneratedMarker) + "\ntable 2\n");
}

// Reads of configuration values by a literal name that no row declares yet:
// the modules not moved onto rows. Moving one removes its lines; a line that
// is declared by now, or no longer read, fails the test, so the table only
// shrinks.
const std::set<std::pair<std::string, std::string>> kNotYetOnRows = {
#include "reads_not_on_rows.inc"
};

TEST(Reference, EveryLiteralReadIsDeclaredByARow) {
  std::set<std::string> declared;
  for (const GXReferenceModule& module : GXReferenceModules())
    for (const GXSettingRow& row : module.settings) declared.insert(row.name);

  // GXGDS*Get*(first, "path" or constant, "name", ...) and
  // GXGDSGetKeyValue*(key, "name", ...).
  const std::regex pathForm(R"re(GXGDS(?:Current|CurrentHier|CurrentEngine)Get(?:Long|String|Text)\s*\(\s*[^,;]+,\s*[^,;]+,\s*"([^"]+)")re");
  const std::regex keyForm(R"re(GXGDSGetKeyValue(?:Long|String|Text)\s*\(\s*[^,;]+,\s*"([^"]+)")re");
  std::set<std::pair<std::string, std::string>> undeclared;
  const std::filesystem::path root = SourceRoot();
  for (const char* top : {"core", "platform"}) {
    for (auto it = std::filesystem::recursive_directory_iterator(root / top);
         it != std::filesystem::recursive_directory_iterator(); ++it) {
      const std::string leaf = it->path().filename().string();
      if (it->is_directory() && (leaf == "tests" || leaf == "build")) {
        it.disable_recursion_pending();
        continue;
      }
      const std::string ext = it->path().extension().string();
      if (!it->is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
      const std::string text = Read(it->path());
      const std::string file = std::filesystem::relative(it->path(), root).generic_string();
      for (const std::regex* form : {&pathForm, &keyForm})
        for (auto m = std::sregex_iterator(text.begin(), text.end(), *form); m != std::sregex_iterator(); ++m)
          if (!declared.count((*m)[1].str())) undeclared.insert({file, (*m)[1].str()});
    }
  }
  std::ostringstream missing, stale;
  for (const auto& read : undeclared)
    if (!kNotYetOnRows.count(read)) missing << "    {\"" << read.first << "\", \"" << read.second << "\"},\n";
  for (const auto& listed : kNotYetOnRows)
    if (!undeclared.count(listed)) stale << "    {\"" << listed.first << "\", \"" << listed.second << "\"},\n";
  EXPECT_TRUE(missing.str().empty()) << "read by a literal name no row declares (give the module's surface a row):\n"
                                     << missing.str();
  EXPECT_TRUE(stale.str().empty()) << "declared or no longer read: remove from reads_not_on_rows.inc:\n"
                                   << stale.str();
}

}  // namespace
