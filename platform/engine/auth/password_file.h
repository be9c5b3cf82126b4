// The password file: one line per user, "name:hash:rights", read with the
// key file's rules (a regular file of the process's own user that nobody
// else may read or write) and bounded in size, lines and users.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "user_rights.h"

namespace gx::auth {

inline constexpr size_t kMaxPasswordFileBytes = 1u << 20;
inline constexpr size_t kMaxLineBytes = 4096;
inline constexpr size_t kMaxUsers = 10000;
inline constexpr size_t kMaxUserNameBytes = 256;

// The configuration key and value that name the file.
inline constexpr char kAuthKey[] = "SOFTWARE\\Brevanta\\Application Server\\AUTH";
inline constexpr char kPasswordFileValue[] = "PasswordFile";

struct UserEntry {
  std::string name;
  std::string hash;
  Rights rights = 0;
};

// A line that was skipped: its number (from 1) and why, never its text.
struct SkippedLine {
  size_t line;
  const char* reason;
};

struct ParsedPasswords {
  std::vector<UserEntry> users;
  std::vector<SkippedLine> skipped;
};

// The users of a file's text. Blank lines and lines that begin with '#' are
// passed over; a malformed line, a second line of one name and the lines
// past kMaxUsers are skipped. The time is linear in the text's length.
ParsedPasswords ParsePasswordText(std::string_view text);

// Null when `name` may stand in the file, else why not.
const char* UserNameProblem(std::string_view name);

// The file's line of one user, with its newline.
std::string FormatPasswordLine(std::string_view name, std::string_view hash, Rights rights);

// What tells one version of the file from the next.
struct FileStamp {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  long long modifiedNs = 0;
  long long changedNs = 0;  // a chmod or chown changes it too
  bool operator==(const FileStamp&) const = default;
};

// The stamp of `path` as it stands (not following a link).
FileStamp StampOf(const std::string& path);

enum class FileRead { Read, Missing, Refused };

// Reads the file whole after checking it: Read and its text; Missing when
// there is no such file; Refused, with the reason in *problem, when it is
// no regular file, others than its owner may read or write it, another user
// owns it, it is too large or cannot be read.
FileRead ReadPasswordFile(const std::string& path, std::string* text, std::string* problem);

// "PasswordFile" of the AUTH key, else tas.passwd beside gx.conf.
std::string ConfiguredPasswordFilePath();

}  // namespace gx::auth
