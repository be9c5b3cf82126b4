/*
 * Holds a slotted index as one byte image in memory, with big-endian fields, and writes it whole
 * to an index file; the data files beside it are only read and replaced as whole bundles. Init
 * sets the names and must succeed before OpenFile can open anything. PackBundle turns the image
 * and the data files into one run of bytes, DecodeBundle checks and splits such a run without
 * touching the stored state, and ApplyBundle installs the result. m_lock is shared for readers and
 * exclusive for changes; OpenFile and RewriteIndex run inside a caller's exclusive hold and must
 * not take it again.
 */
#include "dsync_persist.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>

#include "dsync_messages.h"
#include "gx/bigendian.h"
#include "gx/results.h"

namespace {

// Slot fields, from the slot's start, after its name area of N bytes.
constexpr size_t kSlotAccess = 8, kSlotChild = 12, kSlotNext = 16, kSlotFlags = 2, kSlotTail = 20;
// The free-list head is four bytes at 18, so a header must reach 22 bytes before it can be read.
constexpr size_t kGenerationAt = 6, kFreeHeadAt = 18, kHeaderMin = 22;

// Writes from offset 0 with pwrite, so the descriptor's own position does not matter. A short
// write goes on from where it stopped, and a result of 0 counts as failure, since retrying it
// could loop for ever.
bool WriteAll(int fd, const uint8_t* data, size_t size) {
  size_t done = 0;
  while (done < size) {
    const ssize_t n = pwrite(fd, data + done, size - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Reads errno as it stands, so it has to be called before anything else can overwrite the failing
// call's value.
std::string Failure(const char* where, const char* kind) {
  char text[160];
  std::snprintf(text, sizeof text, "%s, %s, errno %d", where, kind, errno);
  return text;
}

}  // namespace

GXDSyncPersistence::GXDSyncPersistence() {
  // 0 is a valid descriptor, so -1 marks a file that is not open.
  for (int& fd : m_dataFds) fd = -1;
}

GXDSyncPersistence::~GXDSyncPersistence() { CloseFiles(); }

// Takes no lock itself. Each descriptor goes back to -1, so a second call closes nothing twice.
void GXDSyncPersistence::CloseFiles() {
  if (m_indexFd >= 0) close(m_indexFd);
  m_indexFd = -1;
  for (int& fd : m_dataFds) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
  if (m_dirFd >= 0) close(m_dirFd);
  m_dirFd = -1;
}

bool GXDSyncPersistence::BaseName(const char* basePath, uint32_t host, uint32_t port, std::string* out) {
  if (!basePath || !*basePath) return false;
  char text[GXDSYNC_PERS_BASE_ROOM];
  // The widths pad with spaces, not zeros: host 0x7f000001 and port 80 end in "GX7f000001.  50". A
  // name that does not fit is refused, as a cut one could match another engine's.
  const int n = std::snprintf(text, sizeof text, "%s/Synch/GX%8x.%4x", basePath, host, port);
  if (n < 0 || static_cast<size_t>(n) >= sizeof text) return false;
  out->assign(text, static_cast<size_t>(n));
  return true;
}

HRESULT GXDSyncPersistence::Init(const char* basePath, uint32_t host, uint32_t port, uint32_t chunkSize,
                                 LogFn log) {
  std::unique_lock<std::shared_mutex> hold(m_lock);
  m_log = std::move(log);
  m_chunk = chunkSize;
  // Cleared first so that a failed Init leaves it empty, which OpenFile refuses.
  m_base.clear();
  if (!BaseName(basePath, host, port, &m_base)) return GXE_NOTAVAILABLE;
  // The format puts "/Synch/" in the name, so a slash is found whenever BaseName succeeds.
  const size_t slash = m_base.rfind('/');
  m_dir = m_base.substr(0, slash);
  m_fileBase = m_base.substr(slash + 1);
  return GX_OK;
}

// The directory is made private (0700) when it is new; neither it nor a
// file in it is reached through a symbolic link, and files are made 0600.
int GXDSyncPersistence::OpenFile(const std::string& suffix, const char* kind, bool* existed) {
  *existed = false;
  if (m_base.empty()) {
    errno = ENOENT;
    if (m_log) m_log(GXMSG_DSYNC_PERS_OPEN, Failure("no BasePath", kind));
    return -1;
  }
  // The directory stays open once reached, and files are opened relative to it, so later opens do
  // not resolve its path again. mkdir makes only the last level; the base path itself must exist.
  if (m_dirFd < 0) {
    if (mkdir(m_dir.c_str(), 0700) != 0 && errno != EEXIST) {
      if (m_log) m_log(GXMSG_DSYNC_PERS_OPEN, Failure(m_dir.c_str(), kind));
      return -1;
    }
    m_dirFd = open(m_dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (m_dirFd < 0) {
      if (m_log) m_log(GXMSG_DSYNC_PERS_OPEN, Failure(m_dir.c_str(), kind));
      return -1;
    }
  }
  const std::string name = m_fileBase + suffix;
  // O_EXCL tells a new file from one already there. An old file is emptied, so either way the
  // caller gets an empty file and must write its full contents.
  int fd = openat(m_dirFd, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0 && errno == EEXIST) {
    *existed = true;
    fd = openat(m_dirFd, name.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0 && ftruncate(fd, 0) != 0) {
      close(fd);
      fd = -1;
    }
  }
  if (fd < 0 && m_log) m_log(GXMSG_DSYNC_PERS_OPEN, Failure((m_dir + "/" + name).c_str(), kind));
  return fd;
}

// The whole image over the index file (an image without a file, as a
// test sets it, has nothing to write).
bool GXDSyncPersistence::RewriteIndex(const char* where) {
  // The time is noted on each attempt, even one that fails or has no file.
  m_lastIndexWrite = static_cast<long>(std::time(nullptr));
  if (m_indexFd < 0) return true;
  if (ftruncate(m_indexFd, 0) == 0 && WriteAll(m_indexFd, m_index.data(), m_index.size())) return true;
  if (m_log) m_log(GXMSG_DSYNC_PERS_WRITE, Failure(where, "index"));
  return false;
}

// Finds the first run of `wanted` clear bits in start..upto, both inclusive, the high bit of a
// byte first. With bytes C1 00, start 0 and upto 15, a run of 5 is found at bit 2; for 6, the set
// bit 7 restarts the run and the answer is 8.
long GXDSyncPersistence::SearchBitmap(const uint8_t* map, unsigned long start, unsigned long upto, uint16_t wanted) {
  if (!map || wanted == 0 || start > upto) return -1;
  unsigned long run = start, count = 0;
  for (unsigned long p = start; p <= upto;) {
    const unsigned long bit = p % 8;
    const unsigned long rest = 8 - bit;
    const uint8_t restMask = static_cast<uint8_t>(0xFFu >> bit);
    // The rest of a byte is taken in one step only when it lies wholly within upto; otherwise bits
    // past the end would count towards the run.
    if ((map[p / 8] & restMask) == 0 && p + rest - 1 <= upto) {
      count += rest;
      p += rest;
    } else if (map[p / 8] & (0x80u >> bit)) {
      count = 0;
      run = ++p;
      continue;
    } else {
      ++count;
      ++p;
    }
    if (count >= wanted) return static_cast<long>(run);
  }
  return -1;
}

// The bits start..start+num-1, a whole byte at a time where one is covered.
static void ChangeBits(uint8_t* map, unsigned long start, unsigned long num, bool set) {
  if (!map) return;
  // Start 6 and num 12 change bits 6 and 7 singly, byte 1 whole, then bits 16 and 17 singly. The
  // map's length is not known here, so the caller must keep the range inside it.
  for (unsigned long p = start, end = start + num; p < end;) {
    if (p % 8 == 0 && end - p >= 8) {
      map[p / 8] = set ? 0xFF : 0;
      p += 8;
      continue;
    }
    const uint8_t bit = static_cast<uint8_t>(0x80u >> (p % 8));
    map[p / 8] = static_cast<uint8_t>(set ? map[p / 8] | bit : map[p / 8] & ~bit);
    ++p;
  }
}

void GXDSyncPersistence::SetBitmap(uint8_t* map, unsigned long start, unsigned long num) {
  ChangeBits(map, start, num, true);
}

void GXDSyncPersistence::ResetBitmap(uint8_t* map, unsigned long start, unsigned long num) {
  ChangeBits(map, start, num, false);
}

size_t GXDSyncPersistence::SlotOffset(unsigned long slot) const {
  // The slots follow the header and a record of m_nameSize + 4 bytes per data file. With a header
  // of 22, two data files, names of 16 and slots of 40, slot 3 starts at 22 + 40 + 120 = 182.
  return m_headerSize + static_cast<size_t>(m_dataFiles) * (m_nameSize + 4u) + slot * static_cast<size_t>(m_slotSize);
}

// Takes a slot from the free list or grows the image, then links it as the parent's first child.
// Only the image changes here; the file is not written.
long GXDSyncPersistence::AllocIndxChld(unsigned long parentSlot) {
  std::unique_lock<std::shared_mutex> hold(m_lock);
  // A slot must hold its name area and its fields.
  if (!m_hasImage || m_slotSize < m_nameSize + kSlotTail || m_index.size() < kHeaderMin) return -1;
  const size_t parent = SlotOffset(parentSlot);
  if (parent + m_slotSize > m_index.size()) return -1;
  // Slot number 0 ends both the free list and the child chains, so it cannot itself be handed out.
  uint32_t slot = gx::be::get32(m_index.data() + kFreeHeadAt);
  if (slot != 0 && SlotOffset(slot) + m_slotSize <= m_index.size()) {
    // Free slots are chained through the same field that links siblings, so the next free number
    // must be read before the slot is linked under its parent.
    gx::be::put32(m_index.data() + kFreeHeadAt, gx::be::get32(m_index.data() + SlotOffset(slot) + m_nameSize + kSlotNext));
  } else {
    const size_t base = SlotOffset(0);
    if (m_index.size() < base || m_index.size() + m_slotSize > GXDSYNC_PERS_FILE_MAX) return -1;
    // With slots from 62 and a slot size of 40, an image of 182 bytes gives slot 3 and grows to
    // 222. The parent already fits in the image, so the result is at least 1.
    slot = static_cast<uint32_t>((m_index.size() - base) / m_slotSize);
    m_index.resize(SlotOffset(slot) + m_slotSize);
  }
  // Both pointers are taken after the resize, which may move the image's bytes.
  uint8_t* s = m_index.data() + SlotOffset(slot);
  uint8_t* p = m_index.data() + parent;
  gx::be::put32(s + m_nameSize + kSlotNext, gx::be::get32(p + m_nameSize + kSlotChild));
  gx::be::put16(s + m_nameSize + kSlotFlags, 0);
  gx::be::put32(s + m_nameSize + kSlotChild, 0);
  gx::be::put32(p + m_nameSize + kSlotChild, slot);
  return static_cast<long>(slot);
}

long GXDSyncPersistence::GetChildSlot(unsigned long parentSlot, const char* name) {
  std::shared_lock<std::shared_mutex> hold(m_lock);
  if (m_magic != GXDSYNC_PERS_MAGIC || !name || !m_hasImage || m_slotSize < m_nameSize + kSlotTail) return -1;
  size_t at = SlotOffset(parentSlot);
  if (at + m_slotSize > m_index.size()) return -1;
  uint32_t child = gx::be::get32(m_index.data() + at + m_nameSize + kSlotChild);
  // A chain longer than the image has slots is a loop.
  for (size_t steps = 0; child != 0 && steps <= m_index.size() / m_slotSize; ++steps) {
    at = SlotOffset(child);
    if (at + m_slotSize > m_index.size()) return -1;
    const char* slotName = reinterpret_cast<const char*>(m_index.data() + at);
    // The terminator must lie within the name area before strcmp may run; a name that fills the
    // area without one does not match.
    if (strnlen(slotName, m_nameSize) < m_nameSize && std::strcmp(slotName, name) == 0) return static_cast<long>(child);
    child = gx::be::get32(m_index.data() + at + m_nameSize + kSlotNext);
  }
  return -1;
}

// Each part is a four-byte length and its bytes, the index first. With no index file open the
// result is empty and still true; on false, `out` may hold part of a bundle.
bool GXDSyncPersistence::PackBundle(std::vector<uint8_t>* out) {
  out->clear();
  std::shared_lock<std::shared_mutex> hold(m_lock);
  if (m_indexFd < 0) return true;
  out->resize(4);
  gx::be::put32(out->data(), static_cast<uint32_t>(m_index.size()));
  out->insert(out->end(), m_index.begin(), m_index.end());
  for (uint16_t i = 0; i < m_dataFiles && i < GXDSYNC_PERS_DATA_FILES; ++i) {
    const int fd = m_dataFds[i];
    // A data file that is not open is packed with length 0, which keeps the later ones in their
    // places. Moving the file position is harmless, as reads and writes here give their own
    // offsets.
    const off_t size = fd >= 0 ? lseek(fd, 0, SEEK_END) : 0;
    if (size < 0 || static_cast<uint64_t>(size) > GXDSYNC_PERS_FILE_MAX) return false;
    const size_t at = out->size();
    out->resize(at + 4 + static_cast<size_t>(size));
    gx::be::put32(out->data() + at, static_cast<uint32_t>(size));
    if (size > 0 && pread(fd, out->data() + at + 4, static_cast<size_t>(size), 0) != size) return false;
  }
  return true;
}

bool GXDSyncPersistence::DecodeBundle(const uint8_t* data, size_t size, GXDSPersBundle* out, const char** failed) {
  *failed = nullptr;
  size_t at = 0;
  auto take = [&](const char* field, std::vector<uint8_t>* bytes) {
    if (size - at < 4) return (*failed = field), false;
    const uint32_t n = gx::be::get32(data + at);
    at += 4;
    // `at` never passes `size`, so the subtraction cannot wrap, whereas at + n could on a narrow
    // size_t.
    if (n > size - at || n > GXDSYNC_PERS_FILE_MAX) return (*failed = field), false;
    bytes->assign(data + at, data + at + n);
    at += n;
    return true;
  };
  if (!data) size = 0;
  if (!take("index size", &out->index)) return false;
  std::shared_lock<std::shared_mutex> hold(m_lock);
  // The number of data files is this side's own, not carried in the bytes: a sender with more
  // leaves trailing bytes, one with fewer fails at a file's size.
  out->data.assign(std::min<size_t>(m_dataFiles, GXDSYNC_PERS_DATA_FILES), {});
  for (std::vector<uint8_t>& file : out->data)
    if (!take("data file size", &file)) return false;
  if (at != size) return (*failed = "trailing bytes"), false;
  return true;
}

void GXDSyncPersistence::ApplyBundle(GXDSPersBundle&& bundle) {
  std::unique_lock<std::shared_mutex> hold(m_lock);
  bool existed = false;
  if (m_indexFd < 0) m_indexFd = OpenFile(".idx", "index", &existed);
  else if (ftruncate(m_indexFd, 0) != 0) existed = true;
  if (m_indexFd < 0) return;
  m_index = std::move(bundle.index);
  m_hasImage = true;
  // The header values stay as they are: nothing reads them from the image.
  if (!WriteAll(m_indexFd, m_index.data(), m_index.size())) {
    if (m_log) m_log(GXMSG_DSYNC_PERS_WRITE, Failure("PERS_BUNDLE", "index"));
    return;
  }
  // DecodeBundle limits the count to GXDSYNC_PERS_DATA_FILES, and the index into m_dataFds relies
  // on that.
  for (size_t i = 0; i < bundle.data.size(); ++i) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, ".dat.%02zu", i);
    if (m_dataFds[i] < 0) m_dataFds[i] = OpenFile(suffix, "data", &existed);
    if (m_dataFds[i] < 0) return;
    // Truncating first removes the tail of an older, longer file.
    if (ftruncate(m_dataFds[i], 0) != 0 || !WriteAll(m_dataFds[i], bundle.data[i].data(), bundle.data[i].size())) {
      if (m_log) m_log(GXMSG_DSYNC_PERS_WRITE, Failure("PERS_BUNDLE", "data"));
      return;
    }
  }
}

// False means there is no image to number; a failed write still answers true, with the error in
// *result and the new number kept in the image. 65535 is followed by 0.
bool GXDSyncPersistence::NextGeneration(uint16_t* next, HRESULT* result) {
  *result = GX_OK;
  std::unique_lock<std::shared_mutex> hold(m_lock);
  if (!m_hasImage || m_index.size() < kGenerationAt + 2) return false;
  *next = static_cast<uint16_t>(gx::be::get16(m_index.data() + kGenerationAt) + 1);
  gx::be::put16(m_index.data() + kGenerationAt, *next);
  if (!RewriteIndex("SetupNewPersGenNumber")) *result = GXE_NOTAVAILABLE;
  return true;
}

HRESULT GXDSyncPersistence::SetGeneration(uint16_t generation) {
  std::unique_lock<std::shared_mutex> hold(m_lock);
  // Without an image there is nothing to store, which counts as success.
  if (!m_hasImage || m_index.size() < kGenerationAt + 2) return GX_OK;
  gx::be::put16(m_index.data() + kGenerationAt, generation);
  return RewriteIndex("NEW_GEN_NUM") ? GX_OK : GXE_NOTAVAILABLE;
}

bool GXDSyncPersistence::HasImage() {
  std::shared_lock<std::shared_mutex> hold(m_lock);
  return m_hasImage;
}

uint16_t GXDSyncPersistence::Generation() {
  std::shared_lock<std::shared_mutex> hold(m_lock);
  // 0 also stands for no image, though the count can reach 0 by wrapping.
  return m_hasImage && m_index.size() >= kGenerationAt + 2 ? gx::be::get16(m_index.data() + kGenerationAt) : 0;
}

void GXDSyncPersistence::UpdateAccessTime(int32_t slot, uint32_t accessOffset) {
  // A node without a slot carries -1.
  if (slot < 0) return;
  std::unique_lock<std::shared_mutex> hold(m_lock);
  if (!m_hasImage || m_slotSize < m_nameSize + kSlotTail) return;
  const size_t at = SlotOffset(static_cast<unsigned long>(slot));
  if (at + m_slotSize > m_index.size()) return;
  gx::be::put32(m_index.data() + at + m_nameSize + kSlotAccess, accessOffset);
  // One changed field costs a rewrite of the entire index file; a failure is logged, not returned.
  RewriteIndex("UpdatePersistentAccessTime");
}

std::vector<uint8_t> GXDSyncPersistence::Image() {
  std::shared_lock<std::shared_mutex> hold(m_lock);
  return m_index;
}

void GXDSyncPersistence::SetImageForTest(std::vector<uint8_t> image, uint16_t headerSize, uint16_t dataFiles,
                                         uint16_t nameSize, uint16_t slotSize) {
  std::unique_lock<std::shared_mutex> hold(m_lock);
  m_index = std::move(image);
  m_hasImage = true;
  m_headerSize = headerSize;
  m_dataFiles = static_cast<uint16_t>(std::min<size_t>(dataFiles, GXDSYNC_PERS_DATA_FILES));
  m_nameSize = nameSize;
  m_slotSize = slotSize;
}
