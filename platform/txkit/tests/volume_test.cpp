// Volumes under the log: mirrors that fail, come back and are synced,
// relocation, the catalogue across a restart, the restart files, and the
// refusals of bad requests.
#include <sys/stat.h>

#include "storage_fixture.h"

namespace {

using storagetest::g_failures;
using storagetest::Storage;

// The helpers return values, so they check with EXPECT: GoogleTest's ASSERT macros leave the
// function with a plain return and compile only in void functions. A failed step therefore goes
// on, and the caller gets an id of 0.
class Volumes : public Storage {
 protected:
  // A second disk and a physical volume over all of it, made a stale
  // mirror of the log volume and synced.
  vol_id_t AddSecondMirror(const char* name = "mirror") {
    // The region below keeps a bare pointer into this string, so the string has to outlive the
    // calls that use the layout. The name disk2 is fixed, and a labelled disk is refused a second
    // time, so one test can call this helper once.
    const std::string disk = Path("disk2");
    unsigned pages = 0;
    EXPECT_EQ(vol_InitializeDisk(disk.c_str(), 5, disk.c_str(), &pages), 0u);
    vol_region_t region{disk.c_str(), 0, pages};
    vol_layout_t layout{1, &region};
    vol_id_t physical = 0, logical = 0;
    EXPECT_EQ(vol_CreatePhysicalVol(name, 2, &layout, &physical), 0u);
    EXPECT_EQ(vol_GetLogicalByName("logVol", &logical), 0u);
    EXPECT_EQ(vol_AddMirror(logical, physical), 0u);
    // Adding a mirror does not copy the log to it. It stays stale until the sync on the next line
    // has run.
    EXPECT_EQ(MirrorState(physical), unsigned{VOL_STATE_STALE});
    EXPECT_EQ(vol_SyncLogicalVol(logical), 0u);
    return physical;
  }
  // The info block belongs to the caller and goes back through vol_Free, so the state is copied
  // out first. A query that gives no block reads as state 0.
  unsigned MirrorState(vol_id_t physical) {
    vol_physicalInfo_t* info = nullptr;
    EXPECT_EQ(vol_GetPhysicalVolInfo(physical, &info), 0u);
    unsigned state = info ? info->state : 0;
    vol_Free(info);
    return state;
  }
  vol_id_t Logical() {
    vol_id_t id = 0;
    EXPECT_EQ(vol_GetLogicalByName("logVol", &id), 0u);
    return id;
  }
};

// The hook is a plain function pointer and can capture nothing, so the disk that is to fail is
// named here. The match is on the whole path, and a nonzero return is the error the write gets.
std::string g_failingDisk;
int FailDisk(const char* disk, unsigned) { return g_failingDisk == disk ? EIO : 0; }

TEST_F(Volumes, FailingMirrorIsReportedAndTheLogGoesOnUntilNoneIsLeft) {
  ASSERT_EQ(Start(), 0);
  const vol_id_t mirror = AddSecondMirror();
  Write("on both");
  g_failingDisk = Path("disk2");
  txkit_test_set_write_hook(FailDisk);
  Write("on the first only");
  // An ASSERT, because the next lines index the first entry.
  ASSERT_FALSE(g_failures.empty());
  EXPECT_EQ(g_failures[0].disk, Path("disk2"));
  EXPECT_GE(g_failures[0].page, 256u);  // a page of the log's segments
  EXPECT_EQ(MirrorState(mirror), unsigned{VOL_STATE_FAILED});
  vol_logicalInfo_t* info = nullptr;
  ASSERT_EQ(vol_GetLogicalVolInfo(Logical(), &info), 0u);
  // Masked, since other bits may be set beside the degraded one. The count below is still 2: a
  // failed mirror remains a member of the volume until it is removed.
  EXPECT_EQ(info->state & VOL_LOGICAL_DEGRADED, VOL_LOGICAL_DEGRADED);
  EXPECT_EQ(info->physicalCount, 2u);
  vol_Free(info);

  // The failed mirror comes back: removed, added again, synced.
  txkit_test_set_write_hook(nullptr);
  // The order matters. The mirror missed a record while it was failed, so it has to leave, come
  // back stale and be synced before it can carry the log alone.
  ASSERT_EQ(vol_RemoveMirror(Logical(), mirror), 0u);
  ASSERT_EQ(vol_AddMirror(Logical(), mirror), 0u);
  ASSERT_EQ(vol_SyncLogicalVol(Logical()), 0u);
  EXPECT_EQ(MirrorState(mirror), unsigned{VOL_STATE_OK});

  // Now the first disk fails: the log goes on on the mirror and reads from it.
  g_failingDisk = Path("disk1");
  txkit_test_set_write_hook(FailDisk);
  Write("on the mirror only");
  // The second record was written while the mirror was failed. Reading it now, with the first disk
  // out, shows that the sync copied it over.
  EXPECT_EQ(ReadAll(), (std::vector<std::string>{"on both", "on the first only", "on the mirror only"}));
  vol_id_t first = 0;
  ASSERT_EQ(vol_GetPhysicalByName("logVol", &first), 0u);
  // Two physical volumes are still attached, but the first has failed and does not count, so
  // removing this one would leave the log with nowhere to go.
  EXPECT_EQ(vol_RemoveMirror(Logical(), mirror), VOL_LAST_MIRROR);

  // With no mirror left a forced write fails.
  g_failingDisk.clear();
  txkit_test_set_write_hook([](const char*, unsigned) { return EIO; });
  log_lsn_t lsn;
  EXPECT_EQ(log_WriteRecord(log, "lost", 4, 1, LOG_WRITE_FORCE, &lsn), LOG_IO_FAILED);
  // The hook goes before the restart, so that the failures seen below come from the recorded
  // states and not from new write errors.
  txkit_test_set_write_hook(nullptr);

  // The states came through the catalogue into the restart files; the log
  // cannot be read from failed mirrors.
  log = nullptr;
  // This drops the library's state as a process exit would. What follows has a fixed order: the
  // restart files are opened, the catalogue is read from them, and vol_Init gets those bytes.
  txkit_test_forget_storage();
  int mode = -1;
  ASSERT_EQ(restart_Initialize(RestartFiles().c_str(), &mode), 0u);
  std::string data(1 << 16, '\0');
  unsigned size = 0;
  ASSERT_EQ(restart_ReadRestartData(data.data(), data.size(), &size), 0u);
  ASSERT_EQ(vol_Init(storagetest::OnFailure, data.data(), size, restart_WriteRestartData), 0u);
  EXPECT_EQ(MirrorState(first), unsigned{VOL_STATE_FAILED});
  EXPECT_EQ(MirrorState(mirror), unsigned{VOL_STATE_FAILED});
  log_file_t reopened = nullptr;
  EXPECT_EQ(log_Open("logVol/logFile", 0, nullptr, &reopened), LOG_IO_FAILED);
}

TEST_F(Volumes, CatalogueAndMirrorSurviveARestart) {
  ASSERT_EQ(Start(), 0);
  const vol_id_t mirror = AddSecondMirror("second");
  Write("mirrored");
  // Start answers 0 and Restart 1, the same values restart_Initialize gives as the mode for a cold
  // and a warm start.
  ASSERT_EQ(Restart(), 1);
  EXPECT_EQ(ReadAll(), std::vector<std::string>{"mirrored"});
  vol_id_t found = 0;
  ASSERT_EQ(vol_GetPhysicalByName("second", &found), 0u);
  // Ids are part of the catalogue: a volume keeps its number over a restart, so the id taken
  // before it can still be used.
  EXPECT_EQ(found, mirror);
  EXPECT_EQ(MirrorState(mirror), unsigned{VOL_STATE_OK});
  vol_id_t* ids = nullptr;
  unsigned count = 0;
  ASSERT_EQ(vol_GetLogicalVolList(16, &ids, &count), 0u);
  ASSERT_EQ(count, 1u);
  EXPECT_EQ(ids[0], Logical());
  vol_Free(ids);
  // The mirror alone holds the log: the first disk is gone.
  vol_id_t first = 0;
  ASSERT_EQ(vol_GetPhysicalByName("logVol", &first), 0u);
  ASSERT_EQ(unlink(Path("disk1").c_str()), 0);
  // A missing disk does not stop the restart. Its volume comes up failed and the reads go to the
  // mirror.
  ASSERT_EQ(Restart(), 1);
  EXPECT_EQ(MirrorState(first), unsigned{VOL_STATE_FAILED});
  EXPECT_EQ(ReadAll(), std::vector<std::string>{"mirrored"});
}

TEST_F(Volumes, RelocationKeepsEveryByte) {
  ASSERT_EQ(Start(), 0);
  const std::string disk2 = Path("disk2");
  unsigned pages2 = 0;
  ASSERT_EQ(vol_InitializeDisk(disk2.c_str(), 5, "second", &pages2), 0u);
  // About 3 MB of log. Each record has its number and a fill letter, a for record 0, z for 25 and
  // a again for 26, so a lost or swapped page shows in the comparison.
  for (int i = 0; i < 30; ++i) Write("record " + std::to_string(i) + std::string(100000, static_cast<char>('a' + i % 26)));
  const std::vector<std::string> before = ReadAll();
  vol_id_t physical = 0;
  ASSERT_EQ(vol_GetPhysicalByName("logVol", &physical), 0u);
  vol_physicalInfo_t* info = nullptr;
  ASSERT_EQ(vol_GetPhysicalVolInfo(physical, &info), 0u);
  const unsigned pages = info->regions[0].size;
  vol_Free(info);
  // The middle of the volume moves to the second disk.
  const std::string disk1 = Path("disk1");
  // Pages 300 to 1299 of disk1 are to move to pages 10 to 1009 of disk2. The target tried first
  // has the same size but lies on pages already taken, so it is refused for their use and not for
  // their number.
  vol_region_t giveUp{disk1.c_str(), 300, 1000};
  vol_region_t onUsed{disk1.c_str(), 0, 1000};
  vol_region_t take{disk2.c_str(), 10, 1000};
  vol_layout_t from{1, &giveUp}, bad{1, &onUsed}, to{1, &take};
  EXPECT_EQ(vol_RelocatePhysicalVol(physical, &from, &bad), VOL_PAGES_IN_USE);
  ASSERT_EQ(vol_RelocatePhysicalVol(physical, &from, &to), 0u);
  ASSERT_EQ(vol_GetPhysicalVolInfo(physical, &info), 0u);
  // Cutting out the middle leaves three regions: the 300 pages before it, the 1000 on disk2 and
  // the rest from page 1300. Their sizes must still add up to the old total.
  ASSERT_EQ(info->regionCount, 3u);
  EXPECT_EQ(info->regions[1].disk, disk2);
  EXPECT_EQ(info->regions[0].size + info->regions[1].size + info->regions[2].size, pages);
  vol_Free(info);
  EXPECT_EQ(ReadAll(), before);
  // The old pages are overwritten: the log no longer reads from them.
  Poke(disk1, DiskByte(300 * VOL_PAGE_SIZE), std::string(1000 * VOL_PAGE_SIZE, '\0'));
  // After the restart the layout comes from the saved catalogue. Had the old layout been saved,
  // the read would meet the zeros just written.
  ASSERT_EQ(Restart(), 1);
  EXPECT_EQ(ReadAll(), before);
}

TEST_F(Volumes, BadRequestsAnswerAStatusAndChangeNothing) {
  ASSERT_EQ(Start(), 0);
  const std::string disk1 = Path("disk1");
  unsigned pages = 0;
  // A labelled disk is never initialised again: it may hold the log.
  EXPECT_EQ(vol_InitializeDisk(disk1.c_str(), 0, "again", &pages), VOL_DISK_IN_USE);
  txkit_test_forget_storage();
  log = nullptr;
  int mode = -1;
  ASSERT_EQ(restart_Initialize(RestartFiles().c_str(), &mode), 0u);
  ASSERT_EQ(vol_Init(nullptr, nullptr, 0, nullptr), 0u);  // a cold start over a disk that holds a log
  // The library has just started with no catalogue and knows no disks, so this refusal comes from
  // the label on the disk itself.
  EXPECT_EQ(vol_InitializeDisk(disk1.c_str(), 0, "again", &pages), VOL_DISK_IN_USE);
  EXPECT_EQ(vol_VerifyDisk(disk1.c_str()), 0u);
  // A path with no file and a file without a label get the same answer.
  EXPECT_EQ(vol_VerifyDisk(Path("fresh").c_str()), VOL_DISK_FREE);
  MakeFile(Path("blank"), 1 << 20);
  EXPECT_EQ(vol_VerifyDisk(Path("blank").c_str()), VOL_DISK_FREE);
  ASSERT_EQ(mkdir(Path("directory").c_str(), 0700), 0);
  ASSERT_EQ(symlink(disk1.c_str(), Path("link").c_str()), 0);
  EXPECT_EQ(vol_InitializeDisk(Path("directory").c_str(), 0, "d", &pages), VOL_NOT_REGULAR_FILE);
  // The link points to a labelled disk, yet the answer is not VOL_DISK_IN_USE: the link itself is
  // judged, not its target.
  EXPECT_EQ(vol_InitializeDisk(Path("link").c_str(), 0, "l", &pages), VOL_NOT_REGULAR_FILE);
  MakeFile(Path("tiny"), 4096);
  EXPECT_EQ(vol_InitializeDisk(Path("tiny").c_str(), 0, "t", &pages), VOL_TOO_SMALL);
  ASSERT_EQ(vol_InitializeDisk(Path("blank").c_str(), 0, "b", &pages), 0u);
  EXPECT_EQ(pages, 255u);
  const std::string blank = Path("blank");
  // The disk has 255 pages, 0 to 254. This region ends at 200 + 56 = 256, one page too far.
  vol_region_t beyond{blank.c_str(), 200, 56};
  vol_region_t empty{blank.c_str(), 0, 0};
  vol_region_t unknown{"/nonexistent/disk", 0, 1};
  vol_region_t good{blank.c_str(), 0, 100};
  // The region good covers pages 0 to 99, so the two share page 99 alone. The table below must
  // create good first.
  vol_region_t overlapping{blank.c_str(), 99, 10};
  vol_id_t id = 0;
  struct Case {
    vol_region_t* region;
    encina_status_t want;
  } cases[] = {{&beyond, VOL_BAD_REGION}, {&empty, VOL_BAD_REGION}, {&unknown, VOL_UNKNOWN_DISK}, {&good, 0},
               {&overlapping, VOL_PAGES_IN_USE}};
  for (const Case& c : cases) {
    vol_layout_t layout{1, c.region};
    // The name is built from offset and size, such as p200_56, so no two cases share one and a
    // name clash cannot hide the region's status.
    EXPECT_EQ(vol_CreatePhysicalVol(("p" + std::to_string(c.region->offset) + "_" + std::to_string(c.region->size)).c_str(),
                                    2, &layout, &id),
              c.want);
  }
  vol_layout_t layout{1, &good};
  // Both the name and the pages are taken here. The name is what gets reported.
  EXPECT_EQ(vol_CreatePhysicalVol("p0_100", 2, &layout, &id), VOL_NAME_EXISTS);
  EXPECT_EQ(vol_GetLogicalByName("noSuchVolume", &id), VOL_UNKNOWN_VOLUME);
  EXPECT_EQ(vol_GetPhysicalByName("noSuchVolume", &id), VOL_UNKNOWN_VOLUME);
  EXPECT_EQ(vol_DestroyPhysicalVol(12345), VOL_UNKNOWN_VOLUME);
  EXPECT_EQ(vol_DestroyDisk(blank.c_str()), VOL_DISK_IN_USE);
  EXPECT_EQ(vol_Init(nullptr, nullptr, 0, nullptr), VOL_ALREADY_INITIALIZED);
  const char junk[] = "not a catalogue";
  txkit_test_forget_storage();
  EXPECT_EQ(vol_Init(nullptr, junk, sizeof junk, nullptr), VOL_BAD_CATALOGUE);
}

TEST_F(Volumes, RestartFilesColdWarmAndCorrupt) {
  struct Case {
    const char* name;
    const char* main;    // contents written over the main file after a good write; null: left
    const char* backup;  // the same for the backup
    encina_status_t want;
    int mode;
  };
  // A null leaves the file as it was written, while an empty string truncates it. One valid copy
  // of the two is enough. The mode of the last case is not compared, as the loop goes on before
  // that check.
  const Case cases[] = {
      {"valid copies", nullptr, nullptr, 0, 1},
      {"corrupt main, valid backup", "garbage", nullptr, 0, 1},
      {"empty main, valid backup", "", nullptr, 0, 1},
      {"valid main, corrupt backup", nullptr, "garbage", 0, 1},
      {"both corrupt", "garbage", "more garbage", RESTART_FILES_CORRUPT, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Run by hand so that each case starts without restart files, which the cold mode 0 below
    // depends on. The last SetUp is matched by the fixture's own TearDown.
    TearDown();
    SetUp();
    int mode = -1;
    ASSERT_EQ(restart_Initialize(RestartFiles().c_str(), &mode), 0u);
    EXPECT_EQ(mode, 0);
    ASSERT_EQ(restart_WriteRestartData("catalogue bytes", 15), 0u);
    txkit_test_forget_storage();
    auto overwrite = [](const std::string& path, const char* text) {
      if (!text) return;
      FILE* f = std::fopen(path.c_str(), "w");
      std::fputs(text, f);
      std::fclose(f);
    };
    overwrite(Path("restart"), c.main);
    overwrite(Path("restart.bak"), c.backup);
    mode = -1;
    ASSERT_EQ(restart_Initialize(RestartFiles().c_str(), &mode), c.want);
    if (c.want) continue;
    EXPECT_EQ(mode, c.mode);
    char data[4];
    unsigned size = 0;
    // A short buffer is not an error: the status is 0 and size tells the 15 bytes needed. A caller
    // can ask first and then read with a buffer that fits.
    ASSERT_EQ(restart_ReadRestartData(data, sizeof data, &size), 0u);  // too small: only the size
    ASSERT_EQ(size, 15u);
    std::string all(size, '\0');
    ASSERT_EQ(restart_ReadRestartData(all.data(), size, &size), 0u);
    EXPECT_EQ(all, "catalogue bytes");
  }
  int mode = -1;
  EXPECT_EQ(restart_Initialize("no colon", &mode), RESTART_BAD_ARGUMENT);
}

}  // namespace
