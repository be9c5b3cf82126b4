// The log on a logical volume. Layout (bytes of the volume):
//   [0, 4 KiB)        header: magic, version, segment size and count, file name, CRC
//   [4 KiB, 12 KiB)   restart area: two slots {magic, generation, length, CRC, body}
//                     written in turn; the body holds the oldest live segment, the
//                     user's restart bytes and the archives
//   [1 MiB * (1 + k)) segment k: header {magic, sequence, first LSN, CRC}, then
//                     records {LSN, type, flags, length, CRC-32C} + data
// A record's LSN is its segment's sequence << 20 | its offset there, so a
// record left from an earlier use of a segment never has the LSN a reader
// expects. A segment ends with an end marker, synced before the next
// segment's header is written; the first short or bad record ends the log.
// Writers append to a pending list; a forcing thread that finds no sync
// running writes everything pending and syncs every mirror once for all
// the records queued before it (group commit).
#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "bytes.h"
#include "storage.h"
#include "test_control.h"
#include "txkit/log.h"

struct log_file_s;
struct log_cursor_s;

namespace txkit {
namespace {

constexpr char kHeaderMagic[8] = {'G', 'X', 'K', 'T', 'L', 'O', 'G', 'V'};
constexpr char kSlotMagic[8] = {'G', 'X', 'K', 'T', 'L', 'R', 'S', 'T'};
constexpr char kSegmentMagic[8] = {'G', 'X', 'K', 'T', 'S', 'E', 'G', '1'};
constexpr uint32_t kSeg = LOG_SEGMENT_BYTES;
constexpr unsigned kSegShift = 20;
constexpr uint32_t kSegHeader = 32;
constexpr uint32_t kRecHeader = 20;
constexpr uint16_t kEndMarker = 0xFFFF;
constexpr size_t kSlotBytes = VOL_PAGE_SIZE;
constexpr size_t kDrainAt = 1u << 20;  // unforced bytes written once this many are pending
// The largest record still fits an empty segment with room left for the end marker, so
// log_WriteRecord has to move on by one segment at most.
static_assert(LOG_MAX_RECORD + kSegHeader + 2 * kRecHeader <= kSeg);

// Sequence 3 at offset 32 gives 3 * 1048576 + 32 = 3145760. LSNs compare in log order even when
// the segments have wrapped around the volume.
log_lsn_t Lsn(uint64_t seq, uint32_t off) { return seq << kSegShift | off; }
uint64_t SeqOf(log_lsn_t lsn) { return lsn >> kSegShift; }
uint32_t OffOf(log_lsn_t lsn) { return static_cast<uint32_t>(lsn & (kSeg - 1)); }

struct Archive {
  std::string name;
  log_lsn_t tail;
};

// One contiguous write that waits in `pending`. With `syncBefore`, Drain syncs all earlier chunks
// before it writes this one.
struct Chunk {
  uint64_t at;  // byte of the volume
  std::string bytes;
  bool syncBefore;
};

std::string SegmentHeader(uint64_t seq) {
  std::string h(kSegHeader, '\0');
  uint8_t* p = reinterpret_cast<uint8_t*>(h.data());
  std::memcpy(p, kSegmentMagic, 8);
  Put64(p + 8, seq);
  Put64(p + 16, Lsn(seq, kSegHeader));
  Put32(p + 24, Crc32c(p, 24));
  return h;
}

bool GoodSegmentHeader(const uint8_t* p, uint64_t* seq) {
  if (std::memcmp(p, kSegmentMagic, 8) != 0 || Crc32c(p, 24) != Get32(p + 24)) return false;
  *seq = Get64(p + 8);
  // Sequence 0 is never used, so it is refused. The stored first LSN must agree with the sequence
  // as well.
  return *seq != 0 && Get64(p + 16) == Lsn(*seq, kSegHeader);
}

// The CRC runs over the first 16 header bytes and then the data, so a damaged LSN, type or length
// is caught like damaged data. Readers chain the two Crc32c calls in the same order.
void AppendRecord(std::string* out, log_lsn_t lsn, uint16_t type, const void* data, uint32_t length) {
  uint8_t h[kRecHeader];
  Put64(h, lsn);
  Put16(h + 8, type);
  Put16(h + 10, 0);
  Put32(h + 12, length);
  Put32(h + 16, Crc32c(data, length, Crc32c(h, 16)));
  out->append(reinterpret_cast<char*>(h), kRecHeader);
  out->append(static_cast<const char*>(data), length);
}

struct Header {
  uint32_t segments = 0;
  std::string file;
};

// The CRC covers the bytes before it and not the zero padding. As the file name varies in length,
// ReadHeader has to parse up to the CRC to know how many bytes it covers.
std::string HeaderPage(const Header& h) {
  Writer w;
  w.out.append(kHeaderMagic, 8);
  w.U32(1);
  w.U32(kSeg);
  w.U32(h.segments);
  w.Text(h.file);
  w.U32(Crc32c(w.out.data(), w.out.size()));
  w.out.resize(VOL_PAGE_SIZE, '\0');
  return w.out;
}

encina_status_t ReadHeader(vol_id_t vol, Header* h) {
  std::string page(VOL_PAGE_SIZE, '\0');
  if (VolumeRead(vol, 0, page.data(), page.size())) return LOG_IO_FAILED;
  if (std::memcmp(page.data(), kHeaderMagic, 8) != 0) return LOG_NOT_LOG_VOLUME;
  Reader r(page.data() + 8, page.size() - 8);
  r.U32();
  uint32_t seg = r.U32();
  h->segments = r.U32();
  h->file = r.Text(LOG_MAX_NAME);
  // Taken before the CRC itself is read, so it counts just the bytes that the CRC covers.
  size_t used = page.size() - r.left;
  uint32_t crc = r.U32();
  // Two segments are the least: the head needs one to move into while the tail still holds the
  // other.
  if (r.bad || Crc32c(page.data(), used) != crc || seg != kSeg || h->segments < 2) return LOG_BAD_VOLUME;
  return 0;
}

encina_status_t FindVolume(const std::string& name, vol_id_t* vol) {
  if (name.empty() || name.size() > VOL_MAX_NAME) return LOG_BAD_ARGUMENT;
  if (vol_GetLogicalByName(name.c_str(), vol) != 0) return LOG_NOT_LOG_VOLUME;
  return 0;
}

// "volume/file" split at its last slash.
bool SplitName(const char* name, std::string* volume, std::string* file) {
  // "v/a/b" gives volume "v/a" and file "b", while "/b", "v/" and a name without a slash are
  // refused.
  if (!name) return false;
  const char* slash = std::strrchr(name, '/');
  if (!slash || slash == name || !slash[1]) return false;
  *volume = std::string(name, slash);
  *file = slash + 1;
  return file->size() <= LOG_MAX_NAME && volume->size() <= VOL_MAX_NAME;
}

}  // namespace
}  // namespace txkit

struct log_file_s {
  std::string name;
  vol_id_t volume = 0;
  uint64_t segments = 0;
  // Set once in log_Open, before the file is shared, so it is read without the lock.
  log_lowSpaceCallback_t callback = nullptr;

  std::mutex mutex;  // everything below
  std::condition_variable done;
  // The next record goes to segment `headSeq` at offset `headOff`. Sequences count up from 1 and
  // are not reused; SegmentAt maps them to places on the volume.
  uint64_t headSeq = 1;
  uint32_t headOff = txkit::kSegHeader;
  // Each is the LSN just past the last record that got that far, so synced <= written <= appended.
  // A record is durable once `synced` reaches its end, not its start.
  log_lsn_t appended = 0, written = 0, synced = 0;
  std::vector<txkit::Chunk> pending;
  size_t pendingBytes = 0;
  // True while one thread does I/O in Drain without the mutex. Others may append meanwhile, but
  // must not start a second drain, or chunks could reach the volume out of order.
  bool leader = false;
  // Once set it stays set: the failed drain had already taken its chunks off `pending`, so later
  // records would follow a gap.
  encina_status_t broken = 0;
  // The oldest live segment. Segments below it may be overwritten when the head comes round.
  uint64_t tailSeq = 1;
  std::vector<txkit::Archive> archives;
  std::string restart;
  uint64_t slotGeneration = 0;
  bool lowNotified = false;

  // Taken before `mutex`, never while holding it.
  std::mutex slotMutex;  // one restart-area write at a time
};

// Borrows the file, so it must not be read after log_Close has deleted it. `seq` and `off` name
// the next record, and `to` is exclusive.
struct log_cursor_s {
  log_file_s* file;
  uint64_t seq;
  uint32_t off;
  log_lsn_t to;
};

namespace txkit {
namespace {

std::mutex g_openMutex;
std::map<std::string, log_file_s*>& OpenFiles() {
  static auto* files = new std::map<std::string, log_file_s*>;  // never destroyed
  return *files;
}

// The first 1 MiB holds the header and restart area, so segments start at 1 MiB and are used as a
// ring. With 4 segments, sequence 1 lies at 1 MiB, 4 at 4 MiB, and 5 at 1 MiB again.
uint64_t SegmentAt(const log_file_s& f, uint64_t seq) { return (1 + (seq - 1) % f.segments) * uint64_t{kSeg}; }

void AddChunk(log_file_s& f, uint64_t at, std::string bytes, bool syncBefore) {
  f.pendingBytes += bytes.size();
  // Adjacent bytes are joined into one larger write. A chunk with `syncBefore` has to start on its
  // own, since joining it would lose the sync between it and the bytes before. Later records may
  // still be joined to it.
  if (!syncBefore && !f.pending.empty()) {
    Chunk& last = f.pending.back();
    if (last.at + last.bytes.size() == at) {
      last.bytes += bytes;
      return;
    }
  }
  f.pending.push_back({at, std::move(bytes), syncBefore});
}

// The segments from tail to head are in use, both included: with 10 segments, tail 3 and head 7,
// five are used and five are free.
uint64_t FreeSegments(const log_file_s& f) { return f.segments - (f.headSeq - f.tailSeq + 1); }

// True when the callback is due (under the lock; called after it).
bool LowSpaceDue(log_file_s& f) {
  // Low means less than a tenth free: of 20 segments, 1 free is low (10 < 20) and 2 are not. The
  // callback is due once per shortage, and `lowNotified` is cleared when space returns.
  const bool low = FreeSegments(f) * 10 < f.segments;
  if (!low) f.lowNotified = false;
  if (!low || f.lowNotified || !f.callback) return false;
  f.lowNotified = true;
  return true;
}

// Writes what is pending up to `target` and, with `sync`, syncs it. One
// thread leads; the others wait for the records they need.
encina_status_t Drain(log_file_s& f, std::unique_lock<std::mutex>& lock, log_lsn_t target, bool sync) {
  // Everything is checked again after each wait, because the thread that led may have failed,
  // stopped short of `target`, or written without syncing. In the last case a forcing thread leads
  // next and syncs, even with nothing pending.
  for (;;) {
    if (f.broken) return f.broken;
    if ((sync ? f.synced : f.written) >= target) return 0;
    if (f.leader) {
      f.done.wait(lock);
      continue;
    }
    f.leader = true;
    std::vector<Chunk> chunks;
    chunks.swap(f.pending);
    f.pendingBytes = 0;
    // Taken under the same lock as the chunks, so it covers exactly them. Records appended during
    // the I/O go to the new `pending` and are not counted as written.
    const log_lsn_t upto = f.appended;
    lock.unlock();
    encina_status_t rc = 0;
    for (const Chunk& c : chunks) {
      // Recover looks only into the newest segment. The records and end marker before a new header
      // must therefore be durable first, or a crash could leave a gap in the older segment that
      // Recover would not see.
      if (c.syncBefore && (rc = VolumeSync(f.volume))) break;
      if ((rc = VolumeWrite(f.volume, c.at, c.bytes.data(), c.bytes.size()))) break;
    }
    if (!rc && sync) rc = VolumeSync(f.volume);
    lock.lock();
    f.leader = false;
    if (rc) {
      f.broken = LOG_IO_FAILED;
    } else {
      f.written = std::max(f.written, upto);
      if (sync) f.synced = std::max(f.synced, upto);
    }
    f.done.notify_all();
  }
}

std::string SlotBody(const log_file_s& f, uint64_t generation) {
  Writer body;
  body.U64(f.tailSeq);
  body.Text(f.restart);
  body.U8(static_cast<uint8_t>(f.archives.size()));
  for (const Archive& a : f.archives) {
    body.Text(a.name);
    body.U64(a.tail);
  }
  Writer w;
  w.out.append(kSlotMagic, 8);
  w.U64(generation);
  w.U32(static_cast<uint32_t>(body.out.size()));
  w.U32(Crc32c(body.out.data(), body.out.size()));
  w.out += body.out;
  w.out.resize(kSlotBytes, '\0');
  return w.out;
}

struct Slot {
  bool valid = false;
  uint64_t generation = 0, tailSeq = 0;
  std::string restart;
  std::vector<Archive> archives;
};

Slot ParseSlot(const std::string& page) {
  Slot s;
  const uint8_t* p = reinterpret_cast<const uint8_t*>(page.data());
  if (std::memcmp(p, kSlotMagic, 8) != 0) return s;
  const uint32_t length = Get32(p + 16);
  // The body starts after 24 bytes: magic, generation, length and CRC. The length is bounded
  // before the CRC reads that many bytes.
  if (length > kSlotBytes - 24 || Crc32c(p + 24, length) != Get32(p + 20)) return s;
  Reader r(p + 24, length);
  s.tailSeq = r.U64();
  s.restart = r.Text(LOG_MAX_RESTART);
  unsigned n = r.U8();
  if (n > LOG_MAX_ARCHIVES) return s;
  for (unsigned i = 0; i < n && !r.bad; ++i) {
    Archive a;
    a.name = r.Text(LOG_MAX_NAME);
    a.tail = r.U64();
    s.archives.push_back(a);
  }
  s.valid = !r.bad && s.tailSeq != 0;
  s.generation = Get64(p + 8);
  return s;
}

// Writes the restart area's older slot with the file's state and forces
// it. `change` edits the state under the lock; it is undone when the write
// fails.
template <typename Change>
encina_status_t WriteSlot(log_file_s& f, Change change) {
  // Held through the I/O so that two changes cannot pick the same generation or slot. The file's
  // mutex is let go for the write, so records can still be appended.
  std::lock_guard slotLock(f.slotMutex);
  std::string page;
  uint64_t generation;
  std::vector<Archive> oldArchives;
  std::string oldRestart;
  uint64_t oldTail;
  bool due;
  {
    std::lock_guard lock(f.mutex);
    oldArchives = f.archives;
    oldRestart = f.restart;
    oldTail = f.tailSeq;
    // Nothing is undone on this path, so `change` must make all its checks before it edits
    // anything.
    if (encina_status_t rc = change()) return rc;
    generation = f.slotGeneration + 1;
    page = SlotBody(f, generation);
    due = LowSpaceDue(f);
  }
  // Odd generations go to page 2 and even ones to page 1. A write torn by a crash thus hits the
  // older slot, and log_Open still finds the newer one.
  encina_status_t rc = VolumeWrite(f.volume, VOL_PAGE_SIZE * (1 + generation % 2), page.data(), page.size());
  if (!rc) rc = VolumeSync(f.volume);
  {
    std::lock_guard lock(f.mutex);
    if (rc) {
      f.archives = oldArchives;
      f.restart = oldRestart;
      f.tailSeq = oldTail;
      return LOG_IO_FAILED;
    }
    f.slotGeneration = generation;
  }
  // Called with no lock held, since the callback may well call back into the log, and these
  // mutexes are not recursive.
  if (due) f.callback(&f);
  return 0;
}

// Finds the head: the newest segment's last good record.
encina_status_t Recover(log_file_s& f) {
  uint64_t newest = 0;
  uint8_t h[kSegHeader];
  for (uint64_t k = 0; k < f.segments; ++k) {
    if (VolumeRead(f.volume, (1 + k) * uint64_t{kSeg}, h, sizeof h)) return LOG_IO_FAILED;
    uint64_t seq;
    // A header counts only if it is not older than the tail and lies where its sequence belongs.
    // With 4 segments, sequence 6 must be at k = 1, because (6 - 1) % 4 = 1.
    if (GoodSegmentHeader(h, &seq) && seq >= f.tailSeq && (seq - 1) % f.segments == k) newest = std::max(newest, seq);
  }
  std::vector<Chunk> fresh;
  if (newest == 0) {  // nothing written since the tail: begin there
    f.headSeq = f.tailSeq;
    f.headOff = kSegHeader;
    std::string seg = SegmentHeader(f.headSeq);
    seg.resize(kSeg, '\0');
    fresh.push_back({SegmentAt(f, f.headSeq), std::move(seg), false});
  } else {
    std::string seg(kSeg, '\0');
    if (VolumeRead(f.volume, SegmentAt(f, newest), seg.data(), seg.size())) return LOG_IO_FAILED;
    const uint8_t* p = reinterpret_cast<const uint8_t*>(seg.data());
    uint32_t off = kSegHeader;
    bool ended = false;
    while (off + kRecHeader <= kSeg) {
      const uint8_t* r = p + off;
      const uint32_t length = Get32(r + 12);
      // The LSN is checked first: zeros or a record from an earlier use of the segment fail here.
      // The length bound keeps the CRC below inside the buffer.
      if (Get64(r) != Lsn(newest, off) || length > kSeg - off - kRecHeader) break;
      if (Crc32c(r + kRecHeader, length, Crc32c(r, 16)) != Get32(r + 16)) break;
      if (Get16(r + 8) == kEndMarker) {
        ended = true;
        break;
      }
      off += kRecHeader + length;
    }
    if (ended) {  // the next segment's header never reached the disk
      // The same limit as in log_WriteRecord: with 4 segments, tail 2 and newest 5, sequence 6
      // would overwrite the tail's segment (6 - 2 = 4).
      if (newest + 1 - f.tailSeq >= f.segments) return LOG_FULL;
      f.headSeq = newest + 1;
      f.headOff = kSegHeader;
      std::string next = SegmentHeader(f.headSeq);
      next.resize(kSeg, '\0');
      fresh.push_back({SegmentAt(f, f.headSeq), std::move(next), false});
    } else {
      // What follows the last good record is cut off for good, so that no
      // later write can line up with a record left behind it.
      f.headSeq = newest;
      f.headOff = off;
      fresh.push_back({SegmentAt(f, newest) + off, std::string(kSeg - off, '\0'), false});
    }
  }
  for (const Chunk& c : fresh)
    if (VolumeWrite(f.volume, c.at, c.bytes.data(), c.bytes.size())) return LOG_IO_FAILED;
  if (VolumeSync(f.volume)) return LOG_IO_FAILED;
  // What was found on the volume counts as synced, which the sync just above makes true.
  f.appended = f.written = f.synced = Lsn(f.headSeq, f.headOff);
  return 0;
}

log_lsn_t TailLsn(const log_file_s& f) { return Lsn(f.tailSeq, kSegHeader); }

}  // namespace

// Deletes the open files without draining them, so pending records are dropped and handles from
// log_Open become invalid.
void ForgetLogs() {
  std::lock_guard lock(g_openMutex);
  for (auto& [name, f] : OpenFiles()) delete f;
  OpenFiles().clear();
}

}  // namespace txkit

using namespace txkit;

extern "C" encina_status_t log_InitVol(const char* volume, const char*) {
  if (encina_status_t s = TakeInjected("log_InitVol")) return s;
  vol_id_t vol;
  if (!volume) return LOG_BAD_ARGUMENT;
  if (encina_status_t rc = FindVolume(volume, &vol)) return rc;
  uint64_t bytes;
  if (VolumeBytes(vol, &bytes)) return LOG_NOT_LOG_VOLUME;
  // One part for the header area and at least two segments, the least that ReadHeader accepts.
  if (bytes < 3 * uint64_t{kSeg}) return LOG_VOLUME_TOO_SMALL;
  Header h;
  if (ReadHeader(vol, &h) == 0 && !h.file.empty()) return LOG_FILE_EXISTS;
  // The first 1 MiB is not a segment: a volume of 10 MiB has 9.
  h.segments = static_cast<uint32_t>(std::min<uint64_t>(bytes / kSeg - 1, 0xFFFFFFFFu));
  h.file.clear();
  std::string page = HeaderPage(h);
  if (VolumeWrite(vol, 0, page.data(), page.size()) || VolumeSync(vol)) return LOG_IO_FAILED;
  return VolumeMarkLog(vol) ? LOG_IO_FAILED : 0;
}

extern "C" encina_status_t log_CreateLogFile(const char* name, int) {
  if (encina_status_t s = TakeInjected("log_CreateLogFile")) return s;
  std::string volume, file;
  if (!SplitName(name, &volume, &file)) return LOG_BAD_ARGUMENT;
  vol_id_t vol;
  if (encina_status_t rc = FindVolume(volume, &vol)) return rc;
  Header h;
  if (encina_status_t rc = ReadHeader(vol, &h)) return rc;
  if (!h.file.empty()) return LOG_FILE_EXISTS;
  // The first segment and the restart area, then the header that names the
  // file: a crash before it leaves the volume without a file.
  log_file_s f;
  f.segments = h.segments;
  std::string seg = SegmentHeader(1);
  seg.resize(kSeg, '\0');
  // Generation 1 belongs in page 2, as in WriteSlot. Page 1 is zeroed so that a slot left there
  // from earlier cannot win by a higher generation.
  std::string slot = SlotBody(f, 1);
  std::string other(kSlotBytes, '\0');
  h.file = file;
  std::string page = HeaderPage(h);
  // The sync before the header write keeps the order on disk: once the header names the file, its
  // segment and slot are already there.
  if (VolumeWrite(vol, kSeg, seg.data(), seg.size()) || VolumeWrite(vol, 2 * VOL_PAGE_SIZE, slot.data(), slot.size()) ||
      VolumeWrite(vol, VOL_PAGE_SIZE, other.data(), other.size()) || VolumeSync(vol) ||
      VolumeWrite(vol, 0, page.data(), page.size()) || VolumeSync(vol))
    return LOG_IO_FAILED;
  return 0;
}

extern "C" encina_status_t log_Open(const char* name, int, log_lowSpaceCallback_t callback, log_file_t* out) {
  if (encina_status_t s = TakeInjected("log_Open")) return s;
  std::string volume, file;
  if (!out || !SplitName(name, &volume, &file)) return LOG_BAD_ARGUMENT;
  std::lock_guard open(g_openMutex);
  if (OpenFiles().count(name)) return LOG_ALREADY_OPEN;
  vol_id_t vol;
  if (encina_status_t rc = FindVolume(volume, &vol)) return rc;
  Header h;
  if (encina_status_t rc = ReadHeader(vol, &h)) return rc;
  if (h.file != file) return LOG_UNKNOWN_FILE;
  auto* f = new log_file_s;
  f->name = name;
  f->volume = vol;
  f->segments = h.segments;
  f->callback = callback;
  Slot best;
  // A slot that cannot be read or parsed is passed over, since the other may still be good. The
  // higher generation wins.
  for (int i = 1; i <= 2; ++i) {
    std::string page(kSlotBytes, '\0');
    if (VolumeRead(vol, VOL_PAGE_SIZE * i, page.data(), page.size())) continue;
    Slot s = ParseSlot(page);
    if (s.valid && (!best.valid || s.generation > best.generation)) best = s;
  }
  if (!best.valid) {
    delete f;
    return LOG_BAD_VOLUME;
  }
  f->slotGeneration = best.generation;
  f->tailSeq = best.tailSeq;
  f->restart = best.restart;
  f->archives = best.archives;
  if (encina_status_t rc = Recover(*f)) {
    delete f;
    return rc;
  }
  OpenFiles()[name] = f;
  *out = f;
  return 0;
}

extern "C" encina_status_t log_Close(log_file_t f) {
  if (!f) return LOG_BAD_ARGUMENT;
  encina_status_t rc;
  {
    std::unique_lock lock(f->mutex);
    // Forces all that was appended. The file is closed even when this fails, and the caller gets
    // the error.
    rc = Drain(*f, lock, f->appended, true);
  }
  std::lock_guard open(g_openMutex);
  OpenFiles().erase(f->name);
  delete f;
  return rc;
}

extern "C" encina_status_t log_StatFile(log_file_t f, log_fileStat_t* stat) {
  if (encina_status_t s = TakeInjected("log_StatFile")) return s;
  if (!f || !stat) return LOG_BAD_ARGUMENT;
  std::lock_guard lock(f->mutex);
  stat->segmentBytes = kSeg;
  stat->segments = static_cast<unsigned>(f->segments);
  stat->archives = static_cast<unsigned>(f->archives.size());
  stat->freeSegments = static_cast<unsigned>(FreeSegments(*f));
  stat->tail = TailLsn(*f);
  // The end of what was appended, which may not have been written or synced yet.
  stat->head = f->appended;
  return 0;
}

extern "C" encina_status_t log_StatVol(const char* volume, log_volInfo_t** info) {
  if (encina_status_t s = TakeInjected("log_StatVol")) return s;
  if (!volume || !info) return LOG_BAD_ARGUMENT;
  vol_id_t vol;
  if (encina_status_t rc = FindVolume(volume, &vol)) return rc;
  Header h;
  if (encina_status_t rc = ReadHeader(vol, &h)) return rc;
  std::vector<std::string> archives;
  // For a volume whose file is not open, the free count stays 0 and no archives are listed, as
  // both come from the open file's state.
  unsigned freeSegments = h.file.empty() ? h.segments : 0;
  {
    std::lock_guard open(g_openMutex);
    auto it = OpenFiles().find(std::string(volume) + "/" + h.file);
    if (it != OpenFiles().end()) {
      std::lock_guard lock(it->second->mutex);
      freeSegments = static_cast<unsigned>(FreeSegments(*it->second));
      for (const Archive& a : it->second->archives) archives.push_back(a.name);
    }
  }
  // One block holds the struct, the pointer array and then the strings, so a single log_Free
  // releases all of it.
  size_t bytes = sizeof(log_volInfo_t) + archives.size() * sizeof(char*) + h.file.size() + 1;
  for (const std::string& a : archives) bytes += a.size() + 1;
  auto* out = static_cast<log_volInfo_t*>(std::calloc(1, bytes));
  if (!out) return LOG_IO_FAILED;
  out->archives = reinterpret_cast<char**>(out + 1);
  char* text = reinterpret_cast<char*>(out->archives + archives.size());
  auto put = [&](const std::string& s) {
    char* at = text;
    std::memcpy(text, s.c_str(), s.size() + 1);
    text += s.size() + 1;
    return at;
  };
  out->file = put(h.file);
  out->freeSegments = freeSegments;
  out->archiveCount = static_cast<unsigned>(archives.size());
  for (size_t i = 0; i < archives.size(); ++i) out->archives[i] = put(archives[i]);
  *info = out;
  return 0;
}

extern "C" void log_Free(void* p) { std::free(p); }

extern "C" encina_status_t log_CreateArchive(log_file_t f, const char* archive, int) {
  if (encina_status_t s = TakeInjected("log_CreateArchive")) return s;
  if (!f || !archive || !*archive || std::strlen(archive) > LOG_MAX_NAME) return LOG_BAD_ARGUMENT;
  return WriteSlot(*f, [&]() -> encina_status_t {
    for (const Archive& a : f->archives)
      if (a.name == archive) return LOG_ARCHIVE_EXISTS;
    if (f->archives.size() >= LOG_MAX_ARCHIVES) return LOG_TOO_MANY_ARCHIVES;
    // A new archive starts at the present end and so covers only records written from now on.
    f->archives.push_back({archive, f->appended});
    return 0;
  });
}

extern "C" encina_status_t log_SetArchiveTail(log_file_t f, const char* archive, log_lsn_t lsn, int) {
  if (encina_status_t s = TakeInjected("log_SetArchiveTail")) return s;
  if (!f || !archive) return LOG_BAD_ARGUMENT;
  return WriteSlot(*f, [&]() -> encina_status_t {
    auto a = std::find_if(f->archives.begin(), f->archives.end(), [&](const Archive& x) { return x.name == archive; });
    if (a == f->archives.end()) return LOG_UNKNOWN_ARCHIVE;
    if (lsn > f->appended || lsn < TailLsn(*f)) return LOG_LSN_OUT_OF_RANGE;
    // An archive's tail does not move back: a lower LSN that is in range is accepted and leaves it
    // where it was.
    a->tail = std::max(a->tail, lsn);
    // Whole segments below every archive's tail are free.
    uint64_t tail = f->headSeq;
    // With tails in segments 5 and 8 and the head in 9, the file's tail becomes 5. The slowest
    // archive holds back the space for all, and the head's own segment is never freed.
    for (const Archive& x : f->archives) tail = std::min(tail, SeqOf(x.tail));
    f->tailSeq = std::max(f->tailSeq, tail);
    return 0;
  });
}

extern "C" encina_status_t log_ReadRestart(log_file_t f, void* buffer, unsigned size, unsigned* length) {
  if (encina_status_t s = TakeInjected("log_ReadRestart")) return s;
  if (!f || !length || (size && !buffer)) return LOG_BAD_ARGUMENT;
  std::lock_guard lock(f->mutex);
  *length = static_cast<unsigned>(f->restart.size());
  // The length is already stored, so a caller may ask with size 0 and then come back with a large
  // enough buffer.
  if (f->restart.size() > size) return LOG_BUFFER_TOO_SMALL;
  if (!f->restart.empty()) std::memcpy(buffer, f->restart.data(), f->restart.size());
  return 0;
}

extern "C" encina_status_t log_WriteRestart(log_file_t f, const void* data, unsigned length) {
  if (encina_status_t s = TakeInjected("log_WriteRestart")) return s;
  if (!f || (length && !data) || length > LOG_MAX_RESTART) return LOG_BAD_ARGUMENT;
  return WriteSlot(*f, [&]() -> encina_status_t {
    f->restart.assign(static_cast<const char*>(data), length);
    return 0;
  });
}

// Returns the record's start in `lsn`, and only on success. Without LOG_WRITE_FORCE, success means
// queued: a crash may lose the record until a later sync covers it.
extern "C" encina_status_t log_WriteRecord(log_file_t f, const void* data, unsigned length, unsigned type, int flags,
                                           log_lsn_t* lsn) {
  if (encina_status_t s = TakeInjected("log_WriteRecord")) return s;
  if (!f || (length && !data) || type == 0 || type >= kEndMarker) return LOG_BAD_ARGUMENT;
  if (length > LOG_MAX_RECORD) return LOG_RECORD_TOO_LARGE;
  std::unique_lock lock(f->mutex);
  if (f->broken) return f->broken;
  bool due = false;
  // The second kRecHeader keeps room for the end marker. At offset 1048500, a record of 36 bytes
  // just fits (1048500 + 20 + 36 + 20 = 1048576), while one of 37 goes to the next segment.
  if (f->headOff + kRecHeader + length + kRecHeader > kSeg) {
    if (f->headSeq + 1 - f->tailSeq >= f->segments) return LOG_FULL;
    std::string marker;
    AppendRecord(&marker, Lsn(f->headSeq, f->headOff), kEndMarker, nullptr, 0);
    AddChunk(*f, SegmentAt(*f, f->headSeq) + f->headOff, std::move(marker), false);
    ++f->headSeq;
    f->headOff = kSegHeader;
    AddChunk(*f, SegmentAt(*f, f->headSeq), SegmentHeader(f->headSeq), true);
    due = LowSpaceDue(*f);
  }
  const log_lsn_t at = Lsn(f->headSeq, f->headOff);
  std::string record;
  record.reserve(kRecHeader + length);
  AppendRecord(&record, at, static_cast<uint16_t>(type), data ? data : "", length);
  AddChunk(*f, SegmentAt(*f, f->headSeq) + f->headOff, std::move(record), false);
  f->headOff += kRecHeader + length;
  // Kept in a local because Drain releases the lock, and other threads may move `appended` on
  // meanwhile.
  const log_lsn_t end = f->appended = Lsn(f->headSeq, f->headOff);
  encina_status_t rc = 0;
  if (flags & LOG_WRITE_FORCE)
    rc = Drain(*f, lock, end, true);
  else if (f->pendingBytes >= kDrainAt)
    rc = Drain(*f, lock, end, false);
  lock.unlock();
  if (due) f->callback(f);
  if (rc) return rc;
  if (lsn) *lsn = at;
  return 0;
}

extern "C" encina_status_t log_CheckLsn(log_file_t f, log_lsn_t lsn, int flags) {
  if (encina_status_t s = TakeInjected("log_CheckLsn")) return s;
  if (!f) return LOG_BAD_ARGUMENT;
  std::unique_lock lock(f->mutex);
  // LOG_HEAD_LSN skips the range check. With LOG_WRITE_FORCE it forces everything appended so far.
  if (lsn != LOG_HEAD_LSN && (lsn < TailLsn(*f) || lsn > f->appended)) return LOG_LSN_OUT_OF_RANGE;
  if (!(flags & LOG_WRITE_FORCE)) return 0;
  // Every record appended so far: that covers the one at `lsn`.
  return Drain(*f, lock, f->appended, true);
}

extern "C" encina_status_t log_OpenCursor(log_file_t f, const char* archive, log_lsn_t from, log_lsn_t to,
                                          log_cursor_t* cursor) {
  if (encina_status_t s = TakeInjected("log_OpenCursor")) return s;
  if (!f || !archive || !cursor) return LOG_BAD_ARGUMENT;
  std::unique_lock lock(f->mutex);
  auto a = std::find_if(f->archives.begin(), f->archives.end(), [&](const Archive& x) { return x.name == archive; });
  if (a == f->archives.end()) return LOG_UNKNOWN_ARCHIVE;
  // The archive's tail may lie below the file's, so the later of the two is used.
  if (from == LOG_TAIL_LSN) from = std::max(a->tail, TailLsn(*f));
  if (to == LOG_HEAD_LSN) to = f->appended;
  if (from < TailLsn(*f) || from > f->appended || to < from) return LOG_LSN_OUT_OF_RANGE;
  // The records it reads are on the volume (not necessarily synced).
  if (encina_status_t rc = Drain(*f, lock, f->appended, false)) return rc;
  // An LSN that points into the segment header is moved up to the first record: offset 0 becomes
  // 32.
  auto* c = new log_cursor_s{f, SeqOf(from), std::max(OffOf(from), kSegHeader), to};
  *cursor = c;
  return 0;
}

extern "C" encina_status_t log_ReadCursor(log_cursor_t c, void* buffer, unsigned size, unsigned* length,
                                          unsigned* type, log_lsn_t* lsn) {
  if (encina_status_t s = TakeInjected("log_ReadCursor")) return s;
  if (!c || !length || (size && !buffer)) return LOG_BAD_ARGUMENT;
  log_file_s& f = *c->file;
  for (;;) {
    const log_lsn_t at = Lsn(c->seq, c->off);
    if (at >= c->to || c->off + kRecHeader > kSeg) return LOG_END_OF_CURSOR;
    uint8_t h[kRecHeader];
    if (VolumeRead(f.volume, SegmentAt(f, c->seq) + c->off, h, sizeof h)) return LOG_IO_FAILED;
    const uint32_t n = Get32(h + 12);
    // An LSN that does not match means that nothing was written here or that the segment has since
    // been reused. Either way reading ends here rather than failing.
    if (Get64(h) != at || n > kSeg - c->off - kRecHeader) return LOG_END_OF_CURSOR;
    if (Get16(h + 8) == kEndMarker) {
      if (n != 0 || Crc32c(nullptr, 0, Crc32c(h, 16)) != Get32(h + 16)) return LOG_END_OF_CURSOR;
      uint8_t sh[kSegHeader];
      uint64_t seq;
      if (VolumeRead(f.volume, SegmentAt(f, c->seq + 1), sh, sizeof sh)) return LOG_IO_FAILED;
      // The next header must carry exactly the following sequence, or the place still holds an
      // older segment.
      if (!GoodSegmentHeader(sh, &seq) || seq != c->seq + 1) return LOG_END_OF_CURSOR;
      ++c->seq;
      c->off = kSegHeader;
      continue;
    }
    *length = n;
    // The cursor has not moved and `length` is set, so the same record can be read again with a
    // larger buffer.
    if (n > size) return LOG_BUFFER_TOO_SMALL;
    if (n && VolumeRead(f.volume, SegmentAt(f, c->seq) + c->off + kRecHeader, buffer, n)) return LOG_IO_FAILED;
    if (Crc32c(buffer, n, Crc32c(h, 16)) != Get32(h + 16)) return LOG_END_OF_CURSOR;
    if (type) *type = Get16(h + 8);
    if (lsn) *lsn = at;
    // Moved only after the CRC has matched, so a failed read leaves the cursor on the same record.
    c->off += kRecHeader + n;
    return 0;
  }
}

extern "C" encina_status_t log_CloseCursor(log_cursor_t c) {
  if (!c) return LOG_BAD_ARGUMENT;
  delete c;
  return 0;
}
