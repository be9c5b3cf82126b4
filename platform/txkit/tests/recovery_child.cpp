// A process that runs the kit with two PostgreSQL databases on storage in
// a directory, with a recovery service of its own on the kit's log, as the
// transaction manager runs it: restart files, volumes and log (cold or
// warm), replay of kept decisions, tran_Ready. Then, given a crash point
// other than "recover", it moves 10 from accounts row 1 of the first
// database to the second in one transaction and prints the outcome.
// With "recover_late" the second database cannot be asked for its branches
// at tran_Ready (its first xa_recover fails); tran_Alarm asks it again.
//   txkit_recovery_child <directory> <conninfo 1> <conninfo 2> <crash point | recover | recover_late>
#include <libpq-fe.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "pg_xa.h"
#include "txkit/log.h"
#include "txkit/restart.h"
#include "txkit/test.h"
#include "txkit/tmxa.h"
#include "txkit/tran.h"
#include "txkit/vol.h"

namespace {

log_file_t g_log = nullptr;
tran_recServiceId_t g_service = 0;

#define CHECK(call)                                                                              \
  do {                                                                                           \
    encina_status_t rc_ = (call);                                                                \
    if (rc_) {                                                                                   \
      std::fprintf(stderr, "%s: %s\n", #call, encina_StatusToString(rc_));                      \
      std::exit(2);                                                                              \
    }                                                                                            \
  } while (0)

// The recovery service: type 1 records keep a decision {tid, bytes}, type 2
// records forget the tid's. The live ones are replayed at the next start.
bool Lazy(tran_recOptimizations_t o) {
  return tran_recOptimizationsSize >= 4 && (tran_recOptimizationsSupported[1] & 0x80) && o && (o[1] & 0x80);
}

int WriteUpcall(tran_recServiceId_t service, tran_tid_t tid, tran_logRecord_t record, tran_recOptimizations_t o) {
  std::string bytes(reinterpret_cast<char*>(&tid), sizeof tid);
  bytes.append(static_cast<char*>(tran_LogRecordData(record)), tran_LogRecordLength(record));
  tran_LogRecordDestroy(record);
  log_lsn_t lsn;
  if (log_WriteRecord(g_log, bytes.data(), bytes.size(), 1, Lazy(o) ? 0 : LOG_WRITE_FORCE, &lsn)) return 1;
  return tran_RecRegister(service, tid, 0, 0, 1) ? 1 : 0;
}

int PrepareUpcall(tran_recServiceId_t service, tran_tid_t tid, tran_logRecord_t record) {
  tran_LogRecordDestroy(record);
  return tran_RecReadOnly(service, tid) ? 1 : 0;
}

int FinishUpcall(tran_recServiceId_t, tran_tid_t tid, tran_recOptimizations_t o) {
  log_lsn_t lsn;
  return log_WriteRecord(g_log, &tid, sizeof tid, 2, Lazy(o) ? 0 : LOG_WRITE_FORCE, &lsn) ? 1 : 0;
}

void Replay() {
  std::map<tran_tid_t, std::string> live;
  log_cursor_t cursor;
  CHECK(log_OpenCursor(g_log, "activeOpArchive", LOG_TAIL_LSN, LOG_HEAD_LSN, &cursor));
  std::vector<char> buffer(512);
  for (;;) {
    unsigned length = 0, type = 0;
    log_lsn_t lsn;
    encina_status_t rc = log_ReadCursor(cursor, buffer.data(), buffer.size(), &length, &type, &lsn);
    if (rc == LOG_BUFFER_TOO_SMALL) {
      buffer.resize(length);
      continue;
    }
    if (rc == LOG_END_OF_CURSOR) break;
    CHECK(rc);
    tran_tid_t tid;
    if (length < sizeof tid) continue;
    std::memcpy(&tid, buffer.data(), sizeof tid);
    if (type == 1) live[tid].assign(buffer.data() + sizeof tid, length - sizeof tid);
    if (type == 2) live.erase(tid);
  }
  log_CloseCursor(cursor);
  for (auto& [tid, bytes] : live) {
    tran_logRecord_t record = tran_LogRecordCons(bytes.data(), bytes.size(), nullptr);
    CHECK(tran_RecReplay(g_service, tid, record));
    tran_LogRecordDestroy(record);
  }
  std::printf("replayed %zu\n", live.size());
}

void StartStorage(const std::string& dir) {
  int mode = -1;
  CHECK(restart_Initialize((dir + "/restart:" + dir + "/restart.bak").c_str(), &mode));
  std::vector<char> data(256);
  unsigned size = 0;
  CHECK(restart_ReadRestartData(data.data(), data.size(), &size));
  if (size > data.size()) {
    data.resize(size);
    CHECK(restart_ReadRestartData(data.data(), size, &size));
  }
  CHECK(vol_Init(nullptr, mode ? data.data() : nullptr, mode ? size : 0, restart_WriteRestartData));
  if (mode == 0) {
    const std::string disk = dir + "/disk";
    unsigned pages = 0;
    CHECK(vol_InitializeDisk(disk.c_str(), 0, disk.c_str(), &pages));
    vol_region_t region{disk.c_str(), 0, pages};
    vol_layout_t layout{1, &region};
    vol_id_t physical, logical;
    CHECK(vol_CreatePhysicalVol("logVol", 2, &layout, &physical));
    CHECK(vol_CreateLogicalVol(physical, "logVol", &logical));
    CHECK(log_InitVol("logVol", dir.c_str()));
    CHECK(log_CreateLogFile("logVol/logFile", 0));
  }
  CHECK(log_Open("logVol/logFile", 0, nullptr, &g_log));
  log_fileStat_t stat;
  CHECK(log_StatFile(g_log, &stat));
  if (stat.archives == 0) CHECK(log_CreateArchive(g_log, "activeOpArchive", 0));
}

// The PostgreSQL switch whose first recovery scan fails.
xa_switch_t g_late;
int g_lateFailures = 0;
int LateRecover(XID* xids, long count, int rmid, long flags) {
  if ((flags & TMSTARTRSCAN) && g_lateFailures > 0) {
    --g_lateFailures;
    return XAER_RMFAIL;
  }
  return pgxa_switch.xa_recover_entry(xids, count, rmid, flags);
}

unsigned long g_alarmUsec = 0;
void Alarm(unsigned long usec) { g_alarmUsec = usec; }

bool Run(PGconn* conn, const char* sql) {
  PGresult* r = PQexec(conn, sql);
  bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
  PQclear(r);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) return 64;
  StartStorage(argv[1]);
  const bool late = std::strcmp(argv[4], "recover_late") == 0;
  g_late = pgxa_switch;
  g_late.xa_recover_entry = LateRecover;
  g_lateFailures = late ? 1 : 0;
  CHECK(tran_StandardEnvironment());
  CHECK(tran_SpecialEnvironment(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, Alarm, 0, 0, 0));
  CHECK(tran_Init(1));
  unsigned long rm1, rm2;
  CHECK(tmxa_RegisterRMI(argv[2], "", &pgxa_switch, 0, &rm1));
  CHECK(tmxa_RegisterRMI(argv[3], "", &g_late, 0, &rm2));
  CHECK(tmxa_Init());
  CHECK(tran_RecInit(WriteUpcall, PrepareUpcall, nullptr, nullptr, FinishUpcall, nullptr, &g_service));
  CHECK(tran_RecDynamicallyRegisters(g_service, 1, 1, 1));
  Replay();
  CHECK(tmxa_OpenRMIs());
  CHECK(tran_Ready());
  if (late) {
    // The replayed transactions wait for the second database.
    tran_tid_t* tids = nullptr;
    unsigned count = 0;
    CHECK(tran_ListTransactions(&tids, &count));
    std::printf("waiting %u, alarm in %lu us\n", count, g_alarmUsec);
    tran_TidArrayDestroy(tids);
    CHECK(tran_Alarm());
    CHECK(tran_ListTransactions(&tids, &count));
    std::printf("after the alarm %u\n", count);
    tran_TidArrayDestroy(tids);
    return log_Close(g_log) ? 2 : 0;
  }
  // A clean stop closes the log: what was written lazily reaches the disk.
  if (std::strcmp(argv[4], "recover") == 0) return log_Close(g_log) ? 2 : 0;

  txkit_test_crash_at(argv[4]);
  tran_tid_t tid;
  CHECK(tran_Begin(0, &tid));
  CHECK(threadTid_Begin(tid));
  bool ok = Run(pgxa_connection(static_cast<int>(rm1)), "UPDATE accounts SET balance = balance - 10 WHERE id = 1") &&
            Run(pgxa_connection(static_cast<int>(rm2)), "UPDATE accounts SET balance = balance + 10 WHERE id = 1");
  CHECK(threadTid_End());
  if (!ok) CHECK(tran_Abort(tid));
  CHECK(tran_End(tid));
  int state = 0, heuristic = 0;
  CHECK(tran_GetLocalState(tid, &state, &heuristic));
  std::printf("state %d\n", state);
  return log_Close(g_log) ? 2 : 0;
}
