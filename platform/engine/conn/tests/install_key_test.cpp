// The installation key file: made once when missing, refused when others may
// read it or it cannot be a key, the same for processes starting together.
#include "install_key.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "gx/connmgr.h"

namespace gx::conn {
namespace {

// Runs LoadInstallKey against a real file in a fresh temporary directory for each test. The tests
// either leave the path empty, so that the key gets created, or use Write to plant a file with
// chosen bytes and mode. TearDown removes the directory with whatever a test left in it.
class InstallKeyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "gxkey-XXXXXX").string();
    // mkdtemp replaces the X's inside the string itself, so `pattern` holds the real name only
    // after this call.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    m_dir = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(m_dir); }
  std::string Path() const { return m_dir + "/gx.key"; }
  void Write(const std::string& bytes, mode_t mode) {
    // The temporary stream closes at the end of this statement, so the bytes are written before
    // the mode changes.
    std::ofstream(Path(), std::ios::binary) << bytes;
    // Sets the mode exactly, whatever the umask made of it at creation.
    chmod(Path().c_str(), mode);
  }
  std::string m_dir;
};

TEST_F(InstallKeyTest, MissingFileIsCreatedOnceOwnerOnlyAndReadBackTheSame) {
  std::vector<uint8_t> first, second;
  std::string problem;
  ASSERT_EQ(LoadInstallKey(Path(), &first, &problem), GX_OK) << problem;
  EXPECT_EQ(first.size(), kInstallKeyBytes);
  struct stat st {};
  ASSERT_EQ(stat(Path().c_str(), &st), 0);
  // The mask drops the file type bits and leaves the permissions.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(LoadInstallKey(Path(), &second, &problem), GX_OK);
  EXPECT_EQ(first, second);
  // no temporary file is left behind
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_dir), {}), 1);
}

TEST_F(InstallKeyTest, ProcessesStartingTogetherAgreeOnOneKey) {
  // Sized up front: each thread writes to its own element, and the vector must not move while they
  // run.
  std::vector<std::vector<uint8_t>> keys(8);
  std::vector<std::thread> starters;
  for (auto& key : keys)
    starters.emplace_back([&] {
      std::string problem;
      EXPECT_EQ(LoadInstallKey(Path(), &key, &problem), GX_OK) << problem;
    });
  for (auto& t : starters) t.join();
  for (auto& key : keys) EXPECT_EQ(key, keys[0]);
}

TEST_F(InstallKeyTest, RefusedFiles) {
  // The first three cases differ only in mode; the last two keep 0600 and vary the bytes.
  struct Case {
    const char* what;
    std::string bytes;
    mode_t mode;
  } cases[] = {
      {"readable by others", std::string(32, 'k'), 0644},
      {"readable by the group", std::string(32, 'k'), 0640},
      {"writable by others", std::string(32, 'k'), 0602},
      {"too short", std::string(8, 'k'), 0600},
      {"empty", "", 0600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Write(c.bytes, c.mode);
    // Starts non-empty, so the check below shows that a refusal clears the caller's key.
    std::vector<uint8_t> key{1};
    std::string problem;
    EXPECT_EQ(LoadInstallKey(Path(), &key, &problem), GXE_CONN_NOKEY);
    EXPECT_TRUE(key.empty());
    EXPECT_NE(problem.find(Path()), std::string::npos) << problem;
    // Frees the path for the next case, and after the last one for the directory.
    std::filesystem::remove(Path());
  }
  // Something that is no file at all sits at the path: it must be refused, not taken for a missing
  // key.
  std::filesystem::create_directory(Path());
  std::vector<uint8_t> key;
  std::string problem;
  EXPECT_EQ(LoadInstallKey(Path(), &key, &problem), GXE_CONN_NOKEY);
}

}  // namespace
}  // namespace gx::conn
