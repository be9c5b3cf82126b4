// Deployment actions through the program tas over archives that OpenJDK's
// jar makes from small fixtures: the output lines of an Install, the
// handler's arguments, the deployed-archive list, one action per
// connection, a client that leaves during its action, manifests that fail,
// refused paths, copies, which entries are manifests, and the archive path
// setting.
#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>
#include <random>

#include "tas_test_support.h"

namespace gx::tas::test {
namespace {

using gx::tas::client::Reply;
using gx::tas::client::TasClient;
namespace c = gx::tas::client;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The texts of a deployment reply, its 32-bit 0 checked and left out.
std::vector<std::string> Lines(const Reply& reply) {
  std::vector<std::string> lines;
  const std::vector<uint8_t>& d = reply.data;
  if (d.size() < 4 || d[d.size() - 4] || d[d.size() - 3] || d[d.size() - 2] || d[d.size() - 1]) return {"(no 32-bit 0)"};
  for (size_t at = 0; at + 4 < d.size();) {
    const std::string line(reinterpret_cast<const char*>(d.data() + at));
    lines.push_back(line);
    at += line.size() + 1;
  }
  return lines;
}

std::string MsgText(unsigned long id, const std::string& a = "", const std::string& b = "") {
  const std::string all = ReadFile(std::string(std::getenv("GX_MSGDB_DIR")) + "/gxadmin.msg");
  char key[16];
  std::snprintf(key, sizeof key, "0x%08lX\t", id);
  const size_t at = all.find(key);
  std::string line = all.substr(at + 11, all.find('\n', at) - at - 11);
  for (const std::string& arg : {a, b})
    if (const size_t s = line.find("%s"); s != std::string::npos) line.replace(s, 2, arg);
  return line;
}

class DeployActionTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_run = new TasRun;
    const TempDir& dir = s_run->Dir();
    fs::create_directories(dir.File("files/out"));
    fs::create_directories(dir.File("bin"));
    // The handlers: one records its arguments and which installed files
    // exist; one waits for a flag file (at most 20 s).
    std::ofstream(dir.File("bin/record")) << "#!/bin/sh\nfor a in \"$@\"; do echo \"arg $a\"; done >> "
                                          << dir.File("record.log") << "\nfor f in " << dir.File("files/out/a/b/c/x.so")
                                          << " " << dir.File("files/out/page.html")
                                          << "; do [ -e \"$f\" ] && echo \"seen $f\"; done >> " << dir.File("record.log")
                                          << "\n";
    std::ofstream(dir.File("bin/wait")) << "#!/bin/sh\nfor i in $(seq 200); do [ -e " << dir.File("flag")
                                        << " ] && break; sleep 0.1; done\necho waited >> " << dir.File("wait.log")
                                        << "\n";
    for (const char* p : {"bin/record", "bin/wait"}) chmod(dir.File(p).c_str(), 0755);
    TasOptions options;
    options.adminTexts = {{"recvdir", dir.File("files") + ";" + dir.File("deploy")}};
    options.adminNumbers = {{"DeployMaxMegabytes", 16}, {"DeployMaxEntries", 100}};
    // Keep: the installed file copied out with its mode, as the action
    // saw it (its work directory goes with it).
    options.moreSections = "[SOFTWARE\\Brevanta\\Application Server\\4.0\\Deployment\\Handler\\Install]\nEJB = \"" +
                           dir.File("bin/record") + " %s\"\nSlow = \"" + dir.File("bin/wait") + "\"\nBad = \"false\"\n" +
                           "Keep = \"cp -p %s " + dir.File("kept") + "\"\n";
    ASSERT_TRUE(s_run->StartListening(options, {"PATH=" + dir.File("bin") + ":/usr/bin:/bin"})) << s_run->Log();
  }
  static void TearDownTestSuite() {
    s_run->Stop();
    delete s_run;
  }
  void SetUp() override { ASSERT_EQ(s_run->LogIn(m_client), GX_OK); }
  static std::string File(const std::string& name) { return s_run->Dir().File(name); }

  // An archive `name` (below files/) made by jar from the fixture files.
  static std::string Archive(const std::string& name, const std::vector<std::pair<std::string, std::string>>& files) {
    const std::string src = File("src-" + name);
    fs::remove_all(src);
    for (const auto& [path, text] : files) {
      fs::create_directories(fs::path(src + "/" + path).parent_path());
      std::ofstream(src + "/" + path) << text;
    }
    const std::string archive = File("files/" + name);
    fs::remove(archive);
    const std::string command = "jar cf " + archive + " -C " + src + " . >/dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return archive;
  }
  static std::string Work(const std::string& name) { return File("deploy/work/" + name); }

  Reply Call(TasClient& client, uint16_t command, const std::vector<std::string>& texts) {
    Reply reply;
    EXPECT_EQ(client.Call(command, c::TextsPayload(texts), &reply), GX_OK);
    return reply;
  }
  // DEPLOY, then DEPLOYRESULT once the action ended: its lines.
  std::vector<std::string> Deploy(const std::string& archive, const std::string& action = "Install") {
    Reply started = Call(m_client, 270, {archive, action});
    EXPECT_EQ(started.status, 0) << started.text;
    EXPECT_EQ(Lines(started), std::vector<std::string>{"10 " + MsgText(0x801F00A7, action, archive)});
    Reply result;
    EXPECT_TRUE(WaitFor(
        [&] {
          result = Call(m_client, 320, {archive, action});
          return Lines(result) != std::vector<std::string>{"10 " + MsgText(0x801F00A7, action, archive)};
        },
        60s));
    return Lines(result);
  }
  std::vector<std::string> Listed() { return Lines(Call(m_client, 300, {})); }

  static TasRun* s_run;
  TasClient m_client{16u << 20, 60000};
};
TasRun* DeployActionTest::s_run = nullptr;

constexpr char kTwoBlocks[] =
    "% two files, both installed before either handler runs\n"
    "STARTDESCRIPTION\n FileType = 'EJB'\n RelativeSource = 'lib\\\\x.so'\n RelativeDest = \"OUT/a/b/c/x.so\"\n"
    " Argument = '-v'\nENDDESCRIPTION\n"
    "STARTDIRECTIVE FileType: 'ejb' RelativeSource: 'web/page.html' RelativeDest: \"OUT/page.html\" ENDDIRECTIVE\n";

TEST_F(DeployActionTest, AnInstallCopiesRunsItsHandlersAndIsRecorded) {
  const std::string out = File("files/out");
  std::string manifest = kTwoBlocks;
  for (size_t at; (at = manifest.find("OUT")) != std::string::npos;) manifest.replace(at, 3, out);
  const std::string archive = Archive("app.jar", {{"META-INF/app.DXM", manifest}, {"lib/x.so", "library"},
                                                  {"web/page.html", "page"}, {"x.dxm.bak", "not a manifest '"},
                                                  {".dxm", "not one either '"}});
  EXPECT_EQ(Lines(Call(m_client, 310, {archive, "Install"})), std::vector<std::string>{}) << "no action yet";
  const std::vector<std::string> lines = Deploy(archive);
  ASSERT_GE(lines.size(), 6u);
  // The extraction's lines, then the two copies, the handler phase and the end.
  const std::vector<std::string> tail(lines.end() - 5, lines.end());
  EXPECT_EQ(tail, (std::vector<std::string>{
                      "10 lib/x.so -> " + out + "/a/b/c/x.so", "10 web/page.html -> " + out + "/page.html",
                      "10 MetaData Phase: request(Install) kind(EJB) file(" + out + "/a/b/c/x.so)",
                      "10 MetaData Phase: request(Install) kind(ejb) file(" + out + "/page.html)",
                      "20 " + MsgText(0x801F00A1, "Install", archive)}));
  for (size_t i = 0; i + 5 < lines.size(); ++i) EXPECT_EQ(lines[i].rfind("10 ", 0), 0u) << lines[i];
  bool extracted = false;
  for (const std::string& line : lines) extracted = extracted || line.find("META-INF/app.DXM") != std::string::npos;
  EXPECT_TRUE(extracted) << "jar's own lines";
  EXPECT_EQ(ReadFile(out + "/a/b/c/x.so"), "library");
  EXPECT_FALSE(fs::exists(Work("app.jar"))) << "the work directory goes with the action";
  EXPECT_EQ(ReadFile(File("record.log")),
            "arg " + out + "/a/b/c/x.so\narg -v\nseen " + out + "/a/b/c/x.so\nseen " + out + "/page.html\narg " + out +
                "/page.html\nseen " + out + "/a/b/c/x.so\nseen " + out + "/page.html\n")
      << "one handler per block, both files installed first";
  EXPECT_EQ(Listed(), std::vector<std::string>{archive});
  EXPECT_EQ(Lines(Call(m_client, 320, {archive, "Install"})), std::vector<std::string>{}) << "read once";
  EXPECT_EQ(Deploy(archive, "Check").back(), "20 " + MsgText(0x801F00A1, "Check", archive));
  EXPECT_EQ(Listed(), std::vector<std::string>{archive}) << "only an Install is recorded";
}

TEST_F(DeployActionTest, OneActionRunsPerConnectionAndOutlivesItsClient) {
  const std::string archive = Archive(
      "slow.jar", {{"META-INF/slow.dxm", "STARTDESCRIPTION FileType = 'Slow' RelativeSource = 'a' RelativeDest = '" +
                                             File("files/out/slow-a") + "' ENDDESCRIPTION"},
                   {"a", "a"}});
  fs::remove(File("flag"));
  fs::remove(File("wait.log"));
  ASSERT_EQ(Call(m_client, 270, {archive, "Install"}).status, 0);
  const std::string running = "10 " + MsgText(0x801F00A7, "Install", archive);
  Reply second = Call(m_client, 270, {File("files/other.jar"), "Remove"});
  EXPECT_EQ(second.status, 1);
  EXPECT_EQ(second.text, "");
  EXPECT_EQ(Lines(second), std::vector<std::string>{"50 " + MsgText(0x801F00A7, "Install", archive)})
      << "names the running action";
  EXPECT_EQ(Lines(Call(m_client, 310, {archive, "Install"})), std::vector<std::string>{running});
  // Another connection has a state of its own.
  TasClient other{16u << 20, 60000};
  ASSERT_EQ(s_run->LogIn(other), GX_OK);
  EXPECT_EQ(Lines(Call(other, 310, {"x", "y"})), std::vector<std::string>{});
  // The client leaves while its action runs: the action ends all the same.
  m_client.Close();
  std::ofstream(File("flag")) << "go";
  EXPECT_TRUE(WaitFor([&] { return ReadFile(File("wait.log")) == "waited\n"; }, 30s));
  EXPECT_TRUE(s_run->WaitLogged(MsgText(0x801F00A1, "Install", archive))) << s_run->Log();
  EXPECT_TRUE(s_run->Process().Running());
  EXPECT_EQ(ReadFile(File("files/out/slow-a")), "a");
}

TEST_F(DeployActionTest, AFailingManifestOrARefusedPathInstallsNothing) {
  const std::string out = File("files/out");
  fs::create_directories(out + "/kept");
  const std::string outside = File("outside.txt");
  std::ofstream(outside) << "outside";
  auto block = [](const std::string& source, const std::string& dest, const std::string& type = "x") {
    return "STARTDESCRIPTION FileType = '" + type + "' RelativeSource = '" + source + "' RelativeDest = '" + dest +
           "' ENDDESCRIPTION\n";
  };
  struct Case {
    const char* what;
    std::string manifest;
    std::string line;  // the last line before the action's end
    std::string installed = "";  // a destination that must not exist
  };
  const Case cases[] = {
      {"a block without RelativeDest",
       "STARTDESCRIPTION FileType = 'x' RelativeSource = 's' ENDDESCRIPTION\n" + block("s", out + "/no1"),
       "50 " + MsgText(0x801F013D), out + "/no1"},
      {"a block without FileType", block("s", out + "/no2") + "STARTDESCRIPTION RelativeSource = 's' RelativeDest = 'd' ENDDESCRIPTION",
       "50 " + MsgText(0x801F013B)},
      {"a syntax error", block("s", out + "/no3") + "STARTDESCRIPTION FileType = 5 ENDDESCRIPTION",
       "50 META-INF/m.dxm:2:  " + MsgText(0x801F0134), out + "/no3"},
      {"a destination with ..", block("s", out + "/kept/../no4"), "50 " + MsgText(0x801F0293, "s -> " + out + "/kept/../no4"),
       out + "/no4"},
      {"a source above the archive's directory", block("../../../outside.txt", out + "/no5"),
       "50 " + MsgText(0x801F0293, "../../../outside.txt -> " + out + "/no5"), out + "/no5"},
      {"an absolute source outside it", block(outside, out + "/no6"),
       "50 " + MsgText(0x801F0293, outside + " -> " + out + "/no6"), out + "/no6"},
      {"a destination outside the roots", block("s", File("no7")), "50 " + MsgText(0x801F0293, "s -> " + File("no7")),
       File("no7")},
      {"a handler that fails", block("s", out + "/bad", "Bad"), "50 " + MsgText(0x801F013E)},
  };
  for (const Case& c : cases) {
    const std::string archive = Archive("bad.jar", {{"META-INF/m.dxm", c.manifest}, {"s", "source"}});
    const std::vector<std::string> lines = Deploy(archive);
    ASSERT_GE(lines.size(), 2u) << c.what;
    EXPECT_EQ(lines[lines.size() - 2], c.line) << c.what;
    EXPECT_EQ(lines.back(), "50 " + MsgText(0x801F00A0, "Install", archive)) << c.what;
    if (!c.installed.empty()) {
      EXPECT_FALSE(fs::exists(c.installed)) << c.what;
      EXPECT_FALSE(fs::exists(Work("bad.jar"))) << c.what << ": the work directory goes with the action";
    }
    EXPECT_EQ(ReadFile(outside), "outside") << c.what;
  }
  const std::vector<std::string> failed = Listed();
  EXPECT_EQ(std::count(failed.begin(), failed.end(), File("files/bad.jar")), 0);
  // An archive whose directory cannot be read: refused before jar runs,
  // then the failure; not listed.
  std::ofstream(File("files/broken.jar")) << "not an archive";
  const std::vector<std::string> broken = Deploy(File("files/broken.jar"));
  ASSERT_GE(broken.size(), 2u);
  EXPECT_EQ(broken[broken.size() - 2].rfind("50 " + MsgText(0x801F0295, File("files/broken.jar"), "it is no zip archive"), 0), 0u)
      << broken[broken.size() - 2];
  EXPECT_EQ(broken.back(), "50 " + MsgText(0x801F00A0, "Install", File("files/broken.jar")));
  // Entries that name places above the archive's directory: jar keeps
  // them inside it, and a manifest listed so is refused.
  const std::string evil = File("files/evil.jar");
  const std::string zip = "python3 -c \"import zipfile; z = zipfile.ZipFile('" + evil +
                          "', 'w'); z.writestr('../up.dxm', 'STARTDESCRIPTION ENDDESCRIPTION'); "
                          "z.writestr('../up.txt', 'x'); z.close()\"";
  ASSERT_EQ(std::system(zip.c_str()), 0) << zip;
  const std::vector<std::string> up = Deploy(evil);
  ASSERT_GE(up.size(), 2u);
  EXPECT_EQ(up[up.size() - 2], "50 " + MsgText(0x801F0293, "../up.dxm"));
  EXPECT_EQ(up.back(), "50 " + MsgText(0x801F00A0, "Install", evil));
  EXPECT_FALSE(fs::exists(File("deploy/work/up.txt")));
  // An archive outside the roots is refused before jar runs.
  EXPECT_EQ(Deploy(outside).back(), "50 " + MsgText(0x801F00A0, "Install", outside));
  const std::vector<std::string> listed = Listed();
  EXPECT_EQ(std::count(listed.begin(), listed.end(), File("files/broken.jar")), 0);
}

TEST_F(DeployActionTest, AnArchiveThatExpandsTooFarIsNotExtracted) {
  // 10 MB that do not compress, and what its cases add to them.
  std::string noise(10u << 20, '\0');
  std::mt19937 random(7);
  for (char& c : noise) c = static_cast<char>(random());
  const std::string dest = File("files/out/expanded");
  const std::string manifest = "STARTDESCRIPTION FileType = 'x' RelativeSource = 'big' RelativeDest = '" + dest +
                               "' ENDDESCRIPTION\n";
  std::vector<std::pair<std::string, std::string>> many;
  for (int i = 0; i < 101; ++i) many.push_back({"f/" + std::to_string(i), "x"});
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;
    std::string reason;
  } cases[] = {
      {"past the size", {{"noise", noise}, {"big", std::string(20u << 20, 'z')}}, "bytes, more than the 16777216 allowed"},
      {"past the ratio", {{"big", std::string(12u << 20, 'z')}}, "expand more than 100 times"},
      {"past the entry count", many, "more entries than allowed"},
  };
  for (Case& c : cases) {
    c.files.push_back({"META-INF/m.dxm", manifest});
    const std::string archive = Archive("large.jar", c.files);
    const std::vector<std::string> lines = Deploy(archive);
    ASSERT_GE(lines.size(), 2u) << c.what;
    EXPECT_EQ(lines[lines.size() - 2].rfind("50 " + MsgText(0x801F0295, archive, ""), 0), 0u) << c.what;
    EXPECT_NE(lines[lines.size() - 2].find(c.reason), std::string::npos) << c.what << ": " << lines[lines.size() - 2];
    EXPECT_EQ(lines.back(), "50 " + MsgText(0x801F00A0, "Install", archive)) << c.what;
    EXPECT_FALSE(fs::exists(Work("large.jar"))) << c.what << ": nothing extracted";
    EXPECT_FALSE(fs::exists(dest)) << c.what << ": nothing installed";
  }
}

TEST_F(DeployActionTest, CopiesTakeTheSourcesBytesAndModeAndLeaveTheSameFileAlone) {
  const std::string dest = File("files/out/longer.txt");
  std::ofstream(dest) << "a much longer text than the source holds";
  chmod(dest.c_str(), 0600);
  const std::string archive = Archive(
      "copy.jar", {{"META-INF/c.dxm", "STARTDESCRIPTION FileType = 'x' RelativeSource = 'short' RelativeDest = '" +
                                          dest + "' ENDDESCRIPTION STARTDESCRIPTION FileType = 'Keep' RelativeSource = "
                                          "'self' RelativeDest = \"" + Work("copy.jar") + "/self\" ENDDESCRIPTION"},
                   {"short", "short"}, {"self", "itself"}});
  const std::vector<std::string> lines = Deploy(archive);
  EXPECT_EQ(lines.back(), "20 " + MsgText(0x801F00A1, "Install", archive)) << lines.size();
  EXPECT_EQ(ReadFile(dest), "short");
  struct stat st {}, extracted {};
  ASSERT_EQ(stat(dest.c_str(), &st), 0);
  ASSERT_EQ(stat(File("kept").c_str(), &extracted), 0);
  EXPECT_EQ(st.st_mode & 0777, extracted.st_mode & 0777) << "the mode jar gave the source";
  EXPECT_NE(std::find(lines.begin(), lines.end(), "10 self -> " + Work("copy.jar") + "/self"), lines.end());
  EXPECT_EQ(ReadFile(File("kept")), "itself") << "a copy onto itself keeps the file";
  // An archive without manifests ends well and an Install of it is recorded.
  const std::string plain = Archive("plain.jar", {{"readme", "r"}});
  EXPECT_EQ(Deploy(plain).back(), "20 " + MsgText(0x801F00A1, "Install", plain));
  const std::vector<std::string> listed = Listed();
  EXPECT_NE(std::find(listed.begin(), listed.end(), plain), listed.end());
}

TEST_F(DeployActionTest, TheArchivePathSettingAndShortRequests) {
  Reply none = Call(m_client, 280, {});
  EXPECT_EQ(none.status, 1) << "no path yet";
  EXPECT_EQ(none.text, "");
  EXPECT_EQ(Call(m_client, 290, {"/srv/jars"}).status, 0);
  Reply path = Call(m_client, 280, {});
  EXPECT_EQ(path.status, 0);
  EXPECT_EQ(std::string(path.data.begin(), path.data.end()), std::string("/srv/jars\0", 10));
  for (uint16_t command : {270, 290, 310, 320}) {
    Reply reply;
    ASSERT_EQ(m_client.Call(command, {'a', 'b'}, &reply), GX_OK);
    EXPECT_EQ(reply.status, 1) << command;
    EXPECT_EQ(reply.text, MsgText(0x801F005A)) << command;
  }
}

TEST_F(DeployActionTest, TasctlDeploysAndShowsTheArchiveSettings) {
  auto tasctl = [&](const std::string& args, int* status) {
    const std::string command = "TASCTL_PASSWORD='admin secret' " + std::string(TASCTL_PATH) + " -s localhost:" +
                                std::to_string(s_run->Port()) + " " + args + " 2>&1";
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[512];
    while (pipe && fgets(buffer, sizeof buffer, pipe)) out += buffer;
    const int rc = pipe ? pclose(pipe) : -1;
    *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return out;
  };
  const std::string archive = Archive(
      "ctl.jar", {{"META-INF/c.dxm", "STARTDESCRIPTION FileType = 'x' RelativeSource = 'f' RelativeDest = '" +
                                         File("files/out/ctl-f") + "' ENDDESCRIPTION"},
                  {"f", "f"}});
  int status = -1;
  const std::string out = tasctl("deploy " + archive + " Install", &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("\n10 f -> " + File("files/out/ctl-f") + "\n"), std::string::npos) << out;
  EXPECT_NE(out.find("\n20 " + MsgText(0x801F00A1, "Install", archive) + "\n"), std::string::npos) << out;
  EXPECT_NE(tasctl("jars", &status).find(archive + "\n"), std::string::npos);
  EXPECT_EQ(tasctl("jarpath /opt/jars", &status), "status 0\n");
  EXPECT_EQ(tasctl("jarpath", &status), "/opt/jars\n");
  tasctl("deploy " + File("files/none.jar") + " Install", &status);
  EXPECT_EQ(status, 1) << "a failed action";
}

}  // namespace
}  // namespace gx::tas::test
