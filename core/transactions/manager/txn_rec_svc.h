// GXTxnRecSvc: the kit's recovery service. The kit hands it each
// transaction's decision record once every branch has voted yes (write
// upcall); it keeps the record in the log service under this engine's
// number and the tid, forced unless the kit allows otherwise, and deletes
// it when phase 2 has finished (finish upcall). After a restart it gives
// the live records back to the kit before the kit is made ready. A write
// that fails is passed back to the kit, which then rolls the transaction
// back. One per process.
#pragma once

#include <mutex>
#include <vector>

#include "gx/results.h"
#include "gx/types.h"
#include "txkit/tran.h"
#include "txn_log_svc.h"

class GXTxnRecSvc {
 public:
  GXTxnRecSvc();
  virtual ~GXTxnRecSvc();

  HRESULT Init(int engineNumber, bool global);
  void UseLogService(GXTxnLogSvc* log) { m_log = log; }
  // Registers with the kit and replays the live records; 0 or GXE_NOTAVAILABLE.
  virtual HRESULT PerformRecovery();

  // The kit's upcalls; 0 or, for a write, the log's failure.
  int Write(tran_tid_t tid, tran_logRecord_t record, tran_recOptimizations_t optimizations);
  int Prepare(tran_tid_t tid, tran_logRecord_t record);
  int Finish(tran_tid_t tid, tran_recOptimizations_t optimizations);

  // For the tests: the tids with a live record.
  std::vector<tran_tid_t> LiveTids();

 private:
  bool Forced(tran_recOptimizations_t optimizations) const;

  tran_recServiceId_t m_id = 0;
  int m_engine = 0;
  bool m_global = true;
  GXTxnLogSvc* m_log = nullptr;  // the module's
  std::mutex m_liveMutex;
  std::vector<tran_tid_t> m_live;
};
