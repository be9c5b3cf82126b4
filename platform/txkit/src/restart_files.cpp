// Restart files: two copies {magic, generation, length, CRC, payload} of
// the kit id, the start count and the volume service's data, each written
// to a temporary file, synced, renamed over the old one, its directory
// synced. At start the newer valid copy wins.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>
#include <sys/random.h>

#include "bytes.h"
#include "storage.h"
#include "test_control.h"
#include "txkit/restart.h"

namespace txkit {
namespace {

// Keeps the kit's identity, start count and one block of caller data in two files that carry the
// same content. restart_Initialize must come first: it reads both copies, takes the valid one with
// the higher generation into the shared state, or makes a new kit id when neither file exists.
// Later reads are served from that state under its mutex. Each change updates the state and
// rewrites both files in full through WriteBoth, and the callers put the old value back in memory
// when that fails.
constexpr char kMagic[8] = {'G', 'X', 'K', 'T', 'R', 'S', 'T', '1'};
// Magic at 0, generation at 8, length at 16, CRC at 20, payload from 24. The payload opens with
// the 12 bytes of kit id and start count, so 100 bytes of data give a length field of 112 and a
// file of 136 bytes.
constexpr size_t kHeader = 8 + 8 + 4 + 4;
constexpr size_t kKitPart = 8 + 4;

struct RestartState {
  std::mutex mutex;
  bool initialized = false;
  std::string paths[2];
  uint64_t generation = 0;
  uint8_t kitId[8] = {};
  uint32_t startCount = 0;
  std::string data;
};

RestartState& State() {
  static RestartState* state = new RestartState;  // never destroyed
  return *state;
}

struct Copy {
  bool exists = false;
  bool valid = false;
  uint64_t generation = 0;
  uint8_t kitId[8] = {};
  uint32_t startCount = 0;
  std::string data;
};

// Tells three cases apart: no file, a file that is there but not valid, and a valid copy.
// restart_Initialize starts cold only when both files are of the first kind.
Copy ReadCopy(const std::string& path) {
  Copy c;
  int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    c.exists = errno != ENOENT;  // a link or an unreadable file is there but not valid
    return c;
  }
  struct stat st;
  const size_t limit = kHeader + kKitPart + RESTART_MAX_DATA;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    c.exists = true;
    close(fd);
    return c;
  }
  if (st.st_size == 0) {  // an empty file counts as none
    close(fd);
    return c;
  }
  c.exists = true;
  if (static_cast<uint64_t>(st.st_size) > limit) {
    close(fd);
    return c;
  }
  std::string bytes(static_cast<size_t>(st.st_size), '\0');
  size_t got = 0;
  // pread may return less than asked; an error or an early end leaves got short, and the copy is
  // then not valid.
  while (got < bytes.size()) {
    ssize_t n = pread(fd, bytes.data() + got, bytes.size() - got, static_cast<off_t>(got));
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  close(fd);
  if (got != bytes.size() || got < kHeader + kKitPart) return c;
  const uint8_t* p = reinterpret_cast<const uint8_t*>(bytes.data());
  if (std::memcmp(p, kMagic, 8) != 0) return c;
  const uint32_t length = Get32(p + 16);
  // The length must match the file exactly, so a truncated or extended file is refused before the
  // CRC is computed.
  if (length != got - kHeader || length < kKitPart) return c;
  // The CRC runs over generation and length (12 bytes from offset 8) and then the payload, the
  // same order as in WriteBoth; changing one side alone makes every file invalid.
  if (Crc32c(p + kHeader, length, Crc32c(p + 8, 12)) != Get32(p + 20)) return c;
  c.valid = true;
  c.generation = Get64(p + 8);
  std::memcpy(c.kitId, p + kHeader, 8);
  c.startCount = Get32(p + kHeader + 8);
  c.data.assign(bytes, kHeader + kKitPart, std::string::npos);
  return c;
}

bool SyncDirectoryOf(const std::string& path) {
  size_t slash = path.rfind('/');
  // "a" gives ".", "/a" gives "/", and "/x/a" gives "/x".
  std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = fsync(fd) == 0;
  close(fd);
  return ok;
}

bool WriteCopy(const std::string& path, const std::string& bytes) {
  const std::string temp = path + ".tmp";
  // A temporary file left by an interrupted write would make the O_EXCL open fail.
  unlink(temp.c_str());
  int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  size_t put = 0;
  while (put < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + put, bytes.size() - put);
    if (n <= 0) break;
    put += static_cast<size_t>(n);
  }
  // The content is synced before the rename; otherwise a crash could leave the final name on a
  // file whose data never reached the disk.
  bool ok = put == bytes.size() && fdatasync(fd) == 0;
  ok = close(fd) == 0 && ok;
  if (ok) ok = rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) {
    unlink(temp.c_str());
    return false;
  }
  // The rename itself survives a crash only once the directory is synced, so a failure here counts
  // as a failed write although the new file is already in place.
  return SyncDirectoryOf(path);
}

// Writes the state's next generation to both files (under the lock).
encina_status_t WriteBoth(RestartState& s) {
  const uint64_t generation = s.generation + 1;
  std::string bytes(kHeader, '\0');
  uint8_t* h = reinterpret_cast<uint8_t*>(bytes.data());
  std::memcpy(h, kMagic, 8);
  Put64(h + 8, generation);
  Put32(h + 16, static_cast<uint32_t>(kKitPart + s.data.size()));
  uint8_t kit[kKitPart];
  std::memcpy(kit, s.kitId, 8);
  Put32(kit + 8, s.startCount);
  bytes.append(reinterpret_cast<char*>(kit), kKitPart);
  bytes += s.data;
  // The appends may have moved the buffer, so the pointer is taken again before the CRC is stored.
  h = reinterpret_cast<uint8_t*>(bytes.data());
  Put32(h + 20, Crc32c(h + kHeader, bytes.size() - kHeader, Crc32c(h + 8, 12)));
  // The main copy first: while it is written the backup still holds the
  // last generation, and the other way round.
  for (const std::string& path : s.paths)
    if (!WriteCopy(path, bytes)) return RESTART_IO_FAILED;
  // Advances only after both copies are written.
  s.generation = generation;
  return 0;
}

}  // namespace

bool RestartKitState(uint8_t id[8], uint32_t* startCount) {
  RestartState& s = State();
  std::lock_guard lock(s.mutex);
  if (!s.initialized) return false;
  std::memcpy(id, s.kitId, 8);
  *startCount = s.startCount;
  return true;
}

encina_status_t RestartWriteStartCount(uint32_t startCount) {
  RestartState& s = State();
  std::lock_guard lock(s.mutex);
  if (!s.initialized) return RESTART_NOT_INITIALIZED;
  const uint32_t old = s.startCount;
  s.startCount = startCount;
  encina_status_t rc = WriteBoth(s);
  if (rc) s.startCount = old;
  return rc;
}

// Lets restart_Initialize run again. Paths and kit id stay behind, but nothing reads them until it
// has set them anew.
void ForgetRestart() {
  RestartState& s = State();
  std::lock_guard lock(s.mutex);
  s.initialized = false;
  s.generation = 0;
  s.startCount = 0;
  s.data.clear();
}

}  // namespace txkit

using namespace txkit;

extern "C" encina_status_t restart_Initialize(const char* files, int* mode) {
  if (encina_status_t s = TakeInjected("restart_Initialize")) return s;
  if (!files || !mode) return RESTART_BAD_ARGUMENT;
  const char* colon = std::strchr(files, ':');
  // Exactly one colon with a name on each side: "a:b" passes, while ":b", "a:" and "a:b:c" are
  // refused.
  if (!colon || colon == files || !colon[1] || std::strchr(colon + 1, ':') || std::strlen(files) > 8192)
    return RESTART_BAD_ARGUMENT;
  RestartState& s = State();
  std::lock_guard lock(s.mutex);
  if (s.initialized) return RESTART_ALREADY_INITIALIZED;
  std::string paths[2] = {std::string(files, colon), std::string(colon + 1)};
  Copy copies[2] = {ReadCopy(paths[0]), ReadCopy(paths[1])};
  const Copy* best = nullptr;
  for (const Copy& c : copies)
    if (c.valid && (!best || c.generation > best->generation)) best = &c;
  // Damaged files are reported rather than taken for a cold start, which would give the kit a new
  // id and a start count of 0.
  if (!best && (copies[0].exists || copies[1].exists)) return RESTART_FILES_CORRUPT;
  s.paths[0] = paths[0];
  s.paths[1] = paths[1];
  if (best) {
    s.generation = best->generation;
    std::memcpy(s.kitId, best->kitId, 8);
    s.startCount = best->startCount;
    s.data = best->data;
    *mode = 1;
  } else {
    // A cold start: the kit's id is made now and kept from the first write.
    s.generation = 0;
    size_t got = 0;
    while (got < 8) {
      ssize_t n = getrandom(s.kitId + got, 8 - got, 0);
      if (n > 0) got += static_cast<size_t>(n);
    }
    s.startCount = 0;
    s.data.clear();
    *mode = 0;
  }
  s.initialized = true;
  return 0;
}

extern "C" encina_status_t restart_ReadRestartData(void* buffer, unsigned size, unsigned* dataSize) {
  if (encina_status_t s = TakeInjected("restart_ReadRestartData")) return s;
  if (!dataSize || (size && !buffer)) return RESTART_BAD_ARGUMENT;
  RestartState& s = State();
  std::lock_guard lock(s.mutex);
  if (!s.initialized) return RESTART_NOT_INITIALIZED;
  *dataSize = static_cast<unsigned>(s.data.size());
  // Copies all or nothing: with 100 bytes stored and a buffer of 40, the size is set to 100, the
  // buffer is untouched and the call still returns 0. A caller can therefore ask for the size
  // first with a size of 0.
  if (s.data.size() <= size && !s.data.empty()) std::memcpy(buffer, s.data.data(), s.data.size());
  return 0;
}

extern "C" encina_status_t restart_WriteRestartData(const void* data, unsigned size) {
  if (encina_status_t s = TakeInjected("restart_WriteRestartData")) return s;
  if ((size && !data) || size > RESTART_MAX_DATA) return RESTART_BAD_ARGUMENT;
  RestartState& s = State();
  std::lock_guard lock(s.mutex);
  if (!s.initialized) return RESTART_NOT_INITIALIZED;
  // The old data is moved aside because WriteBoth takes what it writes from the state.
  std::string old = std::move(s.data);
  s.data.assign(static_cast<const char*>(data), size);
  encina_status_t rc = WriteBoth(s);
  if (rc) s.data = std::move(old);
  return rc;
}
