/*
 * Keeps the latest record of each (class, tid) key both in the log file and in a table in memory.
 * A write goes to the log first and changes the table only if that worked, under the latch taken
 * by the lookup. After a set number of updates, CheckpointState writes the table out again and
 * moves the restart position, so older log can be trimmed. Init must run before anything else: it
 * opens the file, replays the log from the restart position into the table through AnalyseLog and
 * Apply, and then takes a checkpoint.
 */
#include "txn_log_svc.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "kit_calls.h"
#include "txnmgr_trace.h"

namespace {

constexpr HRESULT kFail = GXE_NOTAVAILABLE;
constexpr char kArchive[] = "activeOpArchive";
constexpr unsigned kFirstBuffer = 512;

// Copies the bytes out because a record buffer need not be aligned for a 32-bit read. The caller
// must have 4 bytes at p.
uint32_t Word(const unsigned char* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// The element of one key: its latest record and where the log has it.
class GXLogRecElt final : public BvHtElt {
 public:
  GXLogRecElt(uint32_t cls, uint32_t tid, std::vector<unsigned char> record, log_lsn_t lsn)
      : key(cls, tid), record(std::move(record)), lsn(lsn) {}
  BvHtKey* getKey() override { return &key; }
  // The data length is the third header word, at byte 8, and the data follow at byte 12. Both
  // accessors rely on the record holding a full header, which GXTxnLogRecord and the length check
  // in Apply ensure.
  uint32_t Length() const { return Word(record.data() + 8); }
  const unsigned char* Data() const { return record.data() + GXTxnLogSvcImpl::kHeader; }

  GXLogRecKey key;
  std::vector<unsigned char> record;
  log_lsn_t lsn;
};

}  // namespace

int32_t GXLogRecKey::hash() const {
  // Class and tid fill separate halves of the 64-bit value, so no two keys start out equal. The
  // shifts fold high bits into the low ones, and the final mask keeps the result from being
  // negative.
  uint64_t h = (static_cast<uint64_t>(cls) << 32 | tid) * 0x9E3779B97F4A7C15ull;
  h ^= h >> 29;
  h *= 0xBF58476D1CE4E5B9ull;
  h ^= h >> 32;
  return static_cast<int32_t>(h & 0x7FFFFFFF);
}

int32_t GXLogRecKey::ShiftHash(uint32_t cls, uint32_t tid) {
  // The modulo keeps the shift below 32, as a 32-bit shift requires. Class 1 with tid 3 gives 1 <<
  // 11 = 2048; with tid 24 the shift wraps to 0 and the result is 1.
  return static_cast<int32_t>(cls << ((tid + 8) % 32));
}

bool GXLogRecKey::equals(const BvHtKey* other) const {
  // The kind has to match before the cast below is valid.
  if (other->kind() != kind()) return false;
  auto* o = static_cast<const GXLogRecKey*>(other);
  return o->cls == cls && o->tid == tid;
}

unsigned GXTxnCheckpointInterval(const char* text) {
  if (!text || !*text) return 1000;
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  // The whole text must be a number: "250" gives 250, while "250x", "0" and a value too large for
  // long all give 1000.
  if (*end || value < 1 || value > 1000000000) return 1000;
  return static_cast<unsigned>(value);
}

std::vector<unsigned char> GXTxnLogRecord(uint32_t cls, uint32_t tid, const void* data, uint32_t length) {
  // The vector starts zeroed, which supplies the trailing padding. Five data bytes make a record
  // of 12 + 5 + 3 = 20 bytes.
  std::vector<unsigned char> record(GXTxnLogSvcImpl::kHeader + length + GXTxnLogSvcImpl::kPadding, 0);
  std::memcpy(record.data(), &cls, 4);
  std::memcpy(record.data() + 4, &tid, 4);
  std::memcpy(record.data() + 8, &length, 4);
  // An empty record may come with a null data pointer, which memcpy must not be given.
  if (length) std::memcpy(record.data() + GXTxnLogSvcImpl::kHeader, data, length);
  return record;
}

// Writes every element again during a checkpoint; a failed write stops.
class GXTxnLogSvcImpl::WriteOp final : public BvHashTableOp {
 public:
  explicit WriteOp(GXTxnLogSvcImpl* service) : m_service(service) {}
  int performOp(BvHtElt* element) override {
    auto* e = static_cast<GXLogRecElt*>(element);
    log_lsn_t lsn = 0;
    // Not forced one by one; CheckpointState forces the log once after the whole table has been
    // written.
    result = m_service->WriteRecord(e->record, kDataType, false, &lsn);
    if (result != GX_OK) return 0;
    e->lsn = lsn;
    return 1;
  }
  HRESULT result = GX_OK;

 private:
  GXTxnLogSvcImpl* m_service;
};

GXTxnLogSvcImpl::~GXTxnLogSvcImpl() {
  if (m_file) GXKit().log_Close(m_file);
}

// The record needs at least its first two words, since the trace reads class and tid from them.
// *lsn receives the record's position in the log.
HRESULT GXTxnLogSvcImpl::WriteRecord(const std::vector<unsigned char>& record, unsigned type, bool force,
                                     log_lsn_t* lsn) {
  const auto& kit = GXKit();
  encina_status_t rc = kit.log_WriteRecord(m_file, record.data(), static_cast<unsigned>(record.size()), type,
                                           force ? LOG_WRITE_FORCE : 0, lsn);
  if (rc) {
    GXTxnWarn("log_WriteRecord failed : %u\n", static_cast<unsigned>(rc));
    return kFail;
  }
  GXTxnTrace(GX_TXN_TRACE_LOG, "Wrote log record %d, %d :%u\n", static_cast<int>(Word(record.data())),
             static_cast<int>(Word(record.data() + 4)), static_cast<unsigned>(*lsn));
  return GX_OK;
}

HRESULT GXTxnLogSvcImpl::WriteLogData(int cls, unsigned long tid, const void* data, int length, bool force) {
  if (length < 0 || (length > 0 && !data)) return GXE_POINTER;
  // Checked before the record is built, and after negative lengths are refused, so the cast cannot
  // turn a negative length into a huge one.
  if (static_cast<unsigned>(length) > LOG_MAX_RECORD - kHeader - kPadding) return kFail;
  GXTxnTrace(GX_TXN_TRACE_LOG, "Log record for tid %d(%d) \n", static_cast<int>(tid), length);
  std::vector<unsigned char> record =
      GXTxnLogRecord(static_cast<uint32_t>(cls), static_cast<uint32_t>(tid), data, static_cast<uint32_t>(length));
  GXLogRecKey key(static_cast<uint32_t>(cls), static_cast<uint32_t>(tid));
  BvLatch* latch = nullptr;
  // The latch stays held across the log write and the table change, so the table cannot end up
  // with an older record for this key than the log has.
  auto* found = static_cast<GXLogRecElt*>(m_table.lookupElt(&key, 1, &latch));
  log_lsn_t lsn = 0;
  if (!found) {
    HRESULT result = GX_OK;
    // Deleting a key that is not in the table writes nothing and succeeds.
    if (length > 0) {
      auto element = std::make_unique<GXLogRecElt>(key.cls, key.tid, std::move(record), 0);
      result = WriteRecord(element->record, kDataType, force, &lsn);
      if (result == GX_OK) {
        element->lsn = lsn;
        // Inserted only after the write succeeded; on failure the unique_ptr frees the element and
        // the table stays as it was.
        m_table.insertElt(element.release(), 0, nullptr);
      }
    }
    latch->Unlock();
    return result;
  }
  // If this fails the old element stays, still matching the last record the log took for the key.
  if (HRESULT hr = WriteRecord(record, kDataType, force, &lsn)) {
    latch->Unlock();
    return hr;
  }
  found->lsn = lsn;
  if (length > 0) {
    found->record = std::move(record);
  } else {
    m_table.removeElt(found, 0, nullptr);
    delete found;
  }
  // Released before a possible checkpoint, which walks the whole table, this key's bucket
  // included.
  latch->Unlock();
  bool checkpoint = false;
  {
    std::lock_guard hold(m_countMutex);
    ++m_writes;
    // Counts updates and deletions of keys already in the table; the insert path has returned
    // before this. With an interval of 1000, the thousandth one resets the counter and takes the
    // checkpoint, outside m_countMutex because CheckpointState locks it too.
    if (++m_sinceCheckpoint >= m_interval) {
      m_sinceCheckpoint = 0;
      checkpoint = true;
    }
  }
  if (checkpoint && CheckpointState() != GX_OK) GXKit().trace_Terminate("txnmgr", "Failed to checkpoint state\n");
  return GX_OK;
}

// A caller can pass max 0 to learn the count and then call again with an array of that size. Each
// copied record owns a new buffer that the caller must delete[].
HRESULT GXTxnLogSvcImpl::ReadLogData(int cls, int max, GXTxnLogRec* records, int* total, int* returned) {
  if (!total || !returned || (max > 0 && !records)) return GXE_POINTER;
  struct Reader final : BvHashTableOp {
    int performOp(BvHtElt* element) override {
      auto* e = static_cast<GXLogRecElt*>(element);
      if (e->key.cls != cls) return 1;
      ++total;
      // Records beyond max are still counted, so *total can exceed *returned.
      if (returned < max) {
        GXTxnLogRec& r = records[returned++];
        r.tid = e->key.tid;
        r.length = static_cast<int>(e->Length());
        r.data = new (std::nothrow) unsigned char[e->Length()];
        if (r.data) {
          std::memcpy(r.data, e->Data(), e->Length());
        } else {
          r.length = 0;
        }
      }
      return 1;
    }
    uint32_t cls;
    int max;
    GXTxnLogRec* records;
    int total = 0, returned = 0;
  } reader;
  reader.cls = static_cast<uint32_t>(cls);
  reader.max = max;
  reader.records = records;
  m_table.applyOp(&reader, 3, nullptr);
  *total = reader.total;
  *returned = reader.returned;
  return GX_OK;
}

HRESULT GXTxnLogSvcImpl::ForceLog() {
  if (encina_status_t rc = GXKit().log_CheckLsn(m_file, LOG_HEAD_LSN, LOG_WRITE_FORCE)) {
    GXTxnWarn("log_CheckLsn failure (%d)", static_cast<int>(rc));
    return kFail;
  }
  return GX_OK;
}

// The order makes a crash harmless at each step. The marker's position is taken first, so all live
// records are written after it; they are forced to disk before the restart position moves, and the
// old log is given up last. Until log_WriteRestart succeeds, a restart still reads from the
// previous checkpoint.
HRESULT GXTxnLogSvcImpl::CheckpointState() {
  const auto& kit = GXKit();
  std::lock_guard hold(m_checkpointMutex);
  GXTxnTrace(GX_TXN_TRACE_LOG, "Performing checkpoint");
  log_lsn_t position = 0;
  if (HRESULT hr = WriteRecord(std::vector<unsigned char>(kHeader + kPadding, 0), kCheckpointType, false, &position))
    return hr;
  WriteOp rewrite(this);
  m_table.applyOp(&rewrite, 3, nullptr);
  if (rewrite.result != GX_OK) return rewrite.result;
  if (HRESULT hr = ForceLog()) return hr;
  if (encina_status_t rc = kit.log_WriteRestart(m_file, &position, sizeof position)) {
    GXTxnWarn("log_WriteRestart failure (%d)", static_cast<int>(rc));
    return kFail;
  }
  m_restart = position;
  kit.log_SetArchiveTail(m_file, kArchive, position, 1);
  std::lock_guard count(m_countMutex);
  ++m_checkpoints;
  return GX_OK;
}

HRESULT GXTxnLogSvcImpl::Init(const char* logFileName) {
  const auto& kit = GXKit();
  encina_status_t rc = kit.log_Open(logFileName, 0, [](log_file_t) {
    GXKit().trace_Audit("txnmgr", "Running low on log space. Check for unfinished txn.");
  }, &m_file);
  if (rc) {
    GXTxnWarn("Failed to open logFile %s : %d\n", logFileName, static_cast<int>(rc));
    return kFail;
  }
  GXTxnTrace(GX_TXN_TRACE_LOG, "log_Open completed %x\n", 0u);
  log_fileStat_t stat{};
  rc = kit.log_StatFile(m_file, &stat);
  if (!rc && stat.archives == 0) rc = kit.log_CreateArchive(m_file, kArchive, 0);
  if (rc) {
    GXTxnWarn("Failed to open logFile %s : %d\n", logFileName, static_cast<int>(rc));
    return kFail;
  }
  log_lsn_t from = LOG_TAIL_LSN;
  unsigned length = 0;
  // With no usable restart position, such as in a new log, reading starts at the tail.
  if (kit.log_ReadRestart(m_file, &from, sizeof from, &length) != 0 || length < sizeof from) from = LOG_TAIL_LSN;
  if (HRESULT hr = AnalyseLog(from)) return hr;
  return CheckpointState();
}

// Before any other thread uses the table: no latches.
void GXTxnLogSvcImpl::Apply(const unsigned char* record, unsigned length, log_lsn_t lsn) {
  // Also keeps the unsigned subtraction below from wrapping. A 20-byte record can then claim at
  // most 20 - 12 - 3 = 5 data bytes.
  if (length < kHeader + kPadding) {
    GXTxnWarn("Log record at %llu is too short (%u bytes): skipped\n", static_cast<unsigned long long>(lsn), length);
    return;
  }
  const uint32_t cls = Word(record), tid = Word(record + 4), n = Word(record + 8);
  if (n > length - kHeader - kPadding) {
    GXTxnWarn("Log record at %llu runs past its end: skipped\n", static_cast<unsigned long long>(lsn));
    return;
  }
  // A class is an engine's number (16 bits); tid 0 is no transaction.
  if (cls > 0xFFFF || tid == 0) {
    GXTxnWarn("Log record at %llu has class %u, tid %u: skipped\n", static_cast<unsigned long long>(lsn), cls, tid);
    return;
  }
  GXLogRecKey key(cls, tid);
  auto* found = static_cast<GXLogRecElt*>(m_table.lookupElt(&key, 0, nullptr));
  std::vector<unsigned char> copy(record, record + kHeader + n + kPadding);
  // Replays in log order, so the last record of a key wins: data replace or insert the element,
  // and an empty record removes it.
  if (found && n > 0) {
    found->record = std::move(copy);
    found->lsn = lsn;
  } else if (found) {
    m_table.removeElt(found, 0, nullptr);
    delete found;
  } else if (n > 0) {
    m_table.insertElt(new GXLogRecElt(cls, tid, std::move(copy), lsn), 0, nullptr);
  }
}

HRESULT GXTxnLogSvcImpl::AnalyseLog(log_lsn_t from) {
  const auto& kit = GXKit();
  log_cursor_t cursor = nullptr;
  if (encina_status_t rc = kit.log_OpenCursor(m_file, kArchive, from, LOG_HEAD_LSN, &cursor)) {
    GXTxnWarn("log_OpenCursor failed during analysis: %d", static_cast<int>(rc));
    return kFail;
  }
  std::vector<unsigned char> buffer(kFirstBuffer);
  HRESULT result = GX_OK;
  for (;;) {
    unsigned length = 0, type = 0;
    log_lsn_t lsn = 0;
    encina_status_t rc =
        kit.log_ReadCursor(cursor, buffer.data(), static_cast<unsigned>(buffer.size()), &length, &type, &lsn);
    // The kit reports the length it needs, so the same record is read again into a larger buffer.
    // A 700-byte record grows it from 512 to 700, and it is set back to 512 afterwards.
    if (rc == LOG_BUFFER_TOO_SMALL && length > buffer.size() && length <= LOG_MAX_RECORD) {
      buffer.resize(length);
      rc = kit.log_ReadCursor(cursor, buffer.data(), static_cast<unsigned>(buffer.size()), &length, &type, &lsn);
    }
    if (rc == LOG_END_OF_CURSOR) {
      GXTxnTrace(GX_TXN_TRACE_LOG, "log_Analyse completed\n");
      break;
    }
    if (rc) {
      GXTxnWarn("log_OpenCursor failed during analysis: %d", static_cast<int>(rc));
      result = kFail;
      break;
    }
    // Checkpoint markers carry no key and are passed over.
    if (type == kDataType) Apply(buffer.data(), length, lsn);
    if (buffer.size() > kFirstBuffer) buffer.assign(kFirstBuffer, 0);
  }
  kit.log_CloseCursor(cursor);
  return result;
}

unsigned long GXTxnLogSvcImpl::Checkpoints() const {
  std::lock_guard hold(m_countMutex);
  return m_checkpoints;
}

unsigned long GXTxnLogSvcImpl::Writes() const {
  std::lock_guard hold(m_countMutex);
  return m_writes;
}
