// GXGetFileInfo: regular files give size and modification time; directories,
// pipes and missing paths are refused by the loaders' form and described by
// the full form.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "gx/fileinfo.h"

namespace {

namespace fs = std::filesystem;

// Set on each file the fixture writes, so the tests compare against a known time and don't depend
// on when they run.
constexpr time_t kStamp = 1700000000;  // a fixed modification time

class FileInfo : public ::testing::Test {
 protected:
  // Builds one example of each kind of path the tests ask about. The process id in the directory
  // name keeps parallel runs apart. The pipe has no writer, so code that opened it for reading in
  // the usual way would block instead of returning.
  void SetUp() override {
    m_dir = fs::temp_directory_path() / ("gx-fileinfo-" + std::to_string(getpid()));
    fs::create_directories(m_dir / "sub");
    Write("page.html", "hello");
    Write("empty.html", "");
    fs::create_symlink(m_dir / "page.html", m_dir / "link.html");
    ASSERT_EQ(mkfifo(Path("pipe").c_str(), 0600), 0);
  }
  // remove_all deletes the link itself and does not follow it, and the pipe goes without being
  // opened.
  void TearDown() override { fs::remove_all(m_dir); }

  std::string Path(const std::string& name) const { return (m_dir / name).string(); }

  // The stream is a temporary, closed at the end of its statement. The time must be stamped after
  // that, because flushing the text would set it to the present again.
  void Write(const std::string& name, const std::string& text) {
    std::ofstream(Path(name), std::ios::binary) << text;
    timespec times[2] = {{kStamp, 0}, {kStamp, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, Path(name).c_str(), times, 0), 0);
  }

  fs::path m_dir;
};

TEST_F(FileInfo, LoaderFormTakesRegularFilesOnly) {
  // The last row goes through a regular file as if it were a directory, which the system reports
  // differently from a name that is merely missing.
  struct {
    const char* name;
    bool ok;
    unsigned long size;
    int error;  // errno when not ok
  } cases[] = {
      {"page.html", true, 5, 0},
      {"link.html", true, 5, 0},  // a link stands for its target
      {"empty.html", true, 0, 0},  // found; the loaders themselves treat size 0 as absent
      {"sub", false, 0, EISDIR},
      {"pipe", false, 0, EINVAL},
      {"missing.html", false, 0, ENOENT},
      {"page.html/x", false, 0, ENOTDIR},
  };
  for (const auto& c : cases) {
    // Starting both at 77 proves that a refusal writes zeros: a caller that ignores the result
    // reads 0, not a value left over from an earlier file.
    unsigned long size = 77, mtime = 77;
    // Cleared for each case, so the check below can't pass on an error left by the case before.
    errno = 0;
    EXPECT_EQ(GXGetFileInfo(Path(c.name).c_str(), &size, &mtime), c.ok) << c.name;
    EXPECT_EQ(size, c.size) << c.name;
    EXPECT_EQ(mtime, c.ok ? static_cast<unsigned long>(kStamp) : 0ul) << c.name;
    if (!c.ok) {
      EXPECT_EQ(errno, c.error) << c.name;
    }
  }
}

TEST_F(FileInfo, ModificationTimeFollowsTheFile) {
  unsigned long size = 0, before = 0, after = 0;
  ASSERT_TRUE(GXGetFileInfo(Path("page.html").c_str(), &size, &before));
  timespec later[2] = {{kStamp + 60, 0}, {kStamp + 60, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, Path("page.html").c_str(), later, 0), 0);
  // A null size is accepted here, so a caller may ask for the time alone. The file has not changed
  // in content, just in its stamp, which moves on by 60.
  ASSERT_TRUE(GXGetFileInfo(Path("page.html").c_str(), nullptr, &after));
  EXPECT_EQ(after, before + 60);
}

TEST_F(FileInfo, FullFormDescribesAnyPath) {
  GXFileInfo info;
  ASSERT_TRUE(GXGetFileInfo(Path("page.html").c_str(), &info));
  EXPECT_TRUE(info.exists && info.isRegular);
  EXPECT_FALSE(info.isDirectory);
  EXPECT_EQ(info.size, 5u);
  EXPECT_EQ(info.modified, static_cast<unsigned long>(kStamp));

  // A directory succeeds in this form where the loaders' form refuses it; the caller decides from
  // the flags.
  ASSERT_TRUE(GXGetFileInfo(Path("sub").c_str(), &info));
  EXPECT_TRUE(info.exists && info.isDirectory);
  EXPECT_FALSE(info.isRegular);

  // Still true from the directory, and set again to make it plain: the failed call must clear it,
  // so a reused structure does not describe the previous path.
  info.exists = true;
  EXPECT_FALSE(GXGetFileInfo(Path("missing.html").c_str(), &info));
  EXPECT_FALSE(info.exists);
}

// A null path is refused like a missing file, outputs zeroed, and so is an empty one. A null
// result pointer fails the full form even for a file that exists.
TEST_F(FileInfo, NullAndEmptyPaths) {
  unsigned long size = 1, mtime = 1;
  EXPECT_FALSE(GXGetFileInfo(nullptr, &size, &mtime));
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(mtime, 0u);
  EXPECT_FALSE(GXGetFileInfo("", &size, &mtime));
  GXFileInfo info;
  EXPECT_FALSE(GXGetFileInfo(nullptr, &info));
  EXPECT_FALSE(GXGetFileInfo(Path("page.html").c_str(), static_cast<GXFileInfo*>(nullptr)));
}

}  // namespace
