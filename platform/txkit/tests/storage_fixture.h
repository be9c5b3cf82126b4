// A kit storage in a temporary directory: restart files, one or two disk
// files, the log volume "logVol" and its file "logVol/logFile", made as
// the transaction manager makes them at a cold start and opened again as
// a new process would open them (txkit_test_forget_storage).
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "txkit/log.h"
#include "txkit/restart.h"
#include "txkit/test.h"
#include "txkit/vol.h"

namespace storagetest {

struct Failure {
  std::string disk;
  unsigned page;
};
inline std::vector<Failure> g_failures;
inline int OnFailure(void*, void*, void*, const char* disk, unsigned page) {
  g_failures.push_back({disk, page});
  return 1;
}

class Storage : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/txkit-storage-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    g_failures.clear();
  }
  void TearDown() override {
    txkit_test_set_write_hook(nullptr);
    txkit_test_set_sync_hook(nullptr);
    if (log) log_Close(log);
    log = nullptr;
    txkit_test_forget_storage();
    std::system(("rm -rf " + dir).c_str());
  }

  std::string Path(const std::string& name) const { return dir + "/" + name; }
  std::string RestartFiles() const { return Path("restart") + ":" + Path("restart.bak"); }

  // Restart files, the volume service and, when cold, the disk, volumes and
  // log file; then the log is opened. Returns the restart mode.
  int Start(unsigned diskBytes = 0) {
    int mode = -1;
    EXPECT_EQ(restart_Initialize(RestartFiles().c_str(), &mode), 0u);
    std::vector<char> data(256);
    unsigned size = 0;
    EXPECT_EQ(restart_ReadRestartData(data.data(), data.size(), &size), 0u);
    if (size > data.size()) {
      data.resize(size);
      EXPECT_EQ(restart_ReadRestartData(data.data(), size, &size), 0u);
    }
    EXPECT_EQ(vol_Init(OnFailure, mode == 1 ? data.data() : nullptr, mode == 1 ? size : 0, restart_WriteRestartData),
              0u);
    if (mode == 0) {
      const std::string disk = Path("disk1");
      if (diskBytes) MakeFile(disk, diskBytes);
      unsigned pages = 0;
      EXPECT_EQ(vol_InitializeDisk(disk.c_str(), 0, disk.c_str(), &pages), 0u);
      vol_region_t region{disk.c_str(), 0, pages};
      vol_layout_t layout{1, &region};
      vol_id_t physical = 0, logical = 0;
      EXPECT_EQ(vol_CreatePhysicalVol("logVol", 2, &layout, &physical), 0u);
      EXPECT_EQ(vol_CreateLogicalVol(physical, "logVol", &logical), 0u);
      EXPECT_EQ(log_InitVol("logVol", dir.c_str()), 0u);
      EXPECT_EQ(log_CreateLogFile("logVol/logFile", 0), 0u);
    }
    EXPECT_EQ(log_Open("logVol/logFile", 0, &Storage::LowSpace, &log), 0u);
    if (mode == 0) {
      EXPECT_EQ(log_CreateArchive(log, "activeOpArchive", 0), 0u);
    }
    return mode;
  }

  // As after a crash: nothing is closed, the next start reads the files.
  int Restart() {
    log = nullptr;
    txkit_test_forget_storage();
    return Start();
  }

  static void MakeFile(const std::string& path, unsigned bytes) {
    FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(ftruncate(fileno(f), bytes), 0);
    std::fclose(f);
  }

  // Every record of the archive from its tail: the data as text.
  std::vector<std::string> ReadAll(log_lsn_t from = LOG_TAIL_LSN) {
    std::vector<std::string> out;
    log_cursor_t cursor = nullptr;
    EXPECT_EQ(log_OpenCursor(log, "activeOpArchive", from, LOG_HEAD_LSN, &cursor), 0u);
    if (!cursor) return out;
    std::vector<char> buffer(512);
    for (;;) {
      unsigned length = 0, type = 0;
      log_lsn_t lsn = 0;
      encina_status_t rc = log_ReadCursor(cursor, buffer.data(), buffer.size(), &length, &type, &lsn);
      if (rc == LOG_BUFFER_TOO_SMALL) {
        buffer.resize(length);
        continue;
      }
      if (rc != 0) {
        EXPECT_EQ(rc, LOG_END_OF_CURSOR);
        break;
      }
      out.emplace_back(buffer.data(), length);
    }
    log_CloseCursor(cursor);
    return out;
  }

  log_lsn_t Write(const std::string& data, bool force = true, unsigned type = 1) {
    log_lsn_t lsn = 0;
    EXPECT_EQ(log_WriteRecord(log, data.data(), data.size(), type, force ? LOG_WRITE_FORCE : 0, &lsn), 0u);
    return lsn;
  }

  // The byte of disk1 that holds byte `offset` of the log volume (one
  // region from the disk's first page).
  static long DiskByte(uint64_t volumeOffset) { return static_cast<long>(VOL_PAGE_SIZE + volumeOffset); }
  // The volume byte of a record's first byte.
  long RecordByte(log_lsn_t lsn) const {
    log_fileStat_t stat;
    EXPECT_EQ(log_StatFile(log, &stat), 0u);
    const uint64_t seq = lsn >> 20;
    return DiskByte((1 + (seq - 1) % stat.segments) * uint64_t{LOG_SEGMENT_BYTES} + (lsn & 0xFFFFF));
  }

  void Poke(const std::string& file, long at, const std::string& bytes) {
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    ASSERT_TRUE(f.good());
    f.seekp(at);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  char Peek(const std::string& file, long at) {
    std::ifstream f(file, std::ios::binary);
    f.seekg(at);
    return static_cast<char>(f.get());
  }

  static inline int lowSpaceCalls = 0;
  static void LowSpace(log_file_t) { ++lowSpaceCalls; }

  std::string dir;
  log_file_t log = nullptr;
};

}  // namespace storagetest
