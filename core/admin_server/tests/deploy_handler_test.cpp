// The deployment registry: handlers loaded from the configuration (keys in
// any case, names and templates past their bounds, templates that splice
// the file into a word), commands run without a shell and their status, the
// archive path and the deployed-archive list.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "deploy_messages.h"
#include "deploy_execute.h"
#include "handler.h"
#include "path_guard.h"
#include "tas_boot.h"
#include "tas_state.h"

namespace gx::tas::deploy {
namespace {

using gx::engine::test::ReadFile;
using gx::tas::test::TasProcessState;

class HandlerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(TasProcessState::Get().Booted());
    m_saved = ReadFile(Conf());
    m_logStart = ReadFile(TasProcessState::Get().LogFile()).size();
    // Records its arguments, one per line.
    m_recorder = m_dir.File("record");
    std::ofstream(m_recorder) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > " << m_dir.File("args")
                              << "\n";
    chmod(m_recorder.c_str(), 0755);
  }
  void TearDown() override {
    m_handler.reset();
    std::ofstream(Conf()) << m_saved;
    GXGDSRefresh();
  }
  static std::string Conf() { return TasProcessState::Get().ConfFile(); }
  // The configuration with `sections` added, and a registry over it.
  Handler& Make(const std::string& sections) {
    std::ofstream(Conf()) << WithoutDeployment() << sections;
    GXGDSRefresh();
    GXPtr<IGXGDSKey> root;
    EXPECT_EQ(GXGDSGetLocalRoot(root.put()), GX_OK);
    m_handler = std::make_unique<Handler>(root.get());
    return *m_handler;
  }
  // The saved configuration without the Deployment keys start-up made.
  std::string WithoutDeployment() const {
    std::string kept;
    bool skip = false;
    for (const std::string& line : gx::engine::test::Lines(m_saved)) {
      if (!line.empty() && line[0] == '[') skip = line.find("\\4.0\\Deployment") != std::string::npos;
      if (!skip) kept += line + "\n";
    }
    return kept;
  }
  std::string Log() const { return ReadFile(TasProcessState::Get().LogFile()).substr(m_logStart); }
  std::vector<std::string> Recorded() const { return gx::engine::test::Lines(ReadFile(m_dir.File("args"))); }

  gx::engine::test::TempDir m_dir;
  std::string m_saved, m_recorder;
  size_t m_logStart = 0;
  std::unique_ptr<Handler> m_handler;
};

constexpr char kHandlers[] = "[SOFTWARE\\Brevanta\\Application Server\\4.0\\Deployment\\Handler\\";

TEST_F(HandlerTest, ConfiguredHandlersAreFoundByActionAndTypeInAnyCase) {
  const std::string longName(100, 'n');
  Handler& h = Make(std::string(kHandlers) + "Install]\nejb = \"true\"\nBad = \"sh -c 'cp %s x'\"\n" +
                    "Open = \"x 'unclosed\"\n" + longName + " = \"true\"\nLong = \"" + std::string(1600, 'l') + "\"\n" +
                    "War = \"" + m_recorder + " %s\"\n" + kHandlers +
                    longName + "]\nx = \"true\"\n");
  const HandlerElement* ejb = h.Find("install", "EJB");
  ASSERT_TRUE(ejb);
  EXPECT_EQ(ejb->text, "true");
  EXPECT_TRUE(h.Find("INSTALL", "war"));
  for (const char* type : {"Bad", "Open", "Long"}) EXPECT_FALSE(h.Find("Install", type)) << type;
  EXPECT_FALSE(h.Find("Install", longName.c_str()));
  EXPECT_FALSE(h.Find(longName.c_str(), "x"));
  const std::string log = Log();
  for (const char* id : {"0x801F0280", "0x801F0281", "0x801F0282", "0x801F0283"})
    EXPECT_NE(log.find(id), std::string::npos) << id << "\n" << log;
  EXPECT_EQ(HandlerKey("Install", "ejb"), "INSTALL:EJB");
  EXPECT_EQ(HandlerKey(std::string(60, 'a').c_str(), std::string(39, 'b').c_str()), "") << "100 characters";
}

TEST_F(HandlerTest, ACommandRunsWithoutAShellAndItsStatusIsTheResult) {
  Handler& h = Make("");
  EXPECT_EQ(h.ProcessFile("Install", "Nothing", "lib/x.so", ""), GX_OK) << "no handler: nothing to run";
  EXPECT_NE(Log().find("0x801F00A5"), std::string::npos) << Log();
  EXPECT_EQ(Log().find("0x801F00A6"), std::string::npos);
  ASSERT_EQ(h.Register("Install", "ok", "true"), GX_OK);
  ASSERT_EQ(h.Register("Install", "fails", "false %s"), GX_OK);
  ASSERT_EQ(h.Register("Install", "missing", "/nonexistent/tool %s"), GX_OK);
  EXPECT_EQ(h.ProcessFile("install", "OK", "a", ""), GX_OK);
  EXPECT_EQ(h.ProcessFile("Install", "fails", "a", ""), GXE_DEPLOY_FAILED);
  EXPECT_EQ(h.ProcessFile("Install", "missing", "a", ""), GXE_DEPLOY_FAILED);
  EXPECT_NE(Log().find("0x801F0284"), std::string::npos) << Log();

  // Quotes, ";", "$" and backticks in the destination and the argument are
  // plain text; the argument's words follow the destination.
  ASSERT_EQ(h.Register("Install", "rec", (m_recorder + " --to 'two words' %s \"%s\" -q").c_str()), GX_OK);
  const std::string touched = m_dir.File("touched");
  const std::string dest = "lib/a b;touch " + touched + ";'\"$HOME`id`";
  const std::string argument = "-v $(touch " + touched + ") `id`;x";
  EXPECT_EQ(h.ProcessFile("Install", "rec", dest.c_str(), argument.c_str()), GX_OK);
  EXPECT_EQ(Recorded(), (std::vector<std::string>{"--to", "two words", dest, "-v", "$(touch", touched + ")", "`id`;x",
                                                   dest, "-v", "$(touch", touched + ")", "`id`;x", "-q"}));
  EXPECT_FALSE(std::filesystem::exists(touched));
  // The template's own "%" sequences stay as they are.
  ASSERT_EQ(h.Register("Install", "percent", (m_recorder + " 100% %d %s").c_str()), GX_OK);
  EXPECT_EQ(h.ProcessFile("Install", "percent", "f", ""), GX_OK);
  EXPECT_EQ(Recorded(), (std::vector<std::string>{"100%", "%d", "f"}));
  EXPECT_EQ(h.Register("Install", "spliced", "sh -c 'cp %s x'"), GXE_DEPLOY_FAILED);
  EXPECT_FALSE(h.Find("Install", "spliced"));
  // A function handler gets type, file text and action.
  ASSERT_EQ(h.Register("Install", "fn",
                       +[](const char* type, const char* file, const char* action) -> HRESULT {
                         return std::string(type) + "|" + file + "|" + action == "fn|f -v|Install" ? 7 : 1;
                       }),
            GX_OK);
  EXPECT_EQ(h.ProcessFile("Install", "fn", "f", "-v"), 7u);
}

TEST_F(HandlerTest, TheArchivePathAndTheDeployedArchives) {
  Handler& h = Make("");
  char path[kJarPathBytes] = "x";
  EXPECT_EQ(h.GetJarPath(path), GXE_DEPLOY_FAILED) << "none set";
  EXPECT_EQ(h.SetJarPath("/srv/jars"), GX_OK);
  EXPECT_EQ(h.GetJarPath(path), GX_OK);
  EXPECT_STREQ(path, "/srv/jars");
  EXPECT_EQ(h.AddJarFile("/srv/jars/a.jar"), GX_OK);
  EXPECT_EQ(h.AddJarFile("/srv/jars/a.jar"), GX_OK);
  EXPECT_EQ(h.AddJarFile("/srv/jars/b.jar"), GX_OK);
  EXPECT_EQ(h.RemoveJarFile("/srv/jars/a.jar"), GX_OK);
  std::vector<std::string> listed;
  for (unsigned long i = 0;; ++i) {
    char name[1536];
    unsigned long size = sizeof name;
    if (h.GetJarListKey()->EnumValues(i, name, &size, nullptr, nullptr, nullptr) != GX_OK) break;
    listed.push_back(name);
  }
  EXPECT_EQ(listed, (std::vector<std::string>{"/srv/jars/a.jar", "/srv/jars/b.jar"}));
  // The keys were made with the registry.
  const std::string conf = ReadFile(Conf());
  for (const char* key : {"\\Deployment]", "\\Deployment\\Handler]", "\\Deployment\\LogicalName]", "\\Deployment\\JarList]"})
    EXPECT_NE(conf.find(key), std::string::npos) << key;
}

// A manifest held in memory over an archive's directory: a relative
// destination lands in it, and the handler gets the destination and the
// Argument's words and runs there.
TEST_F(HandlerTest, AManifestInMemoryInstallsThenRunsTheHandlerInTheArchivesDirectory) {
  Handler& h = Make("");
  const std::string work = TasProcessState::Get().Dir() + "/deploy/work/mem.jar";
  std::filesystem::remove_all(work);
  std::filesystem::create_directories(work + "/bin");
  std::ofstream(work + "/bin/x.so") << "x";
  ServerPathGuard().Configure("", TasProcessState::Get().Dir());
  ASSERT_EQ(h.Register("Install", "so", (m_recorder + " %s").c_str()), GX_OK);
  std::ofstream(m_dir.File("pwd.sh")) << "#!/bin/sh\npwd > " << m_dir.File("pwd") << "\n";
  chmod(m_dir.File("pwd.sh").c_str(), 0755);
  ASSERT_EQ(h.Register("Install", "where", m_dir.File("pwd.sh").c_str()), GX_OK);
  DeployOutput output;
  EXPECT_EQ(GXDMLExecuteBuffer(&h, "Install",
                               "STARTDESCRIPTION FileType: 'so' RelativeSource: 'bin\\\\x.so' RelativeDest: 'lib/x.so' "
                               "Argument: '-v' ENDDESCRIPTION STARTDESCRIPTION FileType: 'where' RelativeSource: 'w' "
                               "RelativeDest: 'w' ENDDESCRIPTION",
                               work, &output),
            GXE_DEPLOY_FAILED)
      << "the second block's source is missing";
  EXPECT_EQ(output.Lines(), (std::vector<std::string>{"10 bin/x.so -> lib/x.so",
                                                       "errno = 2 (ENOENT), GXDMLCopyFile(w, w)"}));
  EXPECT_EQ(ReadFile(work + "/lib/x.so"), "x");
  std::ofstream(work + "/w") << "w";
  std::ofstream(work + "/bin/x.so") << "x";
  output.Reset();
  EXPECT_EQ(GXDMLExecuteBuffer(&h, "Install",
                               "STARTDESCRIPTION FileType: 'so' RelativeSource: 'bin/x.so' RelativeDest: 'lib/x.so' "
                               "Argument: '-v' ENDDESCRIPTION STARTDESCRIPTION FileType: 'where' RelativeSource: 'w' "
                               "RelativeDest: 'w' ENDDESCRIPTION",
                               work, &output),
            GX_OK);
  EXPECT_EQ(Recorded(), (std::vector<std::string>{"lib/x.so", "-v"}));
  EXPECT_EQ(ReadFile(m_dir.File("pwd")), work + "\n");
  EXPECT_EQ(output.Lines(), (std::vector<std::string>{"10 bin/x.so -> lib/x.so", "10 w -> w",
                                                       "10 MetaData Phase: request(Install) kind(so) file(lib/x.so)",
                                                       "10 MetaData Phase: request(Install) kind(where) file(w)"}));
}

}  // namespace
}  // namespace gx::tas::deploy
