/*
 * Finds, reads and parses the password file and formats the lines written back to it.
 * ConfiguredPasswordFilePath gives the path, StampOf a cheap value that PasswordStore compares to
 * decide whether to read again, and ReadPasswordFile the text, which ParsePasswordText splits into
 * users and skipped lines. One bad line costs only its own user, while a file that fails a check
 * yields no text at all. Nothing here keeps state between calls.
 */
#include "password_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <unordered_set>

#include "gx/gds.h"
#include "gx/ptr.h"
#include "password_hash.h"

namespace gx::auth {
namespace {

inline constexpr size_t kMaxHashBytes = 512;

// Explicit ranges rather than isalnum, so the answer does not depend on the locale.
bool IsHashChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '/' ||
         c == '$';
}

const char* HashProblem(std::string_view hash) {
  if (hash.substr(0, sizeof kHashPrefix - 1) != kHashPrefix) return "the hash is no yescrypt hash";
  if (hash.size() > kMaxHashBytes) return "the hash is too long";
  for (char c : hash)
    if (!IsHashChar(c)) return "the hash holds a character no hash has";
  return nullptr;
}

// Why the line cannot be read, or null with *entry filled.
const char* ParseLine(std::string_view line, UserEntry* entry) {
  // For "ann:$y$ab:x" first is 3 and second is 9, so the name is 3 characters long and the hash 9
  // - 3 - 1 = 5.
  const size_t first = line.find(':');
  if (first == std::string_view::npos) return "no field is marked off by ':'";
  const size_t second = line.find(':', first + 1);
  if (second == std::string_view::npos) return "the rights field is missing";
  const std::string_view name = line.substr(0, first);
  const std::string_view hash = line.substr(first + 1, second - first - 1);
  const std::string_view rights = line.substr(second + 1);
  if (const char* problem = UserNameProblem(name)) return problem;
  if (const char* problem = HashProblem(hash)) return problem;
  // Tested before ParseRights so that an extra field gets its own reason instead of being reported
  // as an unknown right.
  if (rights.find(':') != std::string_view::npos) return "the line has more than three fields";
  if (!ParseRights(rights, &entry->rights)) return "the rights field names an unknown right";
  entry->name.assign(name);
  entry->hash.assign(hash);
  return nullptr;
}

// Reads errno, so call it before anything else that may change errno.
std::string Reason(const char* what, const std::string& path) {
  return std::string(what) + " " + path + ": " + std::strerror(errno);
}

}  // namespace

// Used both when parsing and by SetUserPassword, so a name that can be written can also be read
// back. A leading '#' would turn the line into a comment, and a ':' would shift the fields.
const char* UserNameProblem(std::string_view name) {
  if (name.empty()) return "the user name is empty";
  if (name.size() > kMaxUserNameBytes) return "the user name is too long";
  if (name[0] == '#') return "the user name begins with '#'";
  for (char c : name) {
    // Where char is signed, bytes from 0x80 up would be negative and count as control characters;
    // as unsigned they pass, so UTF-8 names are accepted.
    const auto u = static_cast<unsigned char>(c);
    if (c == ':') return "the user name holds ':'";
    if (u <= 0x20 || u == 0x7F) return "the user name holds a space or a control character";
  }
  return nullptr;
}

ParsedPasswords ParsePasswordText(std::string_view text) {
  ParsedPasswords parsed;
  std::unordered_set<std::string_view> names;
  size_t number = 0;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    // Without a final newline end is text.size(), so start moves one past it and the loop ends.
    // For "a\nb" start goes 0, 2, 4.
    start = end + 1;
    // Counted before any line is passed over, so the numbers match what an editor shows.
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line[0] == '#') continue;
    if (line.size() > kMaxLineBytes) {
      parsed.skipped.push_back({number, "the line is too long"});
      continue;
    }
    UserEntry entry;
    if (const char* problem = ParseLine(line, &entry)) {
      parsed.skipped.push_back({number, problem});
      continue;
    }
    // Stands before the duplicate test, so once the table is full even a repeated name is reported
    // as too many users.
    if (parsed.users.size() >= kMaxUsers) {
      parsed.skipped.push_back({number, "the file holds too many users"});
      continue;
    }
    // The name's view points into `text`, which outlives the set.
    if (!names.insert(line.substr(0, entry.name.size())).second) {
      parsed.skipped.push_back({number, "the user is named on an earlier line"});
      continue;
    }
    // Reached only by well-formed lines, so the first valid line of a name wins and a malformed
    // one does not block a later good one.
    parsed.users.push_back(std::move(entry));
  }
  return parsed;
}

std::string FormatPasswordLine(std::string_view name, std::string_view hash, Rights rights) {
  std::string line;
  line.reserve(name.size() + hash.size() + 16);
  line.append(name).append(":").append(hash).append(":").append(RightsName(rights)).append("\n");
  return line;
}

FileStamp StampOf(const std::string& path) {
  struct stat st {};
  FileStamp stamp;
  // Any failure gives the default stamp. Two such stamps are equal, so a file that stays absent is
  // not read again at each login.
  if (::lstat(path.c_str(), &st) != 0) return stamp;
  stamp.exists = true;
  stamp.device = st.st_dev;
  stamp.inode = st.st_ino;
  stamp.size = st.st_size;
  stamp.modifiedNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
  stamp.changedNs = static_cast<long long>(st.st_ctim.tv_sec) * 1000000000LL + st.st_ctim.tv_nsec;
  return stamp;
}

FileRead ReadPasswordFile(const std::string& path, std::string* text, std::string* problem) {
  text->clear();
  problem->clear();
  // O_NOFOLLOW makes a link as the last path component fail with ELOOP, and O_NONBLOCK keeps the
  // open from hanging on a FIFO before its type is checked. The checks below use the descriptor,
  // so they concern the very file that is read.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) {
    if (errno == ENOENT) {
      *problem = Reason("cannot open", path);
      return FileRead::Missing;
    }
    *problem = errno == ELOOP ? path + " is a symbolic link" : Reason("cannot open", path);
    return FileRead::Refused;
  }
  // Stays Refused unless every check below passes.
  FileRead outcome = FileRead::Refused;
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    *problem = Reason("cannot inspect", path);
  } else if (!S_ISREG(st.st_mode)) {
    *problem = path + " is not a regular file";
  } else if (st.st_mode & (S_IRWXG | S_IRWXO)) {
    *problem = path + " may be read or written by others than its owner (chmod 600 it)";
  } else if (st.st_uid != ::geteuid()) {
    *problem = path + " belongs to another user";
  } else if (st.st_size > static_cast<off_t>(kMaxPasswordFileBytes)) {
    *problem = path + " is larger than 1 MiB";
  } else {
    // The size from fstat bounds the reading: bytes appended later are not read, and the limit
    // checked above holds.
    text->resize(static_cast<size_t>(st.st_size));
    size_t done = 0;
    outcome = FileRead::Read;
    while (done < text->size()) {
      const ssize_t n = ::read(fd, text->data() + done, text->size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        *problem = Reason("cannot read", path);
        outcome = FileRead::Refused;
        break;
      }
      if (n == 0) break;  // shortened while read: what was there
      done += static_cast<size_t>(n);
    }
    // Drops the unread tail after a short read, and everything after a failed one.
    text->resize(outcome == FileRead::Read ? done : 0);
  }
  ::close(fd);
  return outcome;
}

std::string ConfiguredPasswordFilePath() {
  GXPtr<IGXGDSKey> key;
  if (GXGDSOpenKey(kAuthKey, key.put()) == GX_OK) {
    char text[4096] = {};
    if (GXGDSGetKeyValueString(key.get(), kPasswordFileValue, text, sizeof text) == GX_OK && text[0]) return text;
  }
  char file[4096] = {};
  const std::string conf = GXGDSGetConfigFile(file, sizeof file) == GX_OK ? file : "gx.conf";
  const size_t slash = conf.rfind('/');
  // "/etc/gx/gx.conf" gives "/etc/gx/tas.passwd"; a bare "gx.conf" gives "tas.passwd", relative to
  // the working directory.
  return slash == std::string::npos ? std::string("tas.passwd") : conf.substr(0, slash + 1) + "tas.passwd";
}

}  // namespace gx::auth
