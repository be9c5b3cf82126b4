// datasrcreg against a jre stub along PATH that records the words it was
// given: where the VM options, the environment's properties and the class
// arguments go, and the exits without CLASSPATH or without a jre.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr char kClass[] = "com.tavoware.eb.jndi.DataSrcReg";

// Each object owns a fresh temporary directory that holds an executable called jre and later its
// record; the directory goes with the object, so tests share no files.
class Stub {
 public:
  Stub() {
    // mkdtemp writes the final name over the six X characters, so the pattern has to be a writable
    // array, not a literal.
    char pattern[] = "/tmp/datasrcreg-XXXXXX";
    m_dir = mkdtemp(pattern);
    // The script writes one argument to a line, so an empty argument still counts as an empty
    // word. The stream is a temporary: it is closed when this statement ends, before anything runs
    // the script.
    std::ofstream(m_dir + "/jre") << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$JRE_RECORD\"\n";
    chmod((m_dir + "/jre").c_str(), 0755);
  }
  ~Stub() { std::filesystem::remove_all(m_dir); }
  const std::string& Dir() const { return m_dir; }
  std::string Record() const { return m_dir + "/words"; }

  // Runs datasrcreg with exactly this environment (and JRE_RECORD); its
  // exit status, the words jre got after its name.
  int Run(const std::vector<std::string>& env, const std::vector<std::string>& args, std::vector<std::string>* words) {
    // A record left by an earlier run would otherwise be read back as the words of a run that
    // never started jre.
    std::filesystem::remove(Record());
    std::vector<std::string> environment = env;
    environment.push_back("JRE_RECORD=" + Record());
    std::vector<std::string> argv = {DATASRCREG_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    // These pointers lead into the strings above, so both string vectors must stay unchanged until
    // the child has called execve.
    std::vector<char*> a, e;
    for (std::string& s : argv) a.push_back(s.data());
    for (std::string& s : environment) e.push_back(s.data());
    a.push_back(nullptr);
    e.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
      execve(DATASRCREG_PATH, a.data(), e.data());
      // Reached only when execve fails; _exit leaves the forked copy of the test process without
      // running its exit handlers.
      _exit(126);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    words->clear();
    std::ifstream in(Record());
    for (std::string line; std::getline(in, line);) words->push_back(line);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  std::string m_dir;
};

TEST(DatasrcregTest, WhereEachArgumentAndVariableGoes) {
  Stub stub;
  const std::string path = "PATH=" + stub.Dir();
  struct Case {
    const char* what;
    std::vector<std::string> env, args, words;
  };
  // In the third case the environment lists LD_LIBRARY_PATH first, yet GX_ROOTDIR is expected
  // first among the properties: the order is the launcher's own. The argument -DGX_ROOTDIR=/mine
  // comes after the property made from the environment.
  const std::vector<Case> cases = {
      {"VM options moved ahead in their order",
       {"CLASSPATH=/cp", path},
       {"-verbosegc", "x", "-Dfoo=1", "-nojit", "y"},
       {"-native", "-classpath", "/cp", "-DPATH=" + stub.Dir(), "-verbosegc", "-Dfoo=1", "-nojit", kClass, "x", "y"}},
      {"near misses stay class arguments; -D alone is an option",
       {"CLASSPATH=/cp", path},
       {"-nojit2", "--nojit", "-D", "-NOJIT", "-Dx", "-noasyncgc", "-noclassgc"},
       {"-native", "-classpath", "/cp", "-DPATH=" + stub.Dir(), "-D", "-Dx", "-noasyncgc", "-noclassgc", kClass,
        "-nojit2", "--nojit", "-NOJIT"}},
      {"the four variables in order, an empty one kept",
       {"CLASSPATH=/cp", "LD_LIBRARY_PATH=/l", "GX_BASEDIR=", "GX_ROOTDIR=/r", path},
       {"-DGX_ROOTDIR=/mine"},
       {"-native", "-classpath", "/cp", "-DGX_ROOTDIR=/r", "-DGX_BASEDIR=", "-DLD_LIBRARY_PATH=/l",
        "-DPATH=" + stub.Dir(), "-DGX_ROOTDIR=/mine", kClass}},
      {"an empty class path", {"CLASSPATH=", path}, {}, {"-native", "-classpath", "", "-DPATH=" + stub.Dir(), kClass}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> words;
    EXPECT_EQ(stub.Run(c.env, c.args, &words), 0) << c.what;
    EXPECT_EQ(words, c.words) << c.what;
  }
}

TEST(DatasrcregTest, NoClassPathOrNoJre) {
  Stub stub;
  std::vector<std::string> words;
  EXPECT_EQ(stub.Run({"PATH=" + stub.Dir()}, {"x"}, &words), 1);
  EXPECT_TRUE(words.empty()) << "nothing started";
  EXPECT_EQ(stub.Run({"CLASSPATH=/cp", "PATH=/nonexistent"}, {}, &words), 255);
}

}  // namespace
