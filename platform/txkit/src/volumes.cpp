// The volume service: disks (regular files with a label page), physical
// volumes (regions of disks) and logical volumes (mirrored physical
// volumes), their catalogue, and the byte I/O the log does on them.
// Management calls hold the service's lock exclusively; reads, writes and
// syncs hold it shared, so a sync or relocation never meets a write.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <vector>

#include "bytes.h"
#include "storage.h"
#include "test_control.h"

namespace txkit {
namespace {

constexpr char kLabelMagic[8] = {'G', 'X', 'K', 'T', 'D', 'I', 'S', 'K'};
constexpr uint32_t kCatalogueMagic = 0x47585643;  // "GXVC"
constexpr uint32_t kCatalogueVersion = 1;
// Pages moved in one step by CopyPages, which sets the size of its buffer.
constexpr unsigned kCopyPages = 64;

// The descriptor stays open as long as the disk is in the table. A disk that failed to open keeps
// its entry with fd -1 and 0 pages, so regions that name it still resolve.
struct Disk {
  int fd = -1;  // -1: the file could not be opened at start
  unsigned pages = 0;
};

// A run of pages on one disk. Offsets count from the first page after the label, so offset 0 is
// the second page of the file.
struct Region {
  std::string disk;
  unsigned offset = 0, size = 0;
};

// The regions in vector order form one continuous page space, so reordering them would change
// which data each volume offset reaches. `logical` is 0 while the volume belongs to no logical
// volume.
struct Physical {
  std::string name;
  unsigned chunk = 0;
  std::vector<Region> regions;
  vol_id_t logical = 0;
  unsigned state = VOL_STATE_OK;

  // Summed in 64 bits because several regions together can exceed 32 bits; callers that narrow the
  // result compare it with 0xFFFFFFFF first.
  uint64_t Pages() const {
    uint64_t n = 0;
    for (const Region& r : regions) n += r.size;
    return n;
  }
};

// The order of `mirrors` matters: reads try them front to back, and the first one supplies the
// chunk size that vol_GetLogicalVolInfo reports. `pages` may be less than a mirror holds; the
// surplus is not addressed.
struct Logical {
  std::string name;
  std::vector<vol_id_t> mirrors;
  unsigned pages = 0;
  bool log = false;
};

// Physical::logical and Logical::mirrors describe the same link from both ends and have to change
// together under the exclusive lock. Physical and logical volumes draw their ids from the one
// counter, so an id is never used by both; 0 means none.
struct Volumes {
  std::shared_mutex mutex;
  bool initialized = false;
  vol_failureHandler_t handler = nullptr;
  vol_writeCatalogue_t write = nullptr;
  std::map<std::string, Disk> disks;
  std::map<vol_id_t, Physical> physicals;
  std::map<vol_id_t, Logical> logicals;
  vol_id_t nextId = 1;
};

Volumes& V() {
  // Left on the heap on purpose, so that threads still doing I/O during process exit do not meet a
  // destroyed mutex or map.
  static Volumes* v = new Volumes;  // never destroyed
  return *v;
}

bool GoodName(const char* name) { return name && *name && std::strlen(name) <= VOL_MAX_NAME; }

bool FullPread(int fd, void* data, size_t size, uint64_t offset) {
  char* p = static_cast<char*>(data);
  while (size) {
    ssize_t n = pread(fd, p, size, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    // A return of 0 means end of file. Treating it as failure keeps a file that is too short from
    // looping here forever.
    if (n <= 0) return false;
    p += n, size -= static_cast<size_t>(n), offset += static_cast<uint64_t>(n);
  }
  return true;
}

// A write may be cut short, so the loop advances pointer, size and offset together until nothing
// is left. After a failure part of the range may already have been written.
bool FullPwrite(int fd, const void* data, size_t size, uint64_t offset) {
  const char* p = static_cast<const char*>(data);
  while (size) {
    ssize_t n = pwrite(fd, p, size, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n, size -= static_cast<size_t>(n), offset += static_cast<uint64_t>(n);
  }
  return true;
}

// The checksum covers everything before it, the magic included, and the zero padding is added
// afterwards and not covered. ReadLabel depends on this exact order of fields.
std::string LabelPage(unsigned pages, const std::string& label) {
  Writer w;
  w.out.append(kLabelMagic, 8);
  w.U32(1);
  w.U32(pages);
  w.Text(label);
  w.U32(Crc32c(w.out.data(), w.out.size()));
  w.out.resize(VOL_PAGE_SIZE, '\0');
  return w.out;
}

// The usable pages a valid label gives; false when the page holds none.
bool ReadLabel(int fd, unsigned* pages) {
  std::string page(VOL_PAGE_SIZE, '\0');
  if (!FullPread(fd, page.data(), page.size(), 0)) return false;
  if (std::memcmp(page.data(), kLabelMagic, 8) != 0) return false;
  Reader r(page.data() + 8, page.size() - 8);
  r.U32();
  uint32_t n = r.U32();
  r.Text(VOL_MAX_NAME);
  // r.left is what remains after the label text, so `used` is the length from the start of the
  // page, magic included, which is the span LabelPage summed. It has to be taken before the
  // checksum itself is read.
  size_t used = page.size() - r.left;
  uint32_t crc = r.U32();
  if (r.bad || Crc32c(page.data(), used) != crc) return false;
  *pages = n;
  return true;
}

// Opens a disk file for I/O: regular files only, never through a link.
int OpenDisk(const std::string& name, bool create, encina_status_t* status) {
  // First tries an existing file and creates one only on ENOENT. With O_EXCL the second open fails
  // if someone else made the file in between, so `made` is true only for a file this call created.
  int fd = open(name.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
  bool made = false;
  if (fd < 0 && errno == ENOENT && create) {
    fd = open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    made = fd >= 0;
  }
  // O_NOFOLLOW turns a link into ELOOP, and opening a directory for writing gives EISDIR; both are
  // reported as not a regular file. `status` is written only on failure.
  if (fd < 0) {
    *status = errno == ELOOP || errno == EISDIR ? VOL_NOT_REGULAR_FILE : errno == ENOENT ? VOL_UNKNOWN_DISK : VOL_IO_FAILED;
    return -1;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    *status = VOL_NOT_REGULAR_FILE;
    return -1;
  }
  // Only a new file is given its size, with its blocks reserved so that later writes do not run
  // out of space. The unlink below is likewise limited to a file made here; an existing file is
  // never resized or removed.
  if (made && posix_fallocate(fd, 0, VOL_NEW_DISK_BYTES) != 0) {
    close(fd);
    unlink(name.c_str());
    *status = VOL_IO_FAILED;
    return -1;
  }
  return fd;
}

// Calls f(disk, file offset, data offset, bytes, disk page) for the pieces
// of a byte range of a physical volume; false when f fails or the range
// lies beyond the volume.
template <typename F>
bool ForPieces(Volumes& v, const Physical& p, uint64_t offset, size_t size, F f) {
  // `base` is the volume offset at which the current region starts. Take regions of 10 and 5 pages
  // and a range of 4 pages from page 8: the first region gives pages 8 and 9, then base is 10 and
  // the second region gives its pages 0 and 1.
  uint64_t base = 0;
  size_t done = 0;
  for (const Region& r : p.regions) {
    const uint64_t bytes = uint64_t{r.size} * VOL_PAGE_SIZE;
    if (done < size && offset + done < base + bytes) {
      const uint64_t in = offset + done - base;
      const size_t n = static_cast<size_t>(std::min<uint64_t>(bytes - in, size - done));
      auto it = v.disks.find(r.disk);
      if (it == v.disks.end() || it->second.fd < 0) return false;
      const uint64_t diskByte = uint64_t{r.offset} * VOL_PAGE_SIZE + in;
      // The extra VOL_PAGE_SIZE skips the label page in the file, while the page number handed to
      // f leaves the label out, like Region::offset.
      if (!f(it->first, it->second.fd, VOL_PAGE_SIZE + diskByte, done, n,
             static_cast<unsigned>(diskByte / VOL_PAGE_SIZE)))
        return false;
      done += n;
    }
    base += bytes;
  }
  // Falls short when the regions run out before the range does. An empty range succeeds without
  // calling f.
  return done == size;
}

bool ReadPhysical(Volumes& v, const Physical& p, uint64_t offset, void* data, size_t size) {
  return ForPieces(v, p, offset, size, [&](const std::string&, int fd, uint64_t at, size_t from, size_t n, unsigned) {
    return FullPread(fd, static_cast<char*>(data) + from, n, at);
  });
}

// On failure, the disk and page that failed.
bool WritePhysical(Volumes& v, const Physical& p, uint64_t offset, const void* data, size_t size,
                   std::string* failedDisk, unsigned* failedPage) {
  return ForPieces(v, p, offset, size,
                   [&](const std::string& disk, int fd, uint64_t at, size_t from, size_t n, unsigned page) {
                     // The fault hook is asked before each piece, and a nonzero answer counts as a
                     // failed write with nothing written. The page reported is the first of the
                     // piece, not necessarily the one that went wrong inside it.
                     int fault = TestWriteFault(disk.c_str(), page);
                     if (fault == 0 && FullPwrite(fd, static_cast<const char*>(data) + from, n, at)) return true;
                     *failedDisk = disk;
                     *failedPage = page;
                     return false;
                   });
}

// Syncs each disk file once even when several regions lie on it. The pointers in `done` refer to
// map keys, which stay in place while the caller holds the lock.
bool SyncPhysical(Volumes& v, const Physical& p, std::string* failedDisk) {
  std::vector<const std::string*> done;
  for (const Region& r : p.regions) {
    if (std::find_if(done.begin(), done.end(), [&](const std::string* d) { return *d == r.disk; }) != done.end())
      continue;
    auto it = v.disks.find(r.disk);
    if (it == v.disks.end() || it->second.fd < 0 || fdatasync(it->second.fd) != 0) {
      *failedDisk = r.disk;
      return false;
    }
    done.push_back(&it->first);
  }
  return true;
}

// Disks come first, then physical and logical volumes, so ParseCatalogue can check each reference
// against what it has already read. Only disk names are stored; page counts come back from the
// labels in vol_Init. Any change in the order of fields has to be made in both functions.
std::string Catalogue(const Volumes& v) {
  Writer w;
  w.U32(kCatalogueMagic);
  w.U32(kCatalogueVersion);
  w.U32(v.nextId);
  w.U32(static_cast<uint32_t>(v.disks.size()));
  for (const auto& [name, d] : v.disks) w.Text(name);
  w.U32(static_cast<uint32_t>(v.physicals.size()));
  for (const auto& [id, p] : v.physicals) {
    w.U32(id);
    w.Text(p.name);
    w.U32(p.chunk);
    w.U32(p.state);
    w.U32(p.logical);
    w.U32(static_cast<uint32_t>(p.regions.size()));
    for (const Region& r : p.regions) {
      w.Text(r.disk);
      w.U32(r.offset);
      w.U32(r.size);
    }
  }
  w.U32(static_cast<uint32_t>(v.logicals.size()));
  for (const auto& [id, l] : v.logicals) {
    w.U32(id);
    w.Text(l.name);
    w.U32(l.pages);
    w.U8(l.log ? 1 : 0);
    w.U32(static_cast<uint32_t>(l.mirrors.size()));
    for (vol_id_t m : l.mirrors) w.U32(m);
  }
  return w.out;
}

// Under the exclusive lock.
encina_status_t SaveCatalogue(Volumes& v) {
  // Without a writer the catalogue lives in memory only, and every change counts as saved.
  if (!v.write) return 0;
  std::string c = Catalogue(v);
  return v.write(c.data(), static_cast<unsigned>(c.size()));
}

// Reads a catalogue into `v` (empty), checking every count and reference.
bool ParseCatalogue(Volumes& v, const void* data, size_t size) {
  // Fills the maps as it goes, so a false return can leave them half full and the caller has to
  // clear them. Each count is checked against its limit before its loop, so a damaged count cannot
  // drive a huge one, and the loops stop once the reader has run out.
  Reader r(data, size);
  if (r.U32() != kCatalogueMagic || r.U32() != kCatalogueVersion) return false;
  v.nextId = r.U32();
  uint32_t n = r.U32();
  if (n > VOL_MAX_VOLUMES) return false;
  for (uint32_t i = 0; i < n && !r.bad; ++i) {
    std::string name = r.Text(VOL_MAX_NAME);
    if (name.empty() || !v.disks.emplace(name, Disk{}).second) return false;
  }
  n = r.U32();
  if (n > VOL_MAX_VOLUMES) return false;
  for (uint32_t i = 0; i < n && !r.bad; ++i) {
    vol_id_t id = r.U32();
    Physical p;
    p.name = r.Text(VOL_MAX_NAME);
    p.chunk = r.U32();
    p.state = r.U32();
    p.logical = r.U32();
    uint32_t regions = r.U32();
    if (regions == 0 || regions > VOL_MAX_REGIONS) return false;
    for (uint32_t k = 0; k < regions && !r.bad; ++k) {
      Region g;
      g.disk = r.Text(VOL_MAX_NAME);
      g.offset = r.U32();
      g.size = r.U32();
      if (!v.disks.count(g.disk)) return false;
      p.regions.push_back(g);
    }
    // Ids have to lie below nextId; otherwise a volume created later could be given the id of one
    // already present.
    if (id == 0 || id >= v.nextId || p.state < VOL_STATE_OK || p.state > VOL_STATE_FAILED) return false;
    if (!v.physicals.emplace(id, std::move(p)).second) return false;
  }
  n = r.U32();
  if (n > VOL_MAX_VOLUMES) return false;
  for (uint32_t i = 0; i < n && !r.bad; ++i) {
    vol_id_t id = r.U32();
    Logical l;
    l.name = r.Text(VOL_MAX_NAME);
    l.pages = r.U32();
    l.log = r.U8() != 0;
    uint32_t mirrors = r.U32();
    if (mirrors == 0 || mirrors > VOL_MAX_MIRRORS) return false;
    for (uint32_t k = 0; k < mirrors && !r.bad; ++k) {
      vol_id_t m = r.U32();
      auto it = v.physicals.find(m);
      // The physical volume has to name this logical volume as its owner, which also keeps one
      // physical volume from serving two logical ones.
      if (it == v.physicals.end() || it->second.logical != id) return false;
      l.mirrors.push_back(m);
    }
    if (id == 0 || id >= v.nextId || !v.logicals.emplace(id, std::move(l)).second) return false;
  }
  // Physical volumes were read before the logical ones, so their owner can be checked only now.
  // Bytes left over after the last entry make the catalogue invalid as well.
  for (const auto& [id, p] : v.physicals)
    if (p.logical && !v.logicals.count(p.logical)) return false;
  return !r.bad && r.left == 0;
}

// Whether pages [offset, offset + size) of a disk are held by a region
// (of any physical volume, or of `extra`).
bool PagesUsed(const Volumes& v, const std::string& disk, uint64_t offset, uint64_t size,
               const std::vector<Region>& extra = {}) {
  auto overlaps = [&](const Region& r) {
    // Both ranges are half open, so neighbours do not collide: with a region at 10 of size 5,
    // pages from 15 are free, while page 14 is taken. The sums are 64-bit, so a region near the
    // top of the range does not wrap.
    return r.disk == disk && offset < uint64_t{r.offset} + r.size && uint64_t{r.offset} < offset + size;
  };
  for (const auto& [id, p] : v.physicals)
    for (const Region& r : p.regions)
      if (overlaps(r)) return true;
  return std::any_of(extra.begin(), extra.end(), overlaps);
}

// Checks a layout's regions against the disks and every used page.
encina_status_t CheckLayout(const Volumes& v, const vol_layout_t* layout, size_t regionsBefore,
                            std::vector<Region>* out) {
  // Appends the accepted regions to `out` while checking, so on an error `out` may hold some of
  // them and callers discard it. `regionsBefore` counts the regions the volume already has towards
  // VOL_MAX_REGIONS.
  if (!layout || layout->count == 0 || !layout->regions) return VOL_BAD_ARGUMENT;
  if (regionsBefore + layout->count > VOL_MAX_REGIONS) return VOL_TOO_MANY;
  for (unsigned i = 0; i < layout->count; ++i) {
    const vol_region_t& g = layout->regions[i];
    if (!GoodName(g.disk)) return VOL_BAD_ARGUMENT;
    auto it = v.disks.find(g.disk);
    if (it == v.disks.end()) return VOL_UNKNOWN_DISK;
    if (g.size == 0 || uint64_t{g.offset} + g.size > it->second.pages) return VOL_BAD_REGION;
    // Passing *out makes the regions accepted so far count as used, so two regions of one layout
    // cannot overlap each other.
    if (PagesUsed(v, g.disk, g.offset, g.size, *out)) return VOL_PAGES_IN_USE;
    out->push_back({g.disk, g.offset, g.size});
  }
  return 0;
}

template <typename Map>
bool NameTaken(const Map& m, const char* name) {
  return std::any_of(m.begin(), m.end(), [&](const auto& e) { return e.second.name == name; });
}

// Both callers release the service's lock first. The mutex is not recursive, so a handler that
// calls back into a vol_ function would otherwise block on it.
void Report(Volumes& v, const std::vector<std::pair<std::string, unsigned>>& failures) {
  if (!v.handler) return;
  for (const auto& [disk, page] : failures) v.handler(nullptr, nullptr, nullptr, disk.c_str(), page);
}

// Marks mirrors failed after a shared-lock I/O found them failing.
void MarkFailed(Volumes& v, const std::vector<vol_id_t>& ids,
                const std::vector<std::pair<std::string, unsigned>>& failures) {
  {
    // A shared lock cannot be upgraded, so the I/O functions collect their failures, let go of the
    // shared lock and come here. A volume may have been destroyed in between, hence the lookup by
    // id instead of a kept reference.
    std::unique_lock lock(v.mutex);
    for (vol_id_t id : ids) {
      auto it = v.physicals.find(id);
      if (it != v.physicals.end()) it->second.state = VOL_STATE_FAILED;
    }
    SaveCatalogue(v);
  }
  Report(v, failures);
}

// Copies `pages` pages from one physical volume to another (exclusive lock).
bool CopyPages(Volumes& v, const Physical& from, const Physical& to, unsigned pages, std::string* disk,
               unsigned* page) {
  // Copies in steps of kCopyPages; 150 pages go as 64, 64 and 22. The final sync makes the copy
  // durable before a caller records in the catalogue that the target is good.
  std::string buffer(kCopyPages * VOL_PAGE_SIZE, '\0');
  for (unsigned at = 0; at < pages; at += kCopyPages) {
    const size_t n = size_t{std::min(kCopyPages, pages - at)} * VOL_PAGE_SIZE;
    const uint64_t offset = uint64_t{at} * VOL_PAGE_SIZE;
    if (!ReadPhysical(v, from, offset, buffer.data(), n)) return false;
    if (!WritePhysical(v, to, offset, buffer.data(), n, disk, page)) return false;
  }
  return SyncPhysical(v, to, disk);
}

template <typename T>
T* Grab(size_t bytes) {
  // Zero-filled, which the Info calls rely on for fields they only add bits to. The memory comes
  // from calloc because vol_Free hands it to free.
  return static_cast<T*>(std::calloc(1, bytes));
}

}  // namespace

encina_status_t VolumeBytes(vol_id_t logical, uint64_t* bytes) {
  Volumes& v = V();
  std::shared_lock lock(v.mutex);
  auto it = v.logicals.find(logical);
  if (it == v.logicals.end()) return VOL_UNKNOWN_VOLUME;
  *bytes = uint64_t{it->second.pages} * VOL_PAGE_SIZE;
  return 0;
}

encina_status_t VolumeRead(vol_id_t logical, uint64_t offset, void* data, size_t size) {
  Volumes& v = V();
  std::shared_lock lock(v.mutex);
  auto it = v.logicals.find(logical);
  if (it == v.logicals.end()) return VOL_UNKNOWN_VOLUME;
  if (offset + size > uint64_t{it->second.pages} * VOL_PAGE_SIZE) return VOL_BAD_REGION;
  // The first mirror in state OK that can be read supplies the data. Stale mirrors are skipped
  // because they may lack older pages. A failed read moves on to the next mirror without marking
  // this one failed.
  for (vol_id_t m : it->second.mirrors) {
    // The lookup with at() holds because vol_DestroyPhysicalVol refuses a volume that still
    // belongs to a logical one.
    const Physical& p = v.physicals.at(m);
    if (p.state == VOL_STATE_OK && ReadPhysical(v, p, offset, data, size)) return 0;
  }
  return VOL_NO_MIRROR_LEFT;
}

// Writes every mirror not marked failed and succeeds when at least one in state OK took the data.
// With two OK mirrors and one write error the call returns 0, and the bad mirror is marked failed
// and reported.
encina_status_t VolumeWrite(vol_id_t logical, uint64_t offset, const void* data, size_t size) {
  Volumes& v = V();
  std::vector<vol_id_t> failed;
  std::vector<std::pair<std::string, unsigned>> failures;
  unsigned written = 0;
  {
    std::shared_lock lock(v.mutex);
    auto it = v.logicals.find(logical);
    if (it == v.logicals.end()) return VOL_UNKNOWN_VOLUME;
    if (offset + size > uint64_t{it->second.pages} * VOL_PAGE_SIZE) return VOL_BAD_REGION;
    for (vol_id_t m : it->second.mirrors) {
      const Physical& p = v.physicals.at(m);
      if (p.state == VOL_STATE_FAILED) continue;
      std::string disk;
      unsigned page = 0;
      if (WritePhysical(v, p, offset, data, size, &disk, &page)) {
        // A stale mirror receives the write but does not count, since it may still lack older
        // pages. If the only OK mirror fails and a stale one succeeds, the result is
        // VOL_NO_MIRROR_LEFT.
        if (p.state == VOL_STATE_OK) ++written;
      } else {
        failed.push_back(m);
        failures.emplace_back(disk, page);
      }
    }
  }
  // Has to stay outside the block above: MarkFailed takes the exclusive lock, which would deadlock
  // with the shared one still held by this thread.
  if (!failed.empty()) MarkFailed(v, failed, failures);
  return written ? 0 : VOL_NO_MIRROR_LEFT;
}

// Follows the pattern of VolumeWrite: one OK mirror synced is enough, stale ones are synced but
// not counted, and failures are marked after the shared lock is gone.
encina_status_t VolumeSync(vol_id_t logical) {
  Volumes& v = V();
  TestCountSync();
  std::vector<vol_id_t> failed;
  std::vector<std::pair<std::string, unsigned>> failures;
  unsigned synced = 0;
  {
    std::shared_lock lock(v.mutex);
    auto it = v.logicals.find(logical);
    if (it == v.logicals.end()) return VOL_UNKNOWN_VOLUME;
    for (vol_id_t m : it->second.mirrors) {
      const Physical& p = v.physicals.at(m);
      if (p.state == VOL_STATE_FAILED) continue;
      std::string disk;
      if (SyncPhysical(v, p, &disk)) {
        if (p.state == VOL_STATE_OK) ++synced;
      } else {
        failed.push_back(m);
        // fdatasync does not tell which page failed, so page 0 is reported with the disk.
        failures.emplace_back(disk, 0);
      }
    }
  }
  if (!failed.empty()) MarkFailed(v, failed, failures);
  return synced ? 0 : VOL_NO_MIRROR_LEFT;
}

// The mark makes vol_UnmapLogicalVol refuse the volume. Marking it again returns 0 without writing
// the catalogue, and if the save fails the flag is taken back so memory and catalogue agree.
encina_status_t VolumeMarkLog(vol_id_t logical) {
  Volumes& v = V();
  std::unique_lock lock(v.mutex);
  auto it = v.logicals.find(logical);
  if (it == v.logicals.end()) return VOL_UNKNOWN_VOLUME;
  if (it->second.log) return 0;
  it->second.log = true;
  encina_status_t rc = SaveCatalogue(v);
  if (rc) it->second.log = false;
  return rc;
}

bool VolumeIsLog(vol_id_t logical) {
  Volumes& v = V();
  std::shared_lock lock(v.mutex);
  auto it = v.logicals.find(logical);
  return it != v.logicals.end() && it->second.log;
}

// Returns the service to its state before vol_Init without touching labels or data, so a later
// vol_Init with the saved catalogue can open the same disks again. The Volumes object itself
// stays.
void ForgetVolumes() {
  Volumes& v = V();
  std::unique_lock lock(v.mutex);
  for (auto& [name, d] : v.disks)
    if (d.fd >= 0) close(d.fd);
  v.disks.clear();
  v.physicals.clear();
  v.logicals.clear();
  v.nextId = 1;
  v.handler = nullptr;
  v.write = nullptr;
  v.initialized = false;
}

}  // namespace txkit

using namespace txkit;

// Declares `v` and `lock` in the scope that uses it, so the exclusive lock lasts to the end of
// that scope, queries included. An injected status returns before the lock is taken or the
// service's state is looked at.
#define VOL_ENTER(name)                                          \
  if (encina_status_t injected = TakeInjected(name)) return injected; \
  Volumes& v = V();                                              \
  std::unique_lock lock(v.mutex);                                \
  if (!v.initialized) return VOL_NOT_INITIALIZED

extern "C" encina_status_t vol_Init(vol_failureHandler_t handler, const void* catalogue, unsigned size,
                                    vol_writeCatalogue_t write) {
  // Does not use VOL_ENTER, which would reject the call for the very reason it is made: the
  // service is not initialized yet.
  if (encina_status_t s = TakeInjected("vol_Init")) return s;
  if (size && !catalogue) return VOL_BAD_ARGUMENT;
  Volumes& v = V();
  std::unique_lock lock(v.mutex);
  if (v.initialized) return VOL_ALREADY_INITIALIZED;
  if (size) {
    if (!ParseCatalogue(v, catalogue, size)) {
      // The parser may have filled part of the maps; emptying them lets the caller try again with
      // another catalogue.
      v.disks.clear();
      v.physicals.clear();
      v.logicals.clear();
      v.nextId = 1;
      return VOL_BAD_CATALOGUE;
    }
    // A disk that cannot be opened (or lost its label) fails its mirrors.
    for (auto& [name, d] : v.disks) {
      encina_status_t status = 0;
      d.fd = OpenDisk(name, false, &status);
      if (d.fd >= 0 && !ReadLabel(d.fd, &d.pages)) {
        close(d.fd);
        d.fd = -1;
      }
      // The disk stays in the table without a descriptor, and every physical volume with a region
      // on it is marked failed, even if its other regions are readable. The new states reach the
      // stored catalogue with the next save.
      if (d.fd >= 0) continue;
      for (auto& [id, p] : v.physicals)
        for (const Region& r : p.regions)
          if (r.disk == name) p.state = VOL_STATE_FAILED;
    }
  }
  v.handler = handler;
  v.write = write;
  // Set last, so each error return above leaves the service uninitialized and vol_Init can be
  // called again.
  v.initialized = true;
  return 0;
}

extern "C" encina_status_t vol_InitializeDisk(const char* disk, int, const char* label, unsigned* pages) {
  VOL_ENTER("vol_InitializeDisk");
  if (!GoodName(disk) || (label && std::strlen(label) > VOL_MAX_NAME)) return VOL_BAD_ARGUMENT;
  if (v.disks.count(disk)) return VOL_DISK_IN_USE;
  if (v.disks.size() >= VOL_MAX_VOLUMES) return VOL_TOO_MANY;
  encina_status_t status = 0;
  int fd = OpenDisk(disk, true, &status);
  if (fd < 0) return status;
  struct stat st;
  unsigned existing;
  // One page for the label and at least one usable page are needed.
  if (fstat(fd, &st) != 0 || static_cast<uint64_t>(st.st_size) < 2 * VOL_PAGE_SIZE) {
    close(fd);
    return VOL_TOO_SMALL;
  }
  // Also catches a disk already in the table under another path, since the file then carries a
  // label.
  if (ReadLabel(fd, &existing)) {  // it may hold the log of an earlier start
    close(fd);
    return VOL_DISK_IN_USE;
  }
  // The label page is subtracted and a partial last page is dropped: a file of 10 and a half pages
  // gives 9 usable ones.
  const unsigned n = static_cast<unsigned>(
      std::min<uint64_t>(static_cast<uint64_t>(st.st_size) / VOL_PAGE_SIZE - 1, 0xFFFFFFFFu));
  std::string page = LabelPage(n, label ? label : disk);
  // The label is durable before the catalogue names the disk; otherwise a crash in between could
  // leave an entry whose label vol_Init cannot read.
  if (!FullPwrite(fd, page.data(), page.size(), 0) || fdatasync(fd) != 0) {
    close(fd);
    return VOL_IO_FAILED;
  }
  v.disks[disk] = Disk{fd, n};
  if (encina_status_t rc = SaveCatalogue(v)) {
    v.disks.erase(disk);
    // Wipes the label again, because a labelled file would be refused as in use at the next
    // attempt.
    std::string zero(VOL_PAGE_SIZE, '\0');
    FullPwrite(fd, zero.data(), zero.size(), 0);
    close(fd);
    return rc;
  }
  if (pages) *pages = n;
  return 0;
}

// Returns 0 for a disk in the table or a file with a valid label, and VOL_DISK_FREE for a missing
// or unlabelled file. The file is opened read-only and nothing is changed.
extern "C" encina_status_t vol_VerifyDisk(const char* disk) {
  VOL_ENTER("vol_VerifyDisk");
  if (!GoodName(disk)) return VOL_BAD_ARGUMENT;
  if (v.disks.count(disk)) return 0;
  int fd = open(disk, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? VOL_DISK_FREE : errno == ELOOP ? VOL_NOT_REGULAR_FILE : VOL_IO_FAILED;
  struct stat st;
  unsigned pages;
  encina_status_t rc = fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ? VOL_NOT_REGULAR_FILE
                       : ReadLabel(fd, &pages)                     ? 0
                                                                   : VOL_DISK_FREE;
  close(fd);
  return rc;
}

extern "C" encina_status_t vol_DestroyDisk(const char* disk) {
  VOL_ENTER("vol_DestroyDisk");
  if (!GoodName(disk)) return VOL_BAD_ARGUMENT;
  auto it = v.disks.find(disk);
  if (it == v.disks.end()) return VOL_UNKNOWN_DISK;
  // The range spans every page a disk can have, so a single region anywhere on it blocks the call.
  if (PagesUsed(v, disk, 0, 0xFFFFFFFFull)) return VOL_DISK_IN_USE;
  Disk d = it->second;
  v.disks.erase(it);
  // The catalogue is saved before the label is wiped. If the save fails, the entry returns with
  // its descriptor still open and the label still valid.
  if (encina_status_t rc = SaveCatalogue(v)) {
    v.disks[disk] = d;
    return rc;
  }
  if (d.fd >= 0) {
    std::string zero(VOL_PAGE_SIZE, '\0');
    FullPwrite(d.fd, zero.data(), zero.size(), 0);
    fdatasync(d.fd);
    close(d.fd);
  }
  return 0;
}

extern "C" encina_status_t vol_GetDiskInfo(const char* disk, vol_diskInfo_t* info) {
  VOL_ENTER("vol_GetDiskInfo");
  if (!GoodName(disk) || !info) return VOL_BAD_ARGUMENT;
  auto it = v.disks.find(disk);
  if (it == v.disks.end()) return VOL_UNKNOWN_DISK;
  // 0 for a disk that could not be opened at start, while usedPages still counts the regions the
  // catalogue places on it.
  info->pages = it->second.pages;
  info->usedPages = 0;
  for (const auto& [id, p] : v.physicals)
    for (const Region& r : p.regions)
      if (r.disk == disk) info->usedPages += r.size;
  return 0;
}

extern "C" encina_status_t vol_CreatePhysicalVol(const char* name, unsigned chunk, const vol_layout_t* layout,
                                                 vol_id_t* id) {
  VOL_ENTER("vol_CreatePhysicalVol");
  if (!GoodName(name) || !id) return VOL_BAD_ARGUMENT;
  if (NameTaken(v.physicals, name)) return VOL_NAME_EXISTS;
  if (v.physicals.size() >= VOL_MAX_VOLUMES) return VOL_TOO_MANY;
  Physical p;
  if (encina_status_t rc = CheckLayout(v, layout, 0, &p.regions)) return rc;
  p.name = name;
  p.chunk = chunk;
  // The number is not handed back when the save fails, so ids can have gaps.
  const vol_id_t newId = v.nextId++;
  v.physicals.emplace(newId, std::move(p));
  if (encina_status_t rc = SaveCatalogue(v)) {
    v.physicals.erase(newId);
    return rc;
  }
  *id = newId;
  return 0;
}

extern "C" encina_status_t vol_DestroyPhysicalVol(vol_id_t id) {
  VOL_ENTER("vol_DestroyPhysicalVol");
  auto it = v.physicals.find(id);
  if (it == v.physicals.end()) return VOL_UNKNOWN_VOLUME;
  // Only a volume outside any logical volume may go; vol_RemoveMirror or vol_UnmapLogicalVol has
  // to detach it first.
  if (it->second.logical) return VOL_VOLUME_IN_USE;
  Physical p = std::move(it->second);
  v.physicals.erase(it);
  if (encina_status_t rc = SaveCatalogue(v)) {
    v.physicals.emplace(id, std::move(p));
    return rc;
  }
  return 0;
}

extern "C" encina_status_t vol_ExpandPhysicalVol(vol_id_t id, const vol_layout_t* layout) {
  VOL_ENTER("vol_ExpandPhysicalVol");
  auto it = v.physicals.find(id);
  if (it == v.physicals.end()) return VOL_UNKNOWN_VOLUME;
  std::vector<Region> added;
  if (encina_status_t rc = CheckLayout(v, layout, it->second.regions.size(), &added)) return rc;
  const size_t before = it->second.regions.size();
  // New regions go at the end, so existing offsets keep pointing at the same data. The logical
  // volume above does not grow until vol_ExpandLogicalVol is called.
  it->second.regions.insert(it->second.regions.end(), added.begin(), added.end());
  if (encina_status_t rc = SaveCatalogue(v)) {
    it->second.regions.resize(before);
    return rc;
  }
  return 0;
}

extern "C" encina_status_t vol_RelocatePhysicalVol(vol_id_t id, const vol_layout_t* giveUp, const vol_layout_t* take) {
  VOL_ENTER("vol_RelocatePhysicalVol");
  auto it = v.physicals.find(id);
  if (it == v.physicals.end()) return VOL_UNKNOWN_VOLUME;
  if (!giveUp || !take || giveUp->count == 0 || giveUp->count != take->count || !giveUp->regions ||
      !take->regions)
    return VOL_BAD_ARGUMENT;
  std::vector<Region> taken;
  // The new pages have to be unused by every volume, this one included, so the copy below cannot
  // overwrite data still needed in the old layout.
  if (encina_status_t rc = CheckLayout(v, take, 0, &taken)) return rc;
  Physical moved = it->second;
  for (unsigned i = 0; i < giveUp->count; ++i) {
    const vol_region_t& g = giveUp->regions[i];
    if (!GoodName(g.disk) || g.size != taken[i].size) return VOL_BAD_REGION;
    // The pages to give up lie within one region of the volume.
    auto r = std::find_if(moved.regions.begin(), moved.regions.end(), [&](const Region& x) {
      return x.disk == g.disk && g.offset >= x.offset && uint64_t{g.offset} + g.size <= uint64_t{x.offset} + x.size;
    });
    if (r == moved.regions.end()) return VOL_BAD_REGION;
    // Splits the region around the pages given up. For a region at 10 of size 20 and pages 15 to
    // 19 given up, `before` is 10 with size 5 and `after` is 20 with size 10.
    Region before{r->disk, r->offset, g.offset - r->offset};
    Region after{r->disk, g.offset + g.size, r->offset + r->size - g.offset - g.size};
    std::vector<Region> pieces;
    if (before.size) pieces.push_back(before);
    pieces.push_back(taken[i]);
    if (after.size) pieces.push_back(after);
    // The replacement takes the exact place of the old pages in the sequence, so volume offsets do
    // not change. The index is taken first because erase invalidates `r`.
    const size_t at = static_cast<size_t>(r - moved.regions.begin());
    moved.regions.erase(r);
    moved.regions.insert(moved.regions.begin() + static_cast<long>(at), pieces.begin(), pieces.end());
    if (moved.regions.size() > VOL_MAX_REGIONS) return VOL_TOO_MANY;
  }
  // Every page of the volume is copied to where it now lives; the pages
  // that did not move copy onto themselves.
  std::string disk;
  unsigned page = 0;
  const uint64_t pages = moved.Pages();
  // it->second still describes the old layout and serves as the source. Until it is replaced
  // below, a failed copy leaves the volume on its old pages, which still hold all its data.
  if (pages > 0xFFFFFFFFu || !CopyPages(v, it->second, moved, static_cast<unsigned>(pages), &disk, &page))
    return VOL_IO_FAILED;
  Physical old = std::move(it->second);
  it->second = std::move(moved);
  // The old pages have not been overwritten with anything else, so going back to the old layout is
  // enough.
  if (encina_status_t rc = SaveCatalogue(v)) {
    it->second = std::move(old);
    return rc;
  }
  return 0;
}

extern "C" encina_status_t vol_CreateLogicalVol(vol_id_t physical, const char* name, vol_id_t* id) {
  VOL_ENTER("vol_CreateLogicalVol");
  if (!GoodName(name) || !id) return VOL_BAD_ARGUMENT;
  auto it = v.physicals.find(physical);
  if (it == v.physicals.end()) return VOL_UNKNOWN_VOLUME;
  if (it->second.logical) return VOL_VOLUME_IN_USE;
  if (NameTaken(v.logicals, name)) return VOL_NAME_EXISTS;
  if (v.logicals.size() >= VOL_MAX_VOLUMES) return VOL_TOO_MANY;
  const uint64_t pages = it->second.Pages();
  if (pages > 0xFFFFFFFFu) return VOL_BAD_REGION;
  const vol_id_t newId = v.nextId++;
  // The logical volume starts with the full size of its first mirror, whose contents count as the
  // valid data; hence the state OK below.
  v.logicals.emplace(newId, Logical{name, {physical}, static_cast<unsigned>(pages), false});
  it->second.logical = newId;
  it->second.state = VOL_STATE_OK;
  if (encina_status_t rc = SaveCatalogue(v)) {
    v.logicals.erase(newId);
    it->second.logical = 0;
    return rc;
  }
  *id = newId;
  return 0;
}

extern "C" encina_status_t vol_AddMirror(vol_id_t logical, vol_id_t physical) {
  VOL_ENTER("vol_AddMirror");
  auto l = v.logicals.find(logical);
  auto p = v.physicals.find(physical);
  if (l == v.logicals.end() || p == v.physicals.end()) return VOL_UNKNOWN_VOLUME;
  if (p->second.logical) return VOL_VOLUME_IN_USE;
  if (l->second.mirrors.size() >= VOL_MAX_MIRRORS) return VOL_TOO_MANY;
  // A larger mirror is accepted and its surplus pages stay unused.
  if (p->second.Pages() < l->second.pages) return VOL_TOO_SMALL;
  l->second.mirrors.push_back(physical);
  p->second.logical = logical;
  // The new mirror does not hold the volume's data yet. As stale it takes writes but serves no
  // reads until vol_SyncLogicalVol has filled it.
  p->second.state = VOL_STATE_STALE;
  if (encina_status_t rc = SaveCatalogue(v)) {
    l->second.mirrors.pop_back();
    p->second.logical = 0;
    p->second.state = VOL_STATE_OK;
    return rc;
  }
  return 0;
}

extern "C" encina_status_t vol_RemoveMirror(vol_id_t logical, vol_id_t physical) {
  VOL_ENTER("vol_RemoveMirror");
  auto l = v.logicals.find(logical);
  auto p = v.physicals.find(physical);
  if (l == v.logicals.end() || p == v.physicals.end() || p->second.logical != logical) return VOL_UNKNOWN_VOLUME;
  // Only the last OK mirror is protected; a stale or failed one can be removed at any time, since
  // it is not relied on for the data.
  if (p->second.state == VOL_STATE_OK) {
    unsigned ok = 0;
    for (vol_id_t m : l->second.mirrors) ok += v.physicals.at(m).state == VOL_STATE_OK;
    if (ok == 1) return VOL_LAST_MIRROR;
  }
  auto& mirrors = l->second.mirrors;
  const auto at = std::find(mirrors.begin(), mirrors.end(), physical);
  // Kept as an index because the erase invalidates the iterator. On a failed save the mirror goes
  // back to the same position, as the order decides which one is read first.
  const long index = at - mirrors.begin();
  mirrors.erase(at);
  const unsigned state = p->second.state;
  p->second.logical = 0;
  p->second.state = VOL_STATE_OK;
  if (encina_status_t rc = SaveCatalogue(v)) {
    mirrors.insert(mirrors.begin() + index, physical);
    p->second.logical = logical;
    p->second.state = state;
    return rc;
  }
  return 0;
}

extern "C" encina_status_t vol_SyncLogicalVol(vol_id_t logical) {
  std::vector<std::pair<std::string, unsigned>> failures;
  encina_status_t result = 0;
  {
    VOL_ENTER("vol_SyncLogicalVol");
    auto l = v.logicals.find(logical);
    if (l == v.logicals.end()) return VOL_UNKNOWN_VOLUME;
    // The first OK mirror is the source for all others, both stale and failed. The exclusive lock
    // is held throughout, so no write can slip in between the copied pages and no volume I/O
    // proceeds meanwhile.
    const Physical* source = nullptr;
    for (vol_id_t m : l->second.mirrors)
      if (!source && v.physicals.at(m).state == VOL_STATE_OK) source = &v.physicals.at(m);
    if (!source) return VOL_NO_MIRROR_LEFT;
    for (vol_id_t m : l->second.mirrors) {
      Physical& p = v.physicals.at(m);
      if (p.state == VOL_STATE_OK) continue;
      std::string disk;
      unsigned page = 0;
      if (CopyPages(v, *source, p, l->second.pages, &disk, &page)) {
        p.state = VOL_STATE_OK;
      } else {
        // One bad mirror does not stop the rest from being copied; the call then returns
        // VOL_IO_FAILED although other mirrors may have become OK.
        p.state = VOL_STATE_FAILED;
        failures.emplace_back(disk, page);
        result = VOL_IO_FAILED;
      }
    }
    // Saved even after a failed copy, since states changed either way. A save error replaces the
    // copy error as the result.
    if (encina_status_t rc = SaveCatalogue(v)) result = rc;
  }
  Report(V(), failures);
  return result;
}

extern "C" encina_status_t vol_ExpandLogicalVol(vol_id_t logical, unsigned pages) {
  VOL_ENTER("vol_ExpandLogicalVol");
  auto l = v.logicals.find(logical);
  if (l == v.logicals.end()) return VOL_UNKNOWN_VOLUME;
  // `pages` is the number to add, not the new size. Growing 100 pages by 50 needs 150 in every
  // mirror, so one mirror of 140 makes the call fail with nothing changed.
  const uint64_t wanted = uint64_t{l->second.pages} + pages;
  if (wanted > 0xFFFFFFFFu) return VOL_TOO_SMALL;
  for (vol_id_t m : l->second.mirrors)
    if (v.physicals.at(m).Pages() < wanted) return VOL_TOO_SMALL;
  const unsigned old = l->second.pages;
  l->second.pages = static_cast<unsigned>(wanted);
  if (encina_status_t rc = SaveCatalogue(v)) {
    l->second.pages = old;
    return rc;
  }
  return 0;
}

extern "C" encina_status_t vol_UnmapLogicalVol(vol_id_t logical) {
  VOL_ENTER("vol_UnmapLogicalVol");
  auto l = v.logicals.find(logical);
  if (l == v.logicals.end()) return VOL_UNKNOWN_VOLUME;
  if (l->second.log) return VOL_VOLUME_IN_USE;
  Logical old = l->second;
  // The mirrors become free physical volumes that keep their regions and contents, ready for
  // vol_CreateLogicalVol or vol_AddMirror.
  for (vol_id_t m : old.mirrors) {
    v.physicals.at(m).logical = 0;
    v.physicals.at(m).state = VOL_STATE_OK;
  }
  v.logicals.erase(l);
  return SaveCatalogue(v);
}

extern "C" encina_status_t vol_GetPhysicalByName(const char* name, vol_id_t* id) {
  VOL_ENTER("vol_GetPhysicalByName");
  if (!GoodName(name) || !id) return VOL_BAD_ARGUMENT;
  for (const auto& [pid, p] : v.physicals)
    if (p.name == name) return *id = pid, 0;
  return VOL_UNKNOWN_VOLUME;
}

extern "C" encina_status_t vol_GetLogicalByName(const char* name, vol_id_t* id) {
  VOL_ENTER("vol_GetLogicalByName");
  if (!GoodName(name) || !id) return VOL_BAD_ARGUMENT;
  for (const auto& [lid, l] : v.logicals)
    if (l.name == name) return *id = lid, 0;
  return VOL_UNKNOWN_VOLUME;
}

namespace {

template <typename Map, typename Keep>
encina_status_t List(const Map& m, Keep keep, vol_id_t** ids, unsigned* count) {
  if (!ids || !count) return VOL_BAD_ARGUMENT;
  // One element more than needed, so an empty table still yields a real pointer and null can only
  // mean a lack of memory. The caller releases the array with vol_Free.
  vol_id_t* out = Grab<vol_id_t>(sizeof(vol_id_t) * (m.size() + 1));
  if (!out) return VOL_TOO_MANY;
  unsigned n = 0;
  for (const auto& [id, e] : m)
    if (keep(e)) out[n++] = id;
  *ids = out;
  *count = n;
  return 0;
}

}  // namespace

extern "C" encina_status_t vol_GetLogicalVolList(int flags, vol_id_t** ids, unsigned* count) {
  VOL_ENTER("vol_GetLogicalVolList");
  // Bit 16 limits the list to log volumes. -1 has that bit set too, so it is tested first and
  // gives every volume.
  return List(v.logicals, [&](const Logical& l) { return flags == -1 || !(flags & 16) || l.log; }, ids, count);
}

extern "C" encina_status_t vol_GetPhysicalVolList(int, vol_id_t** ids, unsigned* count) {
  VOL_ENTER("vol_GetPhysicalVolList");
  return List(v.physicals, [](const Physical&) { return true; }, ids, count);
}

// The Info calls give one allocation: the structure, its arrays, its texts.
extern "C" encina_status_t vol_GetLogicalVolInfo(vol_id_t id, vol_logicalInfo_t** info) {
  VOL_ENTER("vol_GetLogicalVolInfo");
  if (!info) return VOL_BAD_ARGUMENT;
  auto it = v.logicals.find(id);
  if (it == v.logicals.end()) return VOL_UNKNOWN_VOLUME;
  const Logical& l = it->second;
  const size_t n = l.mirrors.size();
  // The pieces follow one another in this order, with the name last because characters need no
  // alignment. The size and the pointer steps below have to agree, so a new field belongs in both.
  const size_t bytes = sizeof(vol_logicalInfo_t) + n * (sizeof(vol_id_t) + sizeof(unsigned)) + l.name.size() + 1;
  auto* out = Grab<vol_logicalInfo_t>(bytes);
  if (!out) return VOL_TOO_MANY;
  out->physical = reinterpret_cast<vol_id_t*>(out + 1);
  out->states = reinterpret_cast<unsigned*>(out->physical + n);
  out->name = reinterpret_cast<char*>(out->states + n);
  std::memcpy(out->name, l.name.c_str(), l.name.size() + 1);
  out->pages = l.pages;
  out->physicalCount = static_cast<unsigned>(n);
  for (size_t i = 0; i < n; ++i) {
    const Physical& p = v.physicals.at(l.mirrors[i]);
    out->physical[i] = l.mirrors[i];
    out->states[i] = p.state;
    // One mirror that is not OK is enough to set the bit; the field starts at zero because Grab
    // clears the memory.
    if (p.state != VOL_STATE_OK) out->state |= VOL_LOGICAL_DEGRADED;
    if (i == 0) out->chunkSize = p.chunk;
  }
  *info = out;
  return 0;
}

extern "C" encina_status_t vol_GetPhysicalVolInfo(vol_id_t id, vol_physicalInfo_t** info) {
  VOL_ENTER("vol_GetPhysicalVolInfo");
  if (!info) return VOL_BAD_ARGUMENT;
  auto it = v.physicals.find(id);
  if (it == v.physicals.end()) return VOL_UNKNOWN_VOLUME;
  const Physical& p = it->second;
  size_t bytes = sizeof(vol_physicalInfo_t) + p.regions.size() * sizeof(vol_region_t) + p.name.size() + 1;
  // Each region carries its own copy of its disk name with the terminator, even when regions share
  // a disk, matching one put() per region below.
  for (const Region& r : p.regions) bytes += r.disk.size() + 1;
  auto* out = Grab<vol_physicalInfo_t>(bytes);
  if (!out) return VOL_TOO_MANY;
  out->regions = reinterpret_cast<vol_region_t*>(out + 1);
  char* text = reinterpret_cast<char*>(out->regions + p.regions.size());
  // Appends a text to the tail of the allocation and returns where it starts, so the returned
  // pointers live exactly as long as the structure.
  auto put = [&](const std::string& s) {
    char* at = text;
    std::memcpy(text, s.c_str(), s.size() + 1);
    text += s.size() + 1;
    return at;
  };
  out->name = put(p.name);
  // A volume in no logical volume is shown as unmapped, whatever state is stored for it.
  out->state = p.logical ? p.state : static_cast<unsigned>(VOL_STATE_UNMAPPED);
  out->chunkSize = p.chunk;
  out->logical = p.logical;
  out->regionCount = static_cast<unsigned>(p.regions.size());
  for (size_t i = 0; i < p.regions.size(); ++i)
    out->regions[i] = {put(p.regions[i].disk), p.regions[i].offset, p.regions[i].size};
  *info = out;
  return 0;
}

// Releases id lists and Info structures alike with one call; the pointers inside an Info structure
// must not be freed on their own. Null is allowed, as for free.
extern "C" void vol_Free(void* p) { std::free(p); }
