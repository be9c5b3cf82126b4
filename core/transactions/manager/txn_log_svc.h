// GXTxnLogSvcImpl: the manager's keyed log on the kit's log file. A write
// is one kit record {class, tid, length, data, 3 zero bytes} (32-bit words
// in machine order); an empty record deletes its key. The live records,
// the latest non-empty one per key, are kept in a 64-bucket latched table
// and written again at every checkpoint, after which the log is trimmed to
// the checkpoint. At start the log is read from the last checkpoint to
// rebuild the table.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "gx/results.h"
#include "gx/types.h"
#include "latched_table.h"
#include "txkit/log.h"

// One live record as readers get it; `data` is owned (delete[]).
struct GXTxnLogRec {
  unsigned long tid = 0;
  int length = 0;
  unsigned char* data = nullptr;
};

class GXTxnLogSvc {
 public:
  virtual ~GXTxnLogSvc() = default;
  // 0, or the failure of the kit's write (the record is then not taken).
  virtual HRESULT WriteLogData(int cls, unsigned long tid, const void* data, int length, bool force) = 0;
  // Counts the class's live records into *total and copies up to `max` of
  // them into `records`, *returned telling how many.
  virtual HRESULT ReadLogData(int cls, int max, GXTxnLogRec* records, int* total, int* returned) = 0;
  virtual HRESULT ForceLog() = 0;
};

// The table's key: class and tid, hashed through a mixing function so that
// the tids of one engine spread over the buckets.
class GXLogRecKey final : public BvHtKey {
 public:
  GXLogRecKey(uint32_t cls, uint32_t tid) : BvHtKey(Derived{4}), cls(cls), tid(tid) {}
  int32_t hash() const override;
  bool equals(const BvHtKey* other) const override;
  // The spread the key would have under a plain shift of the class by the
  // tid (for the benchmark's comparison).
  static int32_t ShiftHash(uint32_t cls, uint32_t tid);

  const uint32_t cls, tid;
};

// "TXNMGR_CHKPT_INTERVAL": a number of updates from 1; anything else 1000.
unsigned GXTxnCheckpointInterval(const char* text);

class GXTxnLogSvcImpl final : public GXTxnLogSvc {
 public:
  static constexpr int kHeader = 12, kPadding = 3;
  static constexpr unsigned kDataType = 1, kCheckpointType = 2;

  explicit GXTxnLogSvcImpl(unsigned checkpointInterval) : m_interval(checkpointInterval) {}
  ~GXTxnLogSvcImpl() override;

  // Opens and reads the log, then checkpoints; 0 or GXE_NOTAVAILABLE.
  HRESULT Init(const char* logFileName);
  HRESULT WriteLogData(int cls, unsigned long tid, const void* data, int length, bool force) override;
  HRESULT ReadLogData(int cls, int max, GXTxnLogRec* records, int* total, int* returned) override;
  HRESULT ForceLog() override;

  // For the tests and the benchmark.
  unsigned long Checkpoints() const;
  unsigned long Writes() const;
  const BvHashTable& Table() const { return m_table; }

 private:
  class WriteOp;
  HRESULT WriteRecord(const std::vector<unsigned char>& record, unsigned type, bool force, log_lsn_t* lsn);
  HRESULT CheckpointState();
  HRESULT AnalyseLog(log_lsn_t from);
  void Apply(const unsigned char* record, unsigned length, log_lsn_t lsn);

  log_file_t m_file = nullptr;
  BvHashTable m_table{64};
  const unsigned m_interval;
  mutable std::mutex m_countMutex;
  unsigned m_sinceCheckpoint = 0;
  unsigned long m_checkpoints = 0, m_writes = 0;
  std::mutex m_checkpointMutex;
  log_lsn_t m_restart = LOG_TAIL_LSN;
};

// Builds the record of a write.
std::vector<unsigned char> GXTxnLogRecord(uint32_t cls, uint32_t tid, const void* data, uint32_t length);
