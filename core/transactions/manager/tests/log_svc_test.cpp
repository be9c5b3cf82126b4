// The log service on the kit's log in a temporary directory: the table
// after each kind of write, the checkpoint interval, what a restart reads
// back (and what it skips), and the recovery service's upcalls.
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "kit_calls.h"
#include "storage_fixture.h"
#include "txn_log_svc.h"
#include "txn_rec_svc.h"

namespace {

std::string Bytes(std::vector<unsigned char> record) { return std::string(record.begin(), record.end()); }

class LogService : public storagetest::Storage {
 protected:
  void SetUp() override {
    Storage::SetUp();
    std::string path;
    ASSERT_TRUE(GXLoadKit(GX_TXN_LIB_DIR, &path)) << path;
    Start(8u << 20);
    ReleaseLog();
  }
  void TearDown() override {
    service.reset();
    Storage::TearDown();
  }
  // The fixture's handle goes; the service opens the file itself.
  void ReleaseLog() {
    log_Close(log);
    log = nullptr;
  }
  void Open(unsigned interval = 1000) {
    service = std::make_unique<GXTxnLogSvcImpl>(interval);
    ASSERT_EQ(service->Init("logVol/logFile"), GX_OK);
  }
  // As a new process finds the files.
  void Reopen(unsigned interval = 1000) {
    service.reset();
    txkit_test_forget_storage();
    Start();
    ReleaseLog();
    Open(interval);
  }
  std::map<unsigned long, std::string> Live(int cls = 1) {
    int total = 0, returned = 0;
    EXPECT_EQ(service->ReadLogData(cls, 0, nullptr, &total, &returned), GX_OK);
    EXPECT_EQ(returned, 0);
    std::vector<GXTxnLogRec> records(static_cast<size_t>(total));
    EXPECT_EQ(service->ReadLogData(cls, total, records.data(), &total, &returned), GX_OK);
    std::map<unsigned long, std::string> live;
    for (int i = 0; i < returned; ++i) {
      live[records[i].tid] = std::string(reinterpret_cast<char*>(records[i].data), records[i].length);
      delete[] records[i].data;
    }
    return live;
  }
  HRESULT Put(unsigned long tid, const std::string& data, int cls = 1) {
    return service->WriteLogData(cls, tid, data.data(), static_cast<int>(data.size()), true);
  }
  std::unique_ptr<GXTxnLogSvcImpl> service;
};

TEST_F(LogService, TheTableFollowsTheWrites) {
  Open();
  EXPECT_EQ(service->Checkpoints(), 1u) << "one at start";
  ASSERT_EQ(Put(5, "five"), GX_OK);
  EXPECT_EQ(service->Writes(), 0u) << "a new key is no update";
  ASSERT_EQ(Put(5, ""), GX_OK);
  EXPECT_EQ(service->Writes(), 1u);
  ASSERT_EQ(Put(6, ""), GX_OK);  // an unknown key: nothing written
  EXPECT_EQ(service->Writes(), 1u);
  ASSERT_EQ(Put(7, "seven"), GX_OK);
  ASSERT_EQ(Put(7, "SEVEN"), GX_OK);
  ASSERT_EQ(Put(7, "other class", 2), GX_OK);
  EXPECT_EQ(Live(), (std::map<unsigned long, std::string>{{7, "SEVEN"}}));
  EXPECT_EQ(Live(2), (std::map<unsigned long, std::string>{{7, "other class"}}));
  // A write the kit refuses changes nothing.
  txkit_test_fail_next("log_WriteRecord", LOG_FULL);
  EXPECT_NE(Put(7, "lost"), GX_OK);
  EXPECT_EQ(Live(), (std::map<unsigned long, std::string>{{7, "SEVEN"}}));
  EXPECT_EQ(service->WriteLogData(1, 8, nullptr, 3, true), 0x80240002u);
  EXPECT_EQ(service->WriteLogData(1, 8, "x", -1, true), 0x80240002u);
}

TEST_F(LogService, EveryIntervalOfUpdatesCheckpoints) {
  Open(3);
  ASSERT_EQ(Put(1, "a"), GX_OK);
  ASSERT_EQ(Put(1, "b"), GX_OK);
  ASSERT_EQ(Put(1, "c"), GX_OK);
  EXPECT_EQ(service->Checkpoints(), 1u);
  ASSERT_EQ(Put(1, "d"), GX_OK);  // the third update
  EXPECT_EQ(service->Checkpoints(), 2u);
  struct Case {
    const char* text;
    unsigned interval;
  } cases[] = {{nullptr, 1000}, {"", 1000}, {"3", 3}, {"0", 1000}, {"-5", 1000}, {"12x", 1000}, {"x", 1000}};
  for (const Case& c : cases) EXPECT_EQ(GXTxnCheckpointInterval(c.text), c.interval) << (c.text ? c.text : "unset");
}

TEST_F(LogService, ARestartReadsBackExactlyTheLiveRecords) {
  Open(2);
  const std::string big(600, 'b');
  ASSERT_EQ(Put(1, "one"), GX_OK);
  ASSERT_EQ(Put(2, "two"), GX_OK);
  ASSERT_EQ(Put(2, ""), GX_OK);
  ASSERT_EQ(Put(3, "three"), GX_OK);
  ASSERT_EQ(Put(3, "THREE"), GX_OK);  // the second update: a checkpoint
  ASSERT_EQ(Put(4, big), GX_OK);
  ASSERT_EQ(Put(5, "five"), GX_OK);
  ASSERT_EQ(Put(5, ""), GX_OK);
  const std::map<unsigned long, std::string> live = {{1, "one"}, {3, "THREE"}, {4, big}};
  EXPECT_EQ(Live(), live);
  Reopen(2);
  EXPECT_EQ(Live(), live);
  Reopen(2);  // from the checkpoint the last start made
  EXPECT_EQ(Live(), live);
}

// Records the kit's log holds that no engine wrote are skipped and the rest
// is read; records before the restart position are not read at all.
TEST_F(LogService, AnalysisSkipsBadRecordsAndReadsFromTheRestartPosition) {
  service.reset();
  txkit_test_forget_storage();
  Start();
  Write(Bytes(GXTxnLogRecord(1, 9, "nine", 4)));
  const log_lsn_t restart = Write(std::string(15, '\0'), true, 2);
  std::vector<unsigned char> past = GXTxnLogRecord(1, 10, "ten", 3);
  const uint32_t tooLong = 400;
  std::memcpy(past.data() + 8, &tooLong, 4);
  Write(Bytes(past));
  Write(Bytes(GXTxnLogRecord(0x10000, 11, "x", 1)));  // no engine's number
  Write(Bytes(GXTxnLogRecord(1, 0, "x", 1)));         // no transaction
  Write("short");
  Write(Bytes(GXTxnLogRecord(1, 12, "twelve", 6)));
  ASSERT_EQ(log_WriteRestart(log, &restart, sizeof restart), 0u);
  ReleaseLog();
  Open();
  EXPECT_EQ(Live(), (std::map<unsigned long, std::string>{{12, "twelve"}}));
}

// The recovery service's upcalls as the kit makes them: a write keeps the
// record under the engine's number, the finish deletes it, a failed write
// goes back to the kit; with global transactions off nothing is kept.
TEST_F(LogService, TheRecoveryUpcallsKeepAndDeleteTheDecision) {
  Open();
  GXTxnRecSvc recovery;
  recovery.Init(3, true);
  recovery.UseLogService(service.get());
  const GXKitCalls& kit = GXKit();
  auto record = [&](const char* text) {
    return kit.tran_LogRecordCons(const_cast<char*>(text), static_cast<unsigned>(std::strlen(text)), nullptr);
  };
  EXPECT_EQ(recovery.Write(21, record("decision"), nullptr), 0);
  EXPECT_EQ(Live(3), (std::map<unsigned long, std::string>{{21, "decision"}}));
  EXPECT_EQ(recovery.LiveTids(), (std::vector<tran_tid_t>{21}));
  EXPECT_EQ(recovery.Finish(21, nullptr), 0);
  EXPECT_TRUE(Live(3).empty());
  EXPECT_TRUE(recovery.LiveTids().empty());
  EXPECT_EQ(service->Writes(), 1u);
  EXPECT_EQ(recovery.Finish(22, nullptr), 0);  // never written: nothing to delete
  EXPECT_EQ(service->Writes(), 1u);
  txkit_test_fail_next("log_WriteRecord", LOG_FULL);
  EXPECT_NE(recovery.Write(23, record("lost"), nullptr), 0);
  EXPECT_TRUE(recovery.LiveTids().empty());

  GXTxnRecSvc off;
  off.Init(3, false);
  off.UseLogService(service.get());
  EXPECT_EQ(off.Write(24, record("ignored"), nullptr), 0);
  EXPECT_TRUE(Live(3).empty());
  EXPECT_TRUE(off.LiveTids().empty());
}

}  // namespace
