// The manager's settings as GXToolkitMgr reads them: disabled unless
// enabled, the defaults, each required value, the wrong types, and the
// paths it takes or refuses.
#include <cstdlib>

#include "toolkit_mgr.h"
#include "txnmgr_test_support.h"

namespace {

using txnmgrtest::Config;
using txnmgrtest::TempDir;

// The same malformed setting is loaded twice, first with TXNMGR_ENABLED unset and then with it
// set, so the only thing that differs between the two results is the enabling.
TEST(TxnMgrConfig, DisabledUnlessEnabledAndNothingElseIsRead) {
  TempDir dir;
  Config config(dir);
  unsetenv("TXNMGR_ENABLED");
  // A quoted text where TxnTimeout needs a number. The disabled manager returns GX_OK, which shows
  // that it never looked at the value.
  config.Set({"TxnTimeout = \"not even a number\""}, {});
  GXToolkitMgr off(nullptr);
  EXPECT_EQ(off.GetConfigInfo(), GX_OK);
  EXPECT_EQ(off.GetIsEnabled(), 0u);
  setenv("TXNMGR_ENABLED", "", 1);  // any value enables
  GXToolkitMgr on(nullptr);
  EXPECT_EQ(on.GetConfigInfo(), GXE_GDS_WRONGTYPE);
  // The manager counts as enabled even though its load failed, so GetIsEnabled alone does not tell
  // that the settings are usable.
  EXPECT_EQ(on.GetIsEnabled(), 1u);
  // The environment belongs to the whole process, so a value left here would still be set for the
  // tests that run after this one.
  unsetenv("TXNMGR_ENABLED");
}

TEST(TxnMgrConfig, DefaultsAndDerivedNames) {
  TempDir dir;
  Config config(dir);
  config.Full(dir.Path(), {}, {});
  GXToolkitMgr mgr(nullptr);
  ASSERT_EQ(mgr.GetConfigInfo(), GX_OK);
  EXPECT_EQ(mgr.GetTxnTimeout(), 300u);
  EXPECT_TRUE(mgr.IsGlobalTxnEnabled());  // GlobalTxnEnabled absent
  const std::string eng = dir.Path() + "/root/ENG1";
  EXPECT_EQ(mgr.EngineDir(), eng);
  // Two restart files joined by a colon: the first in the engine's directory, the second under the
  // mirror root with .bak added.
  EXPECT_EQ(mgr.RestartString(), eng + "/restart:" + dir.Path() + "/mirror/ENG1/restart.bak");
  EXPECT_EQ(mgr.GetBackTraceDest(), eng + "/BackTrace");
  EXPECT_EQ(mgr.GetLogFileName(), "logVol/logFile");
  EXPECT_EQ(mgr.DiskName(), eng + "/logDisk");
  config.Set({"IsEnabled = 1", "DirectoryRoot = \"" + dir.Path() + "\"", "MirrorDirectoryRoot = \"/m\"",
              "GlobalTxnEnabled = 0", "TxnTimeout = 20"},
             {"LogVolumeDiskName = \"d\"", "IsRawPartition = 0", "AdminMode = 1"});
  GXToolkitMgr other(nullptr);
  ASSERT_EQ(other.GetConfigInfo(), GX_OK);
  EXPECT_FALSE(other.IsGlobalTxnEnabled());
  EXPECT_EQ(other.GetTxnTimeout(), 20u);
  EXPECT_EQ(other.GetAdminMode(), 1u);
  EXPECT_EQ(other.GetTraceSpec(), "tmxa=none");
  // DirectoryRoot is the temporary directory itself this time, without /root, so the default trace
  // file moves to ENG1 directly below it.
  EXPECT_EQ(other.GetTraceDest(), dir.Path() + "/ENG1/txnmgrTrace");
}

TEST(TxnMgrConfig, EachRequiredValueAndWrongType) {
  TempDir dir;
  Config config(dir);
  struct Case {
    const char* missing;  // the line left out (manager or engine key)
    HRESULT want;
  } cases[] = {
      {"DirectoryRoot", GXE_GDS_NOTFOUND},  {"MirrorDirectoryRoot", GXE_GDS_NOTFOUND},
      {"LogVolumeDiskName", GXE_GDS_NOTFOUND}, {"IsRawPartition", GXE_GDS_NOTFOUND},
      {"AdminMode", GXE_GDS_NOTFOUND},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.missing);
    std::vector<std::string> manager = {"IsEnabled = 1", "DirectoryRoot = \"" + dir.Path() + "/r\"",
                                        "MirrorDirectoryRoot = \"" + dir.Path() + "/m\""};
    std::vector<std::string> engine = {"LogVolumeDiskName = \"d\"", "IsRawPartition = 0", "AdminMode = 0"};
    // A case does not say which list holds its key, so both are searched. The match is anchored at
    // the start of the line: "DirectoryRoot " removes its own line but leaves "MirrorDirectoryRoot
    // = ..." in place.
    for (auto* lines : {&manager, &engine})
      std::erase_if(*lines, [&](const std::string& l) { return l.rfind(std::string(c.missing) + " ", 0) == 0; });
    config.Set(manager, engine);
    // A new manager for each case, so no value read in an earlier pass can stand in for the
    // missing one.
    GXToolkitMgr mgr(nullptr);
    EXPECT_EQ(mgr.GetConfigInfo(), c.want);
  }
  // A raw partition needs its offset and size; a text where a number belongs is refused.
  config.Set({"IsEnabled = 1", "DirectoryRoot = \"/r\"", "MirrorDirectoryRoot = \"/m\""},
             {"LogVolumeDiskName = \"d\"", "IsRawPartition = 1", "AdminMode = 0"});
  GXToolkitMgr raw(nullptr);
  EXPECT_EQ(raw.GetConfigInfo(), GXE_GDS_NOTFOUND);
  config.Set({"IsEnabled = 1", "DirectoryRoot = \"/r\"", "MirrorDirectoryRoot = \"/m\""},
             {"LogVolumeDiskName = \"d\"", "IsRawPartition = \"no\"", "AdminMode = 0"});
  GXToolkitMgr wrong(nullptr);
  EXPECT_EQ(wrong.GetConfigInfo(), GXE_GDS_WRONGTYPE);
}

TEST(TxnMgrConfig, PathsStayBelowTheRoots) {
  TempDir dir;
  Config config(dir);
  const std::string eng = dir.Path() + "/root/ENG1";
  struct Case {
    // "stderr" is kept as it is. Other names go below the engine's directory, even an absolute
    // one: "/var/tmp/t" becomes ENG1/var/tmp/t. A name that climbs out, such as "../x", falls back
    // to txnmgrTrace without failing the load.
    const char* traceDestination;
    std::string wantTrace;
    // Stricter than the trace: a relative name is placed in the engine's directory, and an
    // absolute one is accepted below that directory or the mirror root. Anything else fails the
    // load, including ENG2, which shares the root but is another engine's directory.
    std::string disk;
    HRESULT want;
    std::string wantDisk;
  } cases[] = {
      {"stderr", "stderr", "logDisk", GX_OK, eng + "/logDisk"},
      {"trace.out", eng + "/trace.out", dir.Path() + "/mirror/disk", GX_OK, dir.Path() + "/mirror/disk"},
      {"/var/tmp/t", eng + "/var/tmp/t", eng + "/sub/disk", GX_OK, eng + "/sub/disk"},
      {"../x", eng + "/txnmgrTrace", "logDisk", GX_OK, eng + "/logDisk"},
      {"trace", eng + "/trace", "../logDisk", GXE_NOTAVAILABLE, ""},
      {"trace", eng + "/trace", "/etc/logDisk", GXE_NOTAVAILABLE, ""},
      {"trace", eng + "/trace", dir.Path() + "/root/ENG2/disk", GXE_NOTAVAILABLE, ""},
  };
  for (const Case& c : cases) {
    // Both values are needed to name a row, since three rows share the destination "trace".
    SCOPED_TRACE(std::string(c.traceDestination) + " " + c.disk);
    config.Set({"IsEnabled = 1", "DirectoryRoot = \"" + dir.Path() + "/root\"",
                "MirrorDirectoryRoot = \"" + dir.Path() + "/mirror\""},
               {"LogVolumeDiskName = \"" + c.disk + "\"", "IsRawPartition = 0", "AdminMode = 0",
                "TraceDestination = \"" + std::string(c.traceDestination) + "\""});
    GXToolkitMgr mgr(nullptr);
    EXPECT_EQ(mgr.GetConfigInfo(), c.want);
    // Checked for refused disks too: the trace destination has to be set even when GetConfigInfo
    // fails.
    EXPECT_EQ(mgr.GetTraceDest(), c.wantTrace);
    // Rows that are refused leave wantDisk empty, and no disk name is compared for them.
    if (c.want == GX_OK) {
      EXPECT_EQ(mgr.DiskName(), c.wantDisk);
    }
  }
}

}  // namespace
