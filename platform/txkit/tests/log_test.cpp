// The kit's log: records written and read back, what a damaged volume
// leaves of it, the restart area, trimming, low space and a full volume,
// group commit and a forced record surviving its process.
#include <sys/wait.h>

#include <atomic>
#include <thread>

#include "storage_fixture.h"

namespace {

using storagetest::Storage;

// Exercises the log through its public calls on a volume supplied by the Storage fixture. A test
// starts the log, writes records, often damages bytes on the disk or restarts, and then compares
// what a cursor or ReadAll returns with what was written. Start is expected to return 0 on the
// fresh volume and Restart 1 on one that already holds a log. The tests share no log contents:
// each one builds its own.
class Log : public Storage {};

TEST_F(Log, RecordsReadBackWithTheirTypesAndSizes) {
  ASSERT_EQ(Start(), 0);
  const log_lsn_t first = Write("forced");
  const log_lsn_t second = Write("not forced", false, 7);
  EXPECT_LT(first, second);
  // Larger than the 512-byte buffer below, so the third read has to be refused first.
  const std::string big(600, 'x');
  Write(big);

  log_cursor_t cursor = nullptr;
  ASSERT_EQ(log_OpenCursor(log, "activeOpArchive", LOG_TAIL_LSN, LOG_HEAD_LSN, &cursor), 0u);
  char buffer[512];
  unsigned length = 0, type = 0;
  log_lsn_t lsn = 0;
  ASSERT_EQ(log_ReadCursor(cursor, buffer, sizeof buffer, &length, &type, &lsn), 0u);
  EXPECT_EQ(std::string(buffer, length), "forced");
  EXPECT_EQ(lsn, first);
  ASSERT_EQ(log_ReadCursor(cursor, buffer, sizeof buffer, &length, &type, &lsn), 0u);
  EXPECT_EQ(std::string(buffer, length), "not forced");
  EXPECT_EQ(type, 7u);
  EXPECT_EQ(lsn, second);
  // The 600-byte record does not fit: its size, and the cursor stays on it.
  EXPECT_EQ(log_ReadCursor(cursor, buffer, sizeof buffer, &length, &type, &lsn), LOG_BUFFER_TOO_SMALL);
  EXPECT_EQ(length, 600u);
  // The refused read still reported the length, which sizes the retry exactly.
  std::vector<char> larger(length);
  ASSERT_EQ(log_ReadCursor(cursor, larger.data(), length, &length, &type, &lsn), 0u);
  EXPECT_EQ(std::string(larger.data(), length), big);
  EXPECT_EQ(log_ReadCursor(cursor, buffer, sizeof buffer, &length, &type, &lsn), LOG_END_OF_CURSOR);
  log_CloseCursor(cursor);

  // A new process reads the same records, then writes after them.
  EXPECT_EQ(Restart(), 1);
  EXPECT_EQ(ReadAll(), (std::vector<std::string>{"forced", "not forced", big}));
  Write("after the restart");
  EXPECT_EQ(ReadAll().back(), "after the restart");
}

TEST_F(Log, DamageEndsTheLogAtTheLastGoodRecord) {
  struct Case {
    const char* name;
    int record;      // which of the five records is damaged
    long at;         // the byte of that record (20 is its first data byte)
    bool truncate;   // zero everything from there on, as a torn write leaves it
    size_t survive;  // records read after the restart
  };
  // Data starts at byte 20, so offset 25 cuts the last record after "recor", while 6 and 13 fall
  // in the header. Damage to record 2 leaves just records 0 and 1, although 3 and 4 are intact:
  // reading stops at the first bad record.
  const Case cases[] = {
      {"cut in the last record's data", 4, 25, true, 4},
      {"cut in the last record's header", 4, 6, true, 4},
      {"flipped byte in the last record", 4, 22, false, 4},
      {"flipped byte in a middle record", 2, 21, false, 2},
      {"flipped length of the first record", 0, 13, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs an untouched volume. Tearing down before setting up keeps the calls paired
    // with those googletest makes around the whole test.
    TearDown();
    SetUp();
    ASSERT_EQ(Start(), 0);
    std::vector<log_lsn_t> lsns;
    for (int i = 0; i < 5; ++i) lsns.push_back(Write("record number " + std::to_string(i)));
    const long at = RecordByte(lsns[c.record]) + c.at;
    // The 4096 zeros reach past the end of the last record, which has 20 header and 15 data bytes.
    // The other branch flips one bit with XOR, so the byte is sure to differ whatever it held.
    if (c.truncate)
      Poke(Path("disk1"), at, std::string(4096, '\0'));
    else
      Poke(Path("disk1"), at, std::string(1, static_cast<char>(Peek(Path("disk1"), at) ^ 0x40)));
    ASSERT_EQ(Restart(), 1);
    std::vector<std::string> records = ReadAll();
    ASSERT_EQ(records.size(), c.survive);
    for (size_t i = 0; i < records.size(); ++i) EXPECT_EQ(records[i], "record number " + std::to_string(i));
    // New records follow the last good one; nothing behind the damage comes back.
    Write("new");
    // The second restart scans past "new" as well. In the middle-record case the intact records 3
    // and 4 must not reappear behind it, so 2 + 1 = 3 records are expected.
    ASSERT_EQ(Restart(), 1);
    records = ReadAll();
    ASSERT_EQ(records.size(), c.survive + 1);
    EXPECT_EQ(records.back(), "new");
  }
}

TEST_F(Log, TornRestartSlotGivesTheOlderOne) {
  ASSERT_EQ(Start(), 0);
  ASSERT_EQ(log_WriteRestart(log, "older", 5), 0u);
  ASSERT_EQ(log_WriteRestart(log, "newer", 5), 0u);
  // Find the slot that holds "newer" and tear it.
  long slot = -1;
  // Looking in both slots keeps the test independent of which one the second write used.
  for (long page = 1; page <= 2; ++page) {
    std::ifstream f(Path("disk1"), std::ios::binary);
    std::string bytes(VOL_PAGE_SIZE, '\0');
    f.seekg(DiskByte(page * VOL_PAGE_SIZE));
    f.read(bytes.data(), bytes.size());
    if (bytes.find("newer") != std::string::npos) slot = DiskByte(page * VOL_PAGE_SIZE);
  }
  ASSERT_GE(slot, 0);
  // Wipes bytes 40 to 139 and leaves the rest of the page, as a partly finished write could. The
  // restart has to notice this and fall back to the other slot.
  Poke(Path("disk1"), slot + 40, std::string(100, '\0'));
  ASSERT_EQ(Restart(), 1);
  char buffer[16];
  unsigned length = 0;
  ASSERT_EQ(log_ReadRestart(log, buffer, sizeof buffer, &length), 0u);
  EXPECT_EQ(std::string(buffer, length), "older");
  EXPECT_EQ(log_ReadRestart(log, buffer, 2, &length), LOG_BUFFER_TOO_SMALL);
}

TEST_F(Log, TrimmingFreesWholeSegmentsAndTheirRecordsAreNotRead) {
  ASSERT_EQ(Start(), 0);
  const std::string quarter(250 * 1024, 'q');
  std::vector<log_lsn_t> lsns;
  // Each record is a little over 256,000 bytes, so four fit in a 1 MiB segment and twelve fill
  // most of three. Only the last write is forced.
  for (int i = 0; i < 12; ++i) lsns.push_back(Write(std::to_string(i) + quarter, i == 11));
  log_fileStat_t before;
  ASSERT_EQ(log_StatFile(log, &before), 0u);
  EXPECT_EQ(before.archives, 1u);
  // The tail moves into the third segment: the first two are freed.
  ASSERT_GT(lsns[9] >> 20, 2u);
  ASSERT_EQ(log_SetArchiveTail(log, "activeOpArchive", lsns[9], 1), 0u);
  log_fileStat_t after;
  ASSERT_EQ(log_StatFile(log, &after), 0u);
  // The LSN bits from 20 up give the segment number, counted from 1. Record 9 lies in segment 3,
  // so 3 - 1 = 2 segments lie wholly before the tail and become free.
  EXPECT_EQ(after.freeSegments, before.freeSegments + (lsns[9] >> 20) - 1);
  std::vector<std::string> records = ReadAll();
  ASSERT_EQ(records.size(), 3u);  // from the archive's tail: records 9, 10, 11
  EXPECT_EQ(records.front()[0], '9');
  EXPECT_EQ(records.back().substr(0, 2), "11");
  log_cursor_t cursor = nullptr;
  // An LSN before the tail is refused rather than moved up to the first live record.
  EXPECT_EQ(log_OpenCursor(log, "activeOpArchive", lsns[0], LOG_HEAD_LSN, &cursor), LOG_LSN_OUT_OF_RANGE);
  // The tail survives a restart.
  ASSERT_EQ(Restart(), 1);
  EXPECT_EQ(ReadAll(), records);
  EXPECT_EQ(log_SetArchiveTail(log, "noSuchArchive", lsns[10], 1), LOG_UNKNOWN_ARCHIVE);
}

TEST_F(Log, LowSpaceIsToldAndAFullVolumeRefusesWithoutOverwriting) {
  lowSpaceCalls = 0;
  ASSERT_EQ(Start(12u << 20), 0);  // 11 segments
  log_fileStat_t stat;
  ASSERT_EQ(log_StatFile(log, &stat), 0u);
  ASSERT_EQ(stat.segments, 10u);
  const std::string half(500 * 1024, 'h');
  std::vector<log_lsn_t> lsns;
  encina_status_t rc = 0;
  // The writes are unforced and go on until the first status other than 0, which the test then
  // requires to be LOG_FULL.
  while (rc == 0) {
    log_lsn_t lsn = 0;
    rc = log_WriteRecord(log, half.data(), half.size(), 1, 0, &lsn);
    if (rc == 0) lsns.push_back(lsn);
  }
  EXPECT_EQ(rc, LOG_FULL);
  // The upcall comes once on the way to full, not once per write.
  EXPECT_EQ(lowSpaceCalls, 1);
  // Two records of 512,000 bytes fit in a 1 MiB segment and a third does not, so 10 segments hold
  // 20.
  EXPECT_EQ(lsns.size(), 20u);
  // Forces everything up to the head, as the loop above forced nothing.
  EXPECT_EQ(log_CheckLsn(log, LOG_HEAD_LSN, LOG_WRITE_FORCE), 0u);
  EXPECT_EQ(ReadAll().size(), lsns.size());  // every live record is still there
  // Moving the tail frees segments for new records.
  ASSERT_EQ(log_SetArchiveTail(log, "activeOpArchive", lsns[10], 1), 0u);
  Write(half);
  // Records 10 to 19 stay live, and the new one makes 11.
  EXPECT_EQ(ReadAll().size(), 11u);
}

TEST_F(Log, BadInputAnswersAStatusAndChangesNothing) {
  ASSERT_EQ(Start(), 0);
  Write("kept");
  std::string huge(LOG_MAX_RECORD + 1, 'x');
  log_lsn_t lsn = 0;
  EXPECT_EQ(log_WriteRecord(log, huge.data(), huge.size(), 1, LOG_WRITE_FORCE, &lsn), LOG_RECORD_TOO_LARGE);
  // The type is 0 here, which is refused; the valid writes in these tests use 1 or 7.
  EXPECT_EQ(log_WriteRecord(log, "x", 1, 0, 0, &lsn), LOG_BAD_ARGUMENT);
  log_cursor_t cursor = nullptr;
  // One less than the symbolic head is taken as a plain LSN, and it lies outside the log.
  EXPECT_EQ(log_OpenCursor(log, "activeOpArchive", LOG_HEAD_LSN - 1, LOG_HEAD_LSN, &cursor), LOG_LSN_OUT_OF_RANGE);
  EXPECT_EQ(log_OpenCursor(log, "other", LOG_TAIL_LSN, LOG_HEAD_LSN, &cursor), LOG_UNKNOWN_ARCHIVE);
  EXPECT_EQ(log_CreateArchive(log, "activeOpArchive", 0), LOG_ARCHIVE_EXISTS);
  EXPECT_EQ(log_CheckLsn(log, LOG_HEAD_LSN - 1, 0), LOG_LSN_OUT_OF_RANGE);
  EXPECT_EQ(log_WriteRestart(log, huge.data(), LOG_MAX_RESTART + 1), LOG_BAD_ARGUMENT);
  log_file_t other = nullptr;
  EXPECT_EQ(log_Open("logVol/logFile", 0, nullptr, &other), LOG_ALREADY_OPEN);
  EXPECT_EQ(log_Open("logVol/otherFile", 0, nullptr, &other), LOG_UNKNOWN_FILE);
  EXPECT_EQ(log_Open("noVolume/logFile", 0, nullptr, &other), LOG_NOT_LOG_VOLUME);
  EXPECT_EQ(log_CreateLogFile("logVol/second", 0), LOG_FILE_EXISTS);
  EXPECT_EQ(log_InitVol("logVol", ""), LOG_FILE_EXISTS);
  // After all the refusals the one good record is still the whole content.
  EXPECT_EQ(ReadAll(), std::vector<std::string>{"kept"});
  EXPECT_STRNE(encina_StatusToString(LOG_FULL), "");
}

// Atomic because the hook may run on several writing threads at once.
std::atomic<int> g_syncs{0};
void CountSync() { ++g_syncs; }

TEST_F(Log, ForcingThreadsShareSyncs) {
  ASSERT_EQ(Start(), 0);
  // Zeroed after Start, so syncs made while starting are not counted.
  g_syncs = 0;
  txkit_test_set_sync_hook(CountSync);
  constexpr int kThreads = 16, kEach = 40;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([this, t] {
      for (int i = 0; i < kEach; ++i) {
        const std::string data = std::to_string(t) + ":" + std::to_string(i);
        log_lsn_t lsn;
        EXPECT_EQ(log_WriteRecord(log, data.data(), data.size(), 1, LOG_WRITE_FORCE, &lsn), 0u);
      }
    });
  for (std::thread& t : threads) t.join();
  txkit_test_set_sync_hook(nullptr);
  // 16 threads with 40 writes each make 640 forced writes. Fewer than 640 syncs means that some
  // sync covered more than one record; the check for more than 0 shows that the hook ran at all.
  EXPECT_LT(g_syncs.load(), kThreads * kEach);
  EXPECT_GT(g_syncs.load(), 0);
  EXPECT_EQ(ReadAll().size(), size_t{kThreads * kEach});
}

TEST_F(Log, AForcedRecordOutlivesItsProcess) {
  ASSERT_EQ(Start(), 0);
  Write("before");
  // The child inherits the open log, but only the forking thread exists in it, so the forced write
  // must finish without help from the parent's other threads.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    log_lsn_t lsn;
    // 19 is the length of the text without its terminator. _exit ends the child without running
    // the parent's exit handlers or the rest of the tests.
    if (log_WriteRecord(log, "forced by the child", 19, 1, LOG_WRITE_FORCE, &lsn) != 0) _exit(2);
    // SIGKILL cannot be caught, so nothing gets flushed on the way out: what survives was already
    // written by the forced call.
    kill(getpid(), SIGKILL);
    _exit(3);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // Exit code 2, from a failed write, or 3 would fail here, so the restart is checked only after a
  // real kill.
  ASSERT_TRUE(WIFSIGNALED(status));
  ASSERT_EQ(Restart(), 1);
  EXPECT_EQ(ReadAll(), (std::vector<std::string>{"before", "forced by the child"}));
}

}  // namespace
