// What the engine host reads from gx.conf: the module list in start-up
// order, its settings, and which library serves a class id.
#include <gtest/gtest.h>

#include "class_libraries.h"
#include "engine_settings.h"
#include "gx/eventlog.h"
#include "engine_test_support.h"
#include "gx/engine_identity.h"
#include "gx/gds.h"
#include "gx/value.h"
#include "module_list.h"
#include "nls_setup.h"
#include "gx/nls.h"
#include "gx/ptr.h"

namespace gx::engine {
namespace {

using namespace gx::engine::test;

// Ids are compared as text, so a failed expectation prints them in the form used in the
// configuration.
std::string IdText(const GUID& id) {
  char text[GX_GUID_STRING_SIZE];
  GXGUIDToString(&id, text);
  return text;
}

std::vector<std::string> IdTexts(const std::vector<GUID>& ids) {
  std::vector<std::string> texts;
  for (const GUID& id : ids) texts.push_back(IdText(id));
  return texts;
}

// Each test runs as engine 2 of the instance TEST and reads a gx.conf of its own from a temporary
// directory.
class ConfigurationTest : public ::testing::Test {
 protected:
  void SetUp() override { GXSetEngineIdentity("TEST", 2); }
  // The configuration path and the identity belong to the whole process, so both are reset here
  // before m_dir is destroyed; otherwise the next test would start with them.
  void TearDown() override {
    GXGDSSetConfigFile(nullptr);
    GXSetEngineIdentity(nullptr, 0);
  }
  // May be called again within a test: the same file is rewritten and its path set once more, so
  // later reads see the new content.
  void Use(const ConfText& conf) {
    conf.WriteTo(m_dir.File("gx.conf"));
    GXGDSSetConfigFile(m_dir.File("gx.conf").c_str());
  }
  static std::string Instance() { return std::string(kServerRoot) + "TEST"; }
  // The number must match the one SetUp gives to GXSetEngineIdentity, or the engine's own keys
  // would not be found.
  static std::string Engine() { return Instance() + "\\ENG\\2"; }

  TempDir m_dir;
};

// The rows are written out of order on purpose. Compared as numbers, the positions give 1, 2, 10;
// compared as text, "10" would come before "2".
TEST_F(ConfigurationTest, ModulesStartInNumericOrderOfTheirPositions) {
  Use(ConfText()
          .Key(Instance() + "\\MODULES")
          .Text("10", kCfdllId)
          .Text("2", kInlineId)
          .Text("1", kProbeId)
          .Text("first", kAppLogicId)      // not a position
          .Text("3", "libgxsample.so")     // not a class id
          .Number("4", 17));               // not a text
  std::vector<ModuleListProblem> problems;
  EXPECT_EQ(IdTexts(ReadModuleList(&problems)),
            (std::vector<std::string>{kProbeId, kInlineId, kCfdllId}));
  // A bad row is reported and skipped without ending the list: three of the six rows become
  // problems, in the order they were written, and the other three still load.
  ASSERT_EQ(problems.size(), 3u);
  EXPECT_EQ(problems[0].name, "first");
  EXPECT_EQ(problems[1].name, "3");
  EXPECT_EQ(problems[1].value, "libgxsample.so");
  EXPECT_EQ(problems[2].name, "4");
}

// The lists are not merged: engine 2 gets the probe alone, although the instance lists two other
// modules and also uses position 1.
TEST_F(ConfigurationTest, AnEnginesOwnModuleListReplacesTheInstances) {
  Use(ConfText()
          .Key(Instance() + "\\MODULES").Text("1", kInlineId).Text("2", kCfdllId)
          .Key(Engine() + "\\MODULES").Text("1", kProbeId));
  std::vector<ModuleListProblem> problems;
  EXPECT_EQ(IdTexts(ReadModuleList(&problems)), (std::vector<std::string>{kProbeId}));

  // Only the identity changes, not the file. Engine 1 has no list of its own, so the same call now
  // returns the instance's two modules.
  GXSetEngineIdentity("TEST", 1);  // another engine of the instance
  EXPECT_EQ(IdTexts(ReadModuleList(&problems)), (std::vector<std::string>{kInlineId, kCfdllId}));
  EXPECT_TRUE(problems.empty());
}

// Each setting falls back by itself. LogFile is set on both levels and the engine's wins,
// LibraryDir comes from the instance exactly as written, and the module registry, set on neither,
// gets its default below the root passed in.
TEST_F(ConfigurationTest, SettingsFallBackFromEngineToInstanceToDefault) {
  Use(ConfText()
          .Key(Instance() + "\\ENGINE").Text("LogFile", "/var/log/instance.log").Text("LibraryDir", "lib")
          .Key(Engine() + "\\ENGINE").Text("LogFile", "/var/log/engine2.log"));
  EngineSettings settings = ReadEngineSettings("/opt/gx");
  EXPECT_EQ(settings.logFile, "/var/log/engine2.log");
  EXPECT_EQ(settings.libraryDir, "lib");
  EXPECT_EQ(settings.moduleRegistry, "/opt/gx/share/gx/modules.txt");

  // With no ENGINE key on either level, every setting checked below comes from the defaults; the
  // log file's default is an empty name.
  Use(ConfText().Key(Instance()));
  settings = ReadEngineSettings("/opt/gx");
  EXPECT_EQ(settings.logFile, "");
  EXPECT_EQ(settings.libraryDir, "/opt/gx/lib");
  EXPECT_EQ(settings.logLevel, "WARNING") << "per-request INFO records are off by default";
}

TEST(EngineSettings, LogLevelNamesASeverity) {
  EXPECT_EQ(LogLevelSeverity("INFO"), GX_SEV_INFO);
  EXPECT_EQ(LogLevelSeverity("WARNING"), GX_SEV_WARNING);
  EXPECT_EQ(LogLevelSeverity("ERROR"), GX_SEV_ERROR);
  // 0 means that no severity matched. The comparison is exact, so a name in lower case counts as
  // unknown.
  EXPECT_EQ(LogLevelSeverity("info"), 0) << "level names are upper case";
  EXPECT_EQ(LogLevelSeverity(""), 0);
}

// Covers four lookups: a class in both sources takes the class table's path, one known only to the
// registry takes the registry's, a relative name is joined to the library directory, and an
// unknown class gives an empty string.
TEST_F(ConfigurationTest, TheClassTableNamesALibraryBeforeTheRegistryDoes) {
  const std::string moved = "/elsewhere/libmoved.so";
  const std::string relative = "apps/libapp.so";
  Use(ConfText().ClassImp(kInlineId, &moved).ClassImp(kAppLogicId, &relative));
  std::vector<std::string> problems;
  // The inline class is listed here as well as in the class table, with a different library, so
  // the result shows which source wins.
  ModuleRegistry registry = ModuleRegistry::Parse(std::string(kInlineId) + " libgxsample_inline.so\n" +
                                                      kCfdllId + " libgxsample_cfdll.so\n",
                                                  &problems);
  ClassLibraries libraries("/opt/gx/lib", registry);
  GUID inlineId{}, cfdllId{}, appId{}, missingId{};
  GXStringToGUID(kInlineId, &inlineId);
  GXStringToGUID(kCfdllId, &cfdllId);
  GXStringToGUID(kAppLogicId, &appId);
  GXStringToGUID(kMissingId, &missingId);

  EXPECT_EQ(libraries.ModuleLibrary(inlineId), moved);
  EXPECT_EQ(libraries.ModuleLibrary(cfdllId), "/opt/gx/lib/libgxsample_cfdll.so");
  EXPECT_EQ(libraries.ModuleLibrary(appId), "/opt/gx/lib/apps/libapp.so");
  EXPECT_EQ(libraries.ModuleLibrary(missingId), "");
  // The binder takes only what the class table names.
  EXPECT_EQ(libraries.ClassTableLibrary(cfdllId), "");
}

// The language switch and the default environment come from "NLS"; a locale
// that cannot be set up leaves language support off instead of half on.
TEST_F(ConfigurationTest, LanguageSupportFollowsTheConfiguration) {
  struct Case {
    const char* what;
    bool write;
    unsigned long international;
    const char* locale;
    bool expectOn;
    const char* expectLocale;
  };
  const Case cases[] = {
      {"no NLS key", false, 0, "", false, ""},
      {"switched off", true, 0, "C", false, ""},
      {"on with C", true, 1, "C", true, "C"},
      {"on with a locale this machine lacks", true, 1, "xx_YY", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ConfText conf;
    // Gives the instance key a row of its own, so the first case has a configured instance that
    // merely lacks the NLS key.
    conf.Key(Instance()).Number("Dummy", 0);
    if (c.write) conf.Key(Instance() + "\\NLS").Number("International", c.international).Text("Locale", c.locale);
    Use(conf);
    // The cases share process-wide state and their order matters: the last one follows a case that
    // switched support on, so it also shows that a failed locale switches it off again.
    SetUpNLS();
    EXPECT_EQ(GXIsInternational(), c.expectOn);
    // This thread has set no environment of its own, so the call returns the default one, or null
    // when support is off.
    auto env = GXPtr<IGXNLSEnvironment>::Adopt(GXGetThreadNLSEnvironment());
    ASSERT_EQ(static_cast<bool>(env), c.expectOn);
    if (env) {
      char name[64] = {};
      ASSERT_EQ(env->GetLocaleName(name, sizeof name), GX_OK);
      EXPECT_STREQ(name, c.expectLocale);
    }
  }
  // TearDown does not touch the language state, so it is cleared here for the tests that follow.
  GXSetDefaultNLSEnvironment(nullptr);
  GXSetInternational(false);
}

}  // namespace
}  // namespace gx::engine
