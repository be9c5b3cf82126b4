// The file transfer, registration and project commands of the tas program,
// called through libtasclient (what tasctl uses) over a configuration whose
// recvdir is one directory: files put, fetched, checked and deleted, paths
// refused, files fed to a treg stub, components and projects registered.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "gx/bigendian.h"
#include "gx/file_checksum.h"
#include "tas_test_support.h"

namespace gx::tas::test {
namespace {

using gx::tas::client::Reply;
using gx::tas::client::TasClient;
namespace c = gx::tas::client;

// Turns reply bytes into a string so that a failing comparison prints readable text; an embedded
// zero byte is kept because the length comes from the iterators.
std::string Bytes(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }
std::vector<uint8_t> Vec(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// One server is started for the suite and shared by its tests, while each test gets its own
// fixture object and so a fresh client that SetUp logs in. Files, log lines and registered
// projects therefore outlive the test that made them: a new test needs file names of its own, and
// has to look at the log from an offset taken at its start.
class TasFilesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_run = new TasRun;
    s_root = s_run->Dir().File("files");
    std::filesystem::create_directories(s_root);
    std::filesystem::create_directories(s_run->Dir().File("bin"));
    // The registration tool: records its arguments and its standard input.
    std::ofstream(s_run->Dir().File("bin/treg"))
        << "#!/bin/sh\necho \"args $*\" >> " << s_run->Dir().File("treg.log") << "\ncat >> "
        << s_run->Dir().File("treg.log") << "\n";
    // The stream above is a temporary, closed at the end of its statement, so the script is
    // complete here. Without the execute bit the server could not run it.
    chmod(s_run->Dir().File("bin/treg").c_str(), 0755);
    TasOptions options;
    options.adminTexts = {{"recvdir", s_root + ";;"}};
    // Small on purpose: 65536 bytes lets the 70000-byte file in PutGetAndTheirTextForms exceed
    // what one reply may carry.
    options.connNumbers = {{"MaxMessageBytes", 65536}};
    // One megabyte is low enough for WritesStopAtTheQuota to reach it with a few dozen small
    // writes.
    options.adminNumbers = {{"WriteQuotaMegabytes", 1}};
    // The stub's directory comes first in PATH, so a lookup of treg finds the stub before an
    // installed tool.
    ASSERT_TRUE(s_run->StartListening(options, {"PATH=" + s_run->Dir().File("bin") + ":/usr/bin:/bin"}))
        << s_run->Log();
  }
  static void TearDownTestSuite() {
    s_run->Stop();
    delete s_run;
  }
  void SetUp() override { ASSERT_EQ(s_run->LogIn(m_client), GX_OK); }
  // Checks just that the exchange with the server worked. The status in the reply is left to the
  // caller, since many tests expect a refusal.
  Reply Call(uint16_t command, const std::vector<uint8_t>& payload) {
    Reply reply;
    EXPECT_EQ(m_client.Call(command, payload, &reply), GX_OK);
    return reply;
  }
  std::string Text(uint16_t command, const std::string& text) {
    return c::ResultText(Call(command, c::TextsPayload({text})));
  }
  // Reads the expected text from the message catalogue, so tests compare by id and survive a
  // rewording. A catalogue line is the id, a tab and the text: "0x801F002A" is 10 characters and
  // the tab makes 11, hence the offset of 11. The first %s is replaced by arg. GX_MSGDB_DIR must
  // be set and the id must be in the catalogue.
  static std::string Msg(unsigned long id, const std::string& arg = "") {
    std::string text = gx::engine::test::ReadFile(std::string(std::getenv("GX_MSGDB_DIR")) + "/gxadmin.msg");
    char key[16];
    std::snprintf(key, sizeof key, "0x%08lX\t", id);
    const size_t at = text.find(key);
    std::string line = text.substr(at + 11, text.find('\n', at) - at - 11);
    const size_t s = line.find("%s");
    if (s != std::string::npos) line.replace(s, 2, arg);
    return line;
  }
  static std::string File(const std::string& name) { return s_root + "/" + name; }

  static TasRun* s_run;
  static std::string s_root;
  TasClient m_client{16u << 20, 20000};
};
TasRun* TasFilesTest::s_run = nullptr;
std::string TasFilesTest::s_root;

TEST_F(TasFilesTest, PutGetAndTheirTextForms) {
  std::vector<uint8_t> binary;
  // All 256 byte values, zero, CR and LF among them, so a conversion or a cut at a zero byte in
  // the binary commands would show in the comparison below.
  for (int i = 0; i < 256; ++i) binary.push_back(static_cast<uint8_t>(i));
  // Neither a nor a/b exists yet: the put has to create the directories on the way, and the mode
  // of a/b is checked next.
  EXPECT_EQ(c::ResultText(Call(220, c::PutFilePayload(File("a/b/c.bin"), binary))), Msg(0x801F002E, File("a/b/c.bin")));
  struct stat st {};
  ASSERT_EQ(stat(File("a/b").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0755u);
  std::vector<uint8_t> back;
  Reply got = Call(221, c::TextsPayload({File("a/b/c.bin")}));
  ASSERT_EQ(got.status, 0);
  ASSERT_TRUE(c::ReplyFile(got, &back));
  EXPECT_EQ(back, binary);
  Reply size = Call(211, c::TextsPayload({File("a/b/c.bin")}));
  EXPECT_EQ(size.status, 0);
  // The size is the last four bytes of the reply, big-endian: 256 arrives as 00 00 01 00.
  EXPECT_EQ(gx::be::get32(size.data.data() + size.data.size() - 4), 256u);

  // Text files: a client with CR LF stores LF and gets CR LF back; one
  // with LF moves the bytes as they are.
  EXPECT_EQ(Call(225, c::PutTextPayload(File("t.txt"), "\r\n", Vec("x\r\ny\r\n"))).status, 0);
  EXPECT_EQ(gx::engine::test::ReadFile(File("t.txt")), "x\ny\n");
  ASSERT_TRUE(c::ReplyFile(Call(226, c::TextsPayload({File("t.txt"), "\r\n"})), &back));
  EXPECT_EQ(Bytes(back), "x\r\ny\r\n");
  // With LF as the client's line end nothing is converted, so a CR already in the data is stored
  // as an ordinary byte.
  EXPECT_EQ(Call(225, c::PutTextPayload(File("u.txt"), "\n", Vec("p\r\nq"))).status, 0);
  EXPECT_EQ(gx::engine::test::ReadFile(File("u.txt")), "p\r\nq");
  ASSERT_TRUE(c::ReplyFile(Call(226, c::TextsPayload({File("u.txt"), "\n"})), &back));
  EXPECT_EQ(Bytes(back), "p\r\nq");

  // A plain file in the way of a directory.
  std::ofstream(File("plain")) << "x";
  // plain is a regular file, so the directory plain/b cannot be made; the answer carries the name
  // of the system error.
  EXPECT_NE(c::ResultText(Call(220, c::PutFilePayload(File("plain/b/c"), binary))).find("ENOTDIR"), std::string::npos);
  // Missing, empty, too large.
  Reply missing = Call(211, c::TextsPayload({File("none")}));
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(c::ResultText(missing), Msg(0x801F008D, File("none")));
  EXPECT_EQ(Call(221, c::TextsPayload({File("none")})).status, 1);
  std::ofstream(File("empty")).close();
  // An empty file is a successful reply. back still holds the four bytes of u.txt, so the check
  // below also proves that ReplyFile empties its output.
  ASSERT_TRUE(c::ReplyFile(Call(221, c::TextsPayload({File("empty")})), &back));
  EXPECT_TRUE(back.empty());
  std::ofstream(File("large")) << std::string(70000, 'z');
  Reply large = Call(221, c::TextsPayload({File("large")}));
  EXPECT_EQ(large.status, 1);
  EXPECT_EQ(large.text, Msg(0x801F008D, File("large"))) << "over the connection's message size: refused whole";
  EXPECT_EQ(Call(220, {}).status, 0) << "an empty PUTFILE";
  // An empty payload is answered with status 0 and the result text "0", so the status by itself
  // does not tell that nothing was written.
  EXPECT_EQ(c::ResultText(Call(220, {})), "0");
}

TEST_F(TasFilesTest, RefusedPathsAndTheServersSecrets) {
  // The log is shared by the suite; searching from this offset keeps an earlier test's entry from
  // satisfying the check at the end.
  const size_t logged = s_run->Log().size();
  // The paths cover a place outside recvdir, one that starts inside and climbs out
  // (files/a/../../x is x in the run's directory), and the server's own configuration, key and
  // password files.
  for (const std::string& path : {std::string("/tmp/x"), File("a/../../x"), s_run->Dir().File("gx.conf"),
                                  s_run->Dir().File("gx.key"), s_run->Dir().File("tas.passwd")}) {
    EXPECT_EQ(c::ResultText(Call(220, c::PutFilePayload(path, Vec("x")))), Msg(0x801F002A)) << path;
    EXPECT_EQ(Call(221, c::TextsPayload({path})).status, 1) << path;
  }
  EXPECT_NE(s_run->Log().find("0x801F0015", logged), std::string::npos);
  // Guards against a put that answers with a refusal but has already written the file.
  EXPECT_NE(gx::engine::test::ReadFile(s_run->Dir().File("gx.key")), "x");
  // A text without its zero is missing input.
  EXPECT_EQ(c::ResultText(Call(200, Vec("no zero"))), "0");
}

TEST_F(TasFilesTest, ASecretUnderAnotherNameAndANameWithControlBytesAreRefused) {
  const std::string passwd = s_run->Dir().File("tas.passwd");
  const std::string before = gx::engine::test::ReadFile(passwd);
  const std::string link = File("users");
  // create_hard_link throws if the name exists, so a leftover is removed first.
  std::filesystem::remove(link);
  // A hard link lies inside recvdir by path and has no target to resolve, unlike a symbolic link.
  // Just the identity of the file behind it shows that it is tas.passwd.
  std::filesystem::create_hard_link(passwd, link);
  EXPECT_EQ(c::ResultText(Call(220, c::PutFilePayload(link, Vec("x")))), Msg(0x801F002A)) << "a hard link";
  EXPECT_EQ(Call(221, c::TextsPayload({link})).status, 1) << "a hard link";
  EXPECT_EQ(Call(226, c::TextsPayload({link})).status, 1) << "a hard link";
  // Both names share one content, so a write through the link would show here.
  EXPECT_EQ(gx::engine::test::ReadFile(passwd), before);
  // Takes the second name of the password file out of the shared directory before other tests run.
  std::filesystem::remove(link);
  for (const std::string& name : {File("bell\a"), File("line\nbreak"), File("escape\x1b[2J")}) {
    EXPECT_EQ(c::ResultText(Call(220, c::PutFilePayload(name, Vec("x")))), Msg(0x801F002A)) << name;
    EXPECT_FALSE(std::filesystem::exists(name)) << name;
  }
}

TEST_F(TasFilesTest, WritesStopAtTheQuota) {
  // 60000 bytes stay below the message limit of 65536, so a refusal in the loop comes from the
  // quota and not from the size of the request.
  const std::vector<uint8_t> block(60000, 'q');
  int written = 0;
  std::string refused;
  // 40 blocks would be 2400000 bytes, more than twice the quota, so the loop must meet a refusal;
  // it ends at the first one.
  for (int i = 0; i < 40 && refused.empty(); ++i) {
    const std::string text = c::ResultText(Call(220, c::PutFilePayload(File("quota/" + std::to_string(i)), block)));
    if (text == Msg(0x801F002E, File("quota/" + std::to_string(i)))) ++written;
    else refused = text;
  }
  // Seventeen blocks (1020000 bytes) are the most that fit in 1048576. The bound of 8 leaves room
  // for what the server and earlier tests have stored already.
  EXPECT_GE(written, 8) << "1 MiB holds these files";
  EXPECT_EQ(refused.rfind("The file is not written: ", 0), 0u) << refused;
  // Adds up the whole run directory, not just recvdir, so configuration, log and key files count
  // against the same limit.
  uintmax_t used = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(s_run->Dir().Path()))
    if (entry.is_regular_file()) used += entry.file_size();
  EXPECT_LE(used, 1u << 20);
  // Gives the space back, as later tests write into the same directory.
  std::filesystem::remove_all(File("quota"));
}

TEST_F(TasFilesTest, CheckAndDelete) {
  std::ofstream(File("one")) << "same";
  std::ofstream(File("two")) << "on the host";
  // An entry is tag, "!", path, "#" and checksum, as the hand-written ones below show; the
  // checksum is that of the client's copy.
  const std::string list = c::CheckEntry("1", File("one"), Vec("same")) + ";" +
                           c::CheckEntry("2", File("two"), Vec("at the client")) + ";";
  // The answer starts with "1", followed by the tag and a comma for each file that differs. File
  // one matches and adds nothing, file two differs and adds "2,".
  EXPECT_EQ(Text(210, list), "12,");
  // A text file with CR LF at the client matches the host's LF form ("t").
  std::ofstream(File("lf")) << "a\nb\n";
  const std::string crlf = "a\r\nb\r\n";
  // The checksum is taken over the client's six bytes, while the host holds four. The "t" before
  // the number asks for the text comparison; a match leaves the bare "1".
  EXPECT_EQ(Text(210, "7!" + File("lf") + "#t" +
                          std::to_string(GXChecksumTextBytes(reinterpret_cast<const uint8_t*>(crlf.data()), crlf.size()))),
            "1");
  // Long tags are all answered, and a refused entry is skipped and logged.
  const std::string tag(100, 'T');
  const size_t logged = s_run->Log().size();
  // Two tags of 100 characters give an answer of over 200, and the refused entry adds no "x,". It
  // has no closing semicolon and is still processed, unlike the last entry of a delete list.
  EXPECT_EQ(Text(210, tag + "!" + File("two") + "#1;" + tag + "!" + File("one") + "#2;x!/etc/passwd#3"),
            "1" + tag + "," + tag + ",");
  EXPECT_TRUE(s_run->WaitLogged("0x801F0014")) << s_run->Log().substr(logged);
  EXPECT_EQ(Text(210, ""), "0");

  std::ofstream(File("x")) << "x";
  std::ofstream(File("y")) << "y";
  // The list is worked through from the left and not checked beforehand: x is already deleted when
  // the unfinished entry for y turns the answer into "0".
  EXPECT_EQ(Text(200, File("x") + ";" + File("y")), "0") << "the last entry lacks its ;";
  EXPECT_FALSE(std::filesystem::exists(File("x")));
  EXPECT_TRUE(std::filesystem::exists(File("y")));
  EXPECT_EQ(Text(200, File("y") + ";"), Msg(0x801F002F));
  EXPECT_FALSE(std::filesystem::exists(File("y")));
}

TEST_F(TasFilesTest, RegistrationsAndProjects) {
  std::ofstream(File("reg.gxr")) << "registration lines\n";
  EXPECT_EQ(Text(190, File("reg.gxr") + ";"), Msg(0x801F0030));
  // The tool gets the file's content on standard input and just "-q" as argument. The stub appends
  // to its log, so the exact match also proves that it ran once.
  EXPECT_EQ(gx::engine::test::ReadFile(s_run->Dir().File("treg.log")), "args -q\nregistration lines\n");

  const std::string id = "{7E11A0F1-5A3E-4B1D-9C00-000000000129}";
  struct Case {
    std::string text, answer;
  };
  // The form is id=name@host:port=value, with further servers after a semicolon. The cases run in
  // this order against one configuration, which is examined after the last. 2147483649 is one
  // above 2^31, so it must be kept as an unsigned number.
  const std::vector<Case> cases = {
      {id + "name@x", Msg(0x801F009A)},              // no "="
      {id + "=name", Msg(0x801F009A)},               // no "@"
      {id + "=Only name@", Msg(0x801F0030)},         // no servers
      {id + "=n@no-such-host.invalid=1", Msg(0x801F009A)},
      {id + "=n@localhost:9001=1;127.0.0.1=2147483649", Msg(0x801F0030)},
      {id + "=n@127.0.0.1=x", Msg(0x801F009A)},       // not a number
      {"", "0"},
  };
  for (const Case& k : cases) EXPECT_EQ(Text(193, k.text), k.answer) << k.text;
  const std::string conf = gx::engine::test::ReadFile(s_run->Dir().File("gx.conf"));
  // The closing bracket ties the match to the class's own section, not to a key below it.
  const std::string def = "ClassDef\\" + id + "]";
  ASSERT_NE(conf.find(def), std::string::npos) << conf;
  // The host was given as localhost, but it is stored as an address.
  EXPECT_NE(conf.find("127.0.0.1:9001 = 1"), std::string::npos) << conf;
  EXPECT_NE(conf.find("127.0.0.1:47001 = 2147483649"), std::string::npos) << "without a port: the main engine's";
  const size_t imp = conf.find("ClassImp\\" + id + "\\1.0]");
  ASSERT_NE(imp, std::string::npos) << conf;
  // Searching from imp skips an Enabled value of an earlier section.
  EXPECT_NE(conf.find("Enabled = 1", imp), std::string::npos) << "the last server's value ends in 9";

  std::vector<std::string> projects;
  ASSERT_TRUE(c::ReplyProjects(Call(192, {}), &projects));
  EXPECT_TRUE(projects.empty());
  for (int p = 1; p <= 5; ++p)
    EXPECT_EQ(Text(191, "P" + std::to_string(p) + ":A=" + File("a") + ";B=" + File("b")), "txs:47001");
  // The closing semicolon that a delete list needs is an error here. The project key is made all
  // the same, and P6 counts among the eight below.
  EXPECT_EQ(Text(191, "P6:A=" + File("a") + ";"), "0") << "a ; after the last entry";
  EXPECT_EQ(Text(191, "P7:A=/etc/passwd"), Msg(0x801F002A));
  EXPECT_EQ(Text(191, "no colon"), "0");
  // A backslash separates key names, so this project would become two nested keys.
  EXPECT_EQ(Text(191, "P\\8:A=" + File("a")), Msg(0x801F009A)) << "a project is one key";
  // In turn: a byte that UTF-8 does not use, a two-byte sequence cut short, a tab, and an encoded
  // surrogate (U+D800). The first literal is split because the 9 would otherwise be read as part
  // of the hex escape.
  for (const std::string& names : {std::string("P\xff" "9:A="), std::string("P9:\xc3(="), std::string("P9:A\tB="),
                                   std::string("P9:\xed\xa0\x80=")})
    EXPECT_EQ(Text(191, names + File("a")), Msg(0x801F009A)) << "names of UTF-8 text only";
  EXPECT_EQ(Text(191, "P\xc3\xa9:\xc3\xa9=" + File("a")), "txs:47001") << "UTF-8 beyond ASCII";
  const std::string longName(150, 'v');
  // Name and path together take over 190 characters. Registering them succeeds; it is the listing
  // by command 192 that has to leave the value out.
  EXPECT_EQ(Text(191, "P1:" + longName.substr(0, 90) + "=" + File(std::string(100, 'w'))), "txs:47001");
  ASSERT_TRUE(c::ReplyProjects(Call(192, {}), &projects));
  ASSERT_EQ(projects.size(), 8u);  // P1-P7 (P7's key was made before its path was refused) and the UTF-8 one
  // The listing puts a semicolon after each value, the last included, so a listed line cannot be
  // sent back to command 191 unchanged.
  EXPECT_EQ(projects[1], "P2:A=" + File("a") + ";B=" + File("b") + ";");
  EXPECT_LE(projects[0].size(), 255u) << "cut at 256 with its zero";
  EXPECT_EQ(projects[0].find(longName.substr(0, 90)), std::string::npos) << "the value that no longer fits is left out";
}

}  // namespace
}  // namespace gx::tas::test
