/*
 * Connects the kit's recovery upcalls to the log. Write stores a transaction's decision record,
 * Finish deletes it once the kit is done with the transaction, and PerformRecovery gives the
 * records left in the log back to the kit after a restart. The kit's upcalls are plain functions,
 * so they reach the object through g_recSvc. Init must come before PerformRecovery, which uses the
 * engine number and global flag, and m_live lists the nonzero tids whose record is in the log.
 */
#include "txn_rec_svc.h"

#include <algorithm>
#include <memory>

#include "kit_calls.h"
#include "txnmgr_trace.h"

namespace {

constexpr HRESULT kFail = GXE_NOTAVAILABLE;
GXTxnRecSvc* g_recSvc = nullptr;

extern "C" int lWriteUpcall(tran_recServiceId_t, tran_tid_t tid, tran_logRecord_t record,
                            tran_recOptimizations_t optimizations) {
  // With no service object the decision cannot be logged, so this reports failure, while the other
  // two upcalls report success.
  return g_recSvc ? g_recSvc->Write(tid, record, optimizations) : 1;
}
extern "C" int lPrepareUpcall(tran_recServiceId_t, tran_tid_t tid, tran_logRecord_t record) {
  return g_recSvc ? g_recSvc->Prepare(tid, record) : 0;
}
extern "C" int lFinishUpcall(tran_recServiceId_t, tran_tid_t tid, tran_recOptimizations_t optimizations) {
  return g_recSvc ? g_recSvc->Finish(tid, optimizations) : 0;
}

}  // namespace

GXTxnRecSvc::GXTxnRecSvc() { g_recSvc = this; }

GXTxnRecSvc::~GXTxnRecSvc() {
  // A newer object may have taken over the pointer, in which case it must be left alone.
  if (g_recSvc == this) g_recSvc = nullptr;
}

HRESULT GXTxnRecSvc::Init(int engineNumber, bool global) {
  m_engine = engineNumber;
  m_global = global;
  return GX_OK;
}

// Not forced only when the kit asks for that (bit 0x80 of byte 1) and
// says it supports it.
bool GXTxnRecSvc::Forced(tran_recOptimizations_t optimizations) const {
  const GXKitCalls& kit = GXKit();
  const bool supported = kit.recOptimizationsSize && *kit.recOptimizationsSize >= 4 &&
                         kit.recOptimizationsSupported && (kit.recOptimizationsSupported[1] & 0x80);
  // Forcing is the default: null optimizations, a supported size below 4, or the bit missing on
  // either side all give true.
  return !(supported && optimizations && (optimizations[1] & 0x80));
}

// Logs the decision when the engine is global and has a log; otherwise it reports success without
// logging. The record is destroyed on each path, as this upcall owns it.
int GXTxnRecSvc::Write(tran_tid_t tid, tran_logRecord_t record, tran_recOptimizations_t optimizations) {
  const GXKitCalls& kit = GXKit();
  int result = 0;
  if (m_global && m_log) {
    const HRESULT hr = m_log->WriteLogData(m_engine, tid, kit.tran_LogRecordData(record),
                                           static_cast<int>(kit.tran_LogRecordLength(record)), Forced(optimizations));
    if (hr != GX_OK) {
      // The decision is not on disk: the kit rolls the transaction back.
      GXTxnWarn("Decision record of tid %d not logged: %d\n", static_cast<int>(tid), static_cast<int>(hr));
      result = 1;
    } else {
      // Registered, and listed as live, only once the record is in the log, so Finish has
      // something to delete.
      kit.tran_RecRegister(m_id, tid, 0, 0, 1);
      if (tid) {
        std::lock_guard hold(m_liveMutex);
        m_live.push_back(tid);
      }
    }
  }
  kit.tran_LogRecordDestroy(record);
  GXTxnTrace(GX_TXN_TRACE_REC, "Write upcall for tid %d\n", static_cast<int>(tid));
  return result;
}

int GXTxnRecSvc::Prepare(tran_tid_t tid, tran_logRecord_t record) {
  const GXKitCalls& kit = GXKit();
  // There is nothing to log at prepare, so the kit is told this service is read-only for the
  // transaction.
  if (m_global) kit.tran_RecReadOnly(m_id, tid);
  if (record) kit.tran_LogRecordDestroy(record);
  GXTxnTrace(GX_TXN_TRACE_REC, "Prepare upcall for tid %d\n", static_cast<int>(tid));
  return 0;
}

int GXTxnRecSvc::Finish(tran_tid_t tid, tran_recOptimizations_t optimizations) {
  if (m_global && m_log) {
    // Tid 0 is never put in m_live, so it is let through here. Another tid must be found in the
    // list, which avoids a delete for a transaction that logged nothing.
    bool had = tid == 0;
    {
      std::lock_guard hold(m_liveMutex);
      const auto before = m_live.size();
      std::erase(m_live, tid);
      had = had || m_live.size() != before;
    }
    // A null record of length 0 is the log's form of a deletion.
    if (had) m_log->WriteLogData(m_engine, tid, nullptr, 0, Forced(optimizations));
  }
  GXTxnTrace(GX_TXN_TRACE_REC, "Finish upcall for tid %d\n", static_cast<int>(tid));
  return 0;
}

HRESULT GXTxnRecSvc::PerformRecovery() {
  const GXKitCalls& kit = GXKit();
  // Comes first because it yields m_id, which the registration and replay calls below need.
  if (encina_status_t rc = kit.tran_RecInit(lWriteUpcall, lPrepareUpcall, nullptr, nullptr, lFinishUpcall, nullptr,
                                            &m_id)) {
    GXTxnWarn("tran_RecInit failed : %d\n", static_cast<int>(rc));
    return kFail;
  }
  kit.tran_RecDynamicallyRegisters(m_id, 1, 1, 1);
  if (!m_global || !m_log) return GX_OK;
  int total = 0, returned = 0;
  // The first read, with max 0, only counts, so that the array can be sized for the second.
  m_log->ReadLogData(m_engine, 0, nullptr, &total, &returned);
  std::vector<GXTxnLogRec> records(static_cast<size_t>(total));
  m_log->ReadLogData(m_engine, total, records.data(), &total, &returned);
  HRESULT result = GX_OK;
  for (int i = 0; i < returned; ++i) {
    GXTxnLogRec& r = records[static_cast<size_t>(i)];
    // After the first failure no more records are replayed, but the loop runs on to free the data
    // of the rest.
    if (result == GX_OK) {
      tran_logRecord_t record = kit.tran_LogRecordCons(r.data, static_cast<unsigned>(r.length), nullptr);
      const tran_tid_t tid = static_cast<tran_tid_t>(r.tid);
      if (encina_status_t rc = record ? kit.tran_RecReplay(m_id, tid, record) : 1) {
        GXTxnWarn("tran_RecReplay failed : %d\n", static_cast<int>(rc));
        result = kFail;
      } else {
        GXTxnTrace(GX_TXN_TRACE_REC, "Replayed log [tid %d; size %d]\n", static_cast<int>(tid), r.length);
        if (tid) {
          // Replayed tids join the live list just as in Write, so a later Finish deletes their
          // records.
          std::lock_guard hold(m_liveMutex);
          m_live.push_back(tid);
        }
        kit.tran_RecRegister(m_id, tid, 0, 0, 1);
      }
      if (record) kit.tran_LogRecordDestroy(record);
    }
    delete[] r.data;
  }
  return result;
}

// Returns a copy made under the lock, so the caller can walk it while upcalls change the list.
std::vector<tran_tid_t> GXTxnRecSvc::LiveTids() {
  std::lock_guard hold(m_liveMutex);
  return m_live;
}
