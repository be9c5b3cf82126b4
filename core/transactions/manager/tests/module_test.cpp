// The transaction manager module as an engine loads it (the built library,
// with the kit beside it), each start in a process of its own: cold then
// warm starts, admin mode after a disk failure, the kit missing, global
// transactions off, resource managers opened at FinishInit, and the
// XA threads' mark.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <thread>

#include "gx/context_functions.h"
#include "gx/eventmgr.h"
#include "gx/factory.h"
#include "gx/reqmgr.h"
#include "gx/thread.h"
#include "pg_databases.h"
#include "pg_server.h"
#include "txkit/log.h"
#include "txkit/test.h"
#include "pg_xa.h"
#include "txnmgr_module.h"
#include "txnmgr_test_support.h"
#include "module_engine.h"

namespace {

using txnmgrtest::Checks;
using txnmgrtest::Engine;
using txnmgrtest::Config;
using txnmgrtest::InChild;
using txnmgrtest::ReadFile;
using txnmgrtest::TempDir;

// Runs the manager library through Init, RegisterResource and FinishInit and checks its return
// codes, trace, files and registered names. A child reports through the string it returns, where
// an empty string means that its checks passed. Children started by one test share the fixture's
// directory, so what one start leaves on disk is what the next one finds; cold, warm and refused
// starts are built this way. The crash test also keeps its own connections in the test process, to
// see what the databases hold once an engine is gone. The last test needs no engine and makes the
// module's classes directly.
constexpr HRESULT kFail = GXE_NOTAVAILABLE;
odbctest::PgServer& g_pg = odbctest::PgServer::Get();  // started before the tests

// The child's standard error stream, into a file.
void StderrTo(const std::string& path) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // After dup2, descriptor 2 refers to the file by itself, so the first descriptor can be closed.
  // This is called inside a child, which leaves the test process's own error stream as it was.
  dup2(fd, 2);
  close(fd);
}

class TxnMgrModule : public ::testing::Test {
 protected:
  std::string Eng() const { return dir.Path() + "/root/ENG1"; }
  // The file is read afresh on each call, so a check sees what has been traced up to that moment.
  // Take it after the step whose messages are wanted.
  std::string Trace() const { return ReadFile(Eng() + "/trace.out"); }
  // Must stay declared before config, which is built from it: members are initialised in
  // declaration order.
  TempDir dir;
  Config config{dir};
};

TEST_F(TxnMgrModule, ColdStartMakesTheLogAndTheNextStartIsWarm) {
  // The name has 5 + 200 = 205 characters. The warm start further down reads the size of the
  // restart data back from the trace and checks that it passed 256.
  const std::string longName = "disk-" + std::string(200, 'n');  // the catalogue outgrows 256 bytes
  config.Full(dir.Path(), {}, {"LogVolumeDiskName = \"" + longName + "\""});
  EXPECT_EQ(InChild([&] {
              Checks c;
              Engine e;
              // Load gives an empty pointer when the library, its factory function or the object
              // cannot be had, so this is tested before the first call through it.
              if (!e.txn) return std::string("no module");
              c.Equal(e.txn->Init(e.context.get()), GX_OK, "Init");
              // Init may be repeated: the second call has to report success too, as FinishInit
              // does below.
              c.Equal(e.txn->Init(e.context.get()), GX_OK, "a second Init");
              struct stat st;
              // The shift binds tighter than the comparison, so the size is compared with 64 *
              // 1048576 = 67108864 bytes.
              c.True(stat((Eng() + "/" + longName).c_str(), &st) == 0 && st.st_size == 64 << 20, "the disk file");
              c.True(stat((Eng() + "/restart").c_str(), &st) == 0, "the restart file");
              c.True(stat((dir.Path() + "/mirror/ENG1/restart.bak").c_str(), &st) == 0, "the backup");
              c.True(e.Registered(GX_TXNMGR_MODULE_NAME), "the module's name");
              c.True(e.Registered(GX_XAREQMGR), "the XA request manager");
              c.True(e.Registered(GX_TXNASSOCMGR_NAME), "the association manager");
              GXPtr<IGXTxnMgr> service;
              c.Equal(e.txn->GetTxnMgr(service.put()), GX_OK, "GetTxnMgr");
              c.True(service.get() != nullptr, "the transaction service");
              // 9 is neither of the two answers, so a call that leaves the flag unwritten fails
              // the check.
              char flag = 9;
              e.txn->IsGlblTxnSupported(&flag);
              c.Equal(int(flag), 1, "global transactions");
              e.txn->IsXAThread(&flag);
              c.Equal(int(flag), 0, "the start-up thread is no XA thread");
              c.Equal(e.txn->FinishInit(), GX_OK, "FinishInit");
              c.Equal(e.txn->FinishInit(), GX_OK, "a second FinishInit");
              unsigned long rmid = 0;
              // Resource managers can be registered only between Init and FinishInit; after that
              // the call is refused.
              c.Equal(e.txn->RegisterResource("dbname=x", "", &pgxa_switch, 0, &rmid), kFail,
                      "registration after FinishInit");
              const std::string trace = Trace();
              c.True(trace.find("COLD start.") != std::string::npos, "COLD start traced");
              c.True(trace.find("Created log file logVol/logFile") != std::string::npos, "log file traced");
              c.True(trace.find("Completed Initialization of TxnMgr") != std::string::npos, "completion traced");
              return c.failures;
            }),
            "");
  // An empty backup is deleted; the main copy starts the engine warm.
  std::ofstream(dir.Path() + "/mirror/ENG1/restart.bak", std::ios::trunc);
  // The same directory now holds a restart file, a log and a backup cut to zero length. The start
  // has to take the main copy and remove the useless backup instead of failing on it.
  EXPECT_EQ(InChild([&] {
              Checks c;
              Engine e;
              c.Equal(e.txn->Init(e.context.get()), GX_OK, "warm Init");
              const std::string trace = Trace();
              const size_t at = trace.find("WARM start : dataSize ");
              c.True(at != std::string::npos, "WARM start traced");
              // The searched text is 22 characters long, so at + 22 is the first digit of the
              // size; atoi stops at the first character that is not a digit.
              if (at != std::string::npos) c.True(std::atoi(trace.c_str() + at + 22) > 256, "restart data over 256 bytes");
              c.True(trace.find("Deleted file " + dir.Path() + "/mirror/ENG1/restart.bak") != std::string::npos,
                     "the empty backup deleted");
              c.Equal(e.txn->FinishInit(), GX_OK, "FinishInit");
              return c.failures;
            }),
            "");
}

using WriteHook = void (*)(int (*)(const char*, unsigned));

// Three starts over one directory: the first makes a good log, the second meets a failing disk and
// records admin mode, and the third has a working disk but must still refuse because of that
// record.
TEST_F(TxnMgrModule, ADiskFailureSwitchesToAdminModeAndTheNextStartRefuses) {
  config.Full(dir.Path());
  EXPECT_EQ(InChild([&] {
              Checks c;
              Engine e;
              c.Equal(e.txn->Init(e.context.get()), GX_OK, "the cold start");
              return c.failures;
            }),
            "");
  // The warm start's first write on the disk is the log's checkpoint.
  EXPECT_EQ(InChild([&] {
              Checks c;
              Engine e;
              // The kit is opened here before Init needs it. The loader keeps one copy of a
              // library file per process, so the hook set in this copy is the one the manager's
              // writes go through.
              void* kit = dlopen((std::string(GX_TXN_LIB_DIR) + "/libEncServer_nodce.so").c_str(), RTLD_NOW);
              if (!kit) return std::string("the kit is not loaded");
              auto hook = reinterpret_cast<WriteHook>(dlsym(kit, "txkit_test_set_write_hook"));
              // Set before Init, because the write that has to fail happens inside it. The lambda
              // captures nothing, which lets it convert to the plain function pointer that the
              // hook takes; it answers every write with EIO.
              hook([](const char*, unsigned) { return EIO; });
              c.Equal(e.txn->Init(e.context.get()), kFail, "Init with the failing disk");
              unsigned long mode = 0;
              // Reads the setting back from the configuration, where the next process will find
              // it. The mode starts at 0, so a failed read cannot pass for admin mode.
              GXGDSCurrentHierGetLong(nullptr, "TXNMGR\\ENG1", "AdminMode", &mode, 0, 0, 0x201);
              c.Equal(mode, 1ul, "AdminMode written");
              c.Equal(e.txn->FinishInit(), kFail, "FinishInit in admin mode");
              c.True(Trace().find("VOL disk error: Disk: " + Eng() + "/logDisk Page") != std::string::npos,
                     "the disk error traced");
              return c.failures;
            }),
            "");
  // This process sets no write hook, so the failure can come only from the stored AdminMode.
  EXPECT_EQ(InChild([&] {
              Checks c;
              Engine e;
              c.Equal(e.txn->Init(e.context.get()), kFail, "warm Init in admin mode");
              c.True(Trace().find("Engine 1 is in Admin Mode.") != std::string::npos, "the refusal traced");
              // A refused start must not leave its name in the context, where other modules would
              // find a manager that cannot work.
              c.True(!e.Registered(GX_TXNMGR_MODULE_NAME), "no manager is left registered");
              c.Equal(e.txn->FinishInit(), kFail, "FinishInit");
              return c.failures;
            }),
            "");
}

// The manager library is copied alone into an empty directory, so the kit is not beside it. Engine
// takes the request module from the usual directory whatever path it is given, which leaves the
// kit as the one thing missing.
TEST_F(TxnMgrModule, WithoutTheKitInitFails) {
  config.Full(dir.Path());
  const std::string lib = dir.Path() + "/lib";
  mkdir(lib.c_str(), 0700);
  std::ifstream from(std::string(GX_TXN_LIB_DIR) + "/libtxnmanager.so", std::ios::binary);
  // The output stream is a temporary, closed at the end of this statement, so the copy is complete
  // on disk before the child loads it.
  std::ofstream(lib + "/libtxnmanager.so", std::ios::binary) << from.rdbuf();
  EXPECT_EQ(InChild([&] {
              Checks c;
              // Comes before the engine is made, so that messages from loading and from Init both
              // land in the file.
              StderrTo(dir.Path() + "/stderr");
              Engine e(lib);
              if (!e.txn) return std::string("no module");
              c.Equal(e.txn->Init(e.context.get()), kFail, "Init");
              c.True(ReadFile(dir.Path() + "/stderr").find("Could not load library " + lib + "/libEncServer_nodce.so") !=
                         std::string::npos,
                     "the missing library named");
              c.True(!e.Registered(GX_TXNMGR_MODULE_NAME), "no manager registered");
              c.Equal(e.txn->FinishInit(), kFail, "FinishInit after the failed Init");
              return c.failures;
            }),
            "");
}

// Switching global transactions off is not an error: Init and FinishInit still succeed. What
// changes is that no log disk or restart file is made and that registrations are refused.
TEST_F(TxnMgrModule, GlobalTransactionsOff) {
  config.Full(dir.Path(), {"GlobalTxnEnabled = 0"});
  EXPECT_EQ(InChild([&] {
              Checks c;
              Engine e;
              c.Equal(e.txn->Init(e.context.get()), GX_OK, "Init");
              struct stat st;
              c.True(stat((Eng() + "/logDisk").c_str(), &st) != 0, "no disk");
              c.True(stat((Eng() + "/restart").c_str(), &st) != 0, "no restart file");
              unsigned long rmid = 0;
              c.Equal(e.txn->RegisterResource("dbname=x", "", &pgxa_switch, 0, &rmid), kFail, "RegisterResource");
              c.True(Trace().find("Global Txns are disabled : Ignoring registration request") != std::string::npos,
                     "the refusal traced");
              char flag = 9;
              e.txn->IsGlblTxnSupported(&flag);
              c.Equal(int(flag), 0, "global transactions");
              c.Equal(e.txn->FinishInit(), GX_OK, "FinishInit");
              return c.failures;
            }),
            "");
}

// Registering only records a resource manager, so even an unreachable one gets GX_OK and an id.
// Connections are tried at FinishInit, where a failure is traced as a warning and the engine still
// starts.
TEST_F(TxnMgrModule, ResourceManagersOpenAtFinishInitAndADownOneIsOnlyWarnedAbout) {
  odbctest::PgServer& pg = g_pg;
  ASSERT_TRUE(pg.Running());
  config.Full(dir.Path());
  const std::string base = "host=127.0.0.1 user=gxtest password=secret-word port=";
  EXPECT_EQ(InChild([&] {
              Checks c;
              Engine e;
              c.Equal(e.txn->Init(e.context.get()), GX_OK, "Init");
              unsigned long one = 0, two = 0, down = 0;
              c.Equal(e.txn->RegisterResource((base + std::to_string(pg.Port()) + " dbname=postgres").c_str(), "",
                                              &pgxa_switch, 0, &one),
                      GX_OK, "first");
              c.Equal(e.txn->RegisterResource((base + std::to_string(pg.Port()) + " dbname=template1").c_str(), "",
                                              &pgxa_switch, 0, &two),
                      GX_OK, "second");
              // The base string ends in "port=", so this one reads "port=1", where no server is
              // expected. The time-out of 2 s bounds how long FinishInit can be held up.
              c.Equal(e.txn->RegisterResource((base + "1 dbname=nowhere connect_timeout=2").c_str(), "", &pgxa_switch, 0,
                                              &down),
                      GX_OK, "down");
              // Ids are given in order of registration from 1, so the three calls yield 1, 2 and
              // 3.
              c.Equal(one, 1ul, "first id");
              c.Equal(down, 3ul, "third id");
              // 300 characters exceed the 256 bytes that XA allows for an open string. The refusal
              // must not stop the FinishInit that follows.
              std::string longInfo(300, 'x');
              c.Equal(e.txn->RegisterResource(longInfo.c_str(), "", &pgxa_switch, 0, &one), kFail, "open string too long");
              c.Equal(e.txn->FinishInit(), GX_OK, "FinishInit");
              const std::string trace = Trace();
              c.True(trace.find("Failed to open some of the resource managers") != std::string::npos, "warned");
              c.True(trace.find("Registered RM for postgres : 1") != std::string::npos, "registration traced");
              // The open strings carry a password, so the trace may name the database, as the
              // check above shows, but not repeat the string.
              c.True(trace.find("secret-word") == std::string::npos, "no password in the trace");
              c.True(trace.find("tmxa_RegisterRMI failed") != std::string::npos, "the refusal warned");
              return c.failures;
            }),
            "");
}

// A global transfer between two databases, the engine killed at a step of
// two-phase commit, then a restart: before the decision neither row moved,
// after it both did, once each; nothing stays prepared, and a third start
// changes nothing.
TEST_F(TxnMgrModule, ACrashAtAnyStepOfTwoPhaseCommitLosesAndDuplicatesNothing) {
  ASSERT_TRUE(g_pg.Running());
  for (const char* name : {"crash_a", "crash_b"}) {
    pgtest::CreateDatabase(name);
    pgtest::Db(name).Run("CREATE TABLE accounts (id int PRIMARY KEY, balance int NOT NULL)");
  }
  // Connections of the test process, outside the global transaction. They see committed rows only,
  // and they outlive the killed engine.
  pgtest::Db a("crash_a"), b("crash_b");
  config.Full(dir.Path());
  // Every start registers crash_a and then crash_b before FinishInit, so a restarted engine knows
  // both databases under the ids that the killed one used.
  auto start = [&](Engine& e, Checks& c) {
    c.Equal(e.txn->Init(e.context.get()), GX_OK, "Init");
    unsigned long ra = 0, rb = 0;
    c.Equal(e.txn->RegisterResource(pgtest::ConnInfo("crash_a").c_str(), "", &pgxa_switch, 0, &ra), GX_OK, "a");
    c.Equal(e.txn->RegisterResource(pgtest::ConnInfo("crash_b").c_str(), "", &pgxa_switch, 0, &rb), GX_OK, "b");
    c.Equal(e.txn->FinishInit(), GX_OK, "FinishInit");
    return std::pair<int, int>(static_cast<int>(ra), static_cast<int>(rb));
  };
  // The logged decision is the dividing line. A crash before it must end in rollback on both
  // sides, even if both had prepared; a crash after it must end in commit on both, even if one had
  // committed already.
  struct Case {
    const char* point;
    bool moved;
  } cases[] = {
      {"after_first_prepare", false}, {"after_every_prepare", false}, {"after_decision", true},
      {"after_first_commit", true},   {"before_finish", true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.point);
    a.Run("DELETE FROM accounts; INSERT INTO accounts VALUES (1, 1000)");
    b.Run("DELETE FROM accounts; INSERT INTO accounts VALUES (1, 1000)");
    const std::string crashed = InChild([&] {
      Checks c;
      Engine e;
      auto [ra, rb] = start(e, c);
      GXPtr<IGXTxnMgr> service;
      e.txn->GetTxnMgr(service.put());
      c.Equal(service->Begin(), GX_OK, "Begin");
      c.True(pgtest::RunOn(pgxa_connection(ra), "UPDATE accounts SET balance = balance - 10"), "debit");
      c.True(pgtest::RunOn(pgxa_connection(rb), "UPDATE accounts SET balance = balance + 10"), "credit");
      // Armed only after start-up and both updates, so the process dies in the commit below and
      // not in earlier work.
      txkit_test_crash_at(k.point);
      service->Commit();
      // Reached only if the crash point did not fire; the added text makes the check on the status
      // fail with a readable reason.
      return c.failures + "not killed";
    });
    // A process ended by SIGKILL, signal 9, has a wait status of 9.
    EXPECT_NE(crashed.find("status 9)"), std::string::npos) << crashed;
    EXPECT_EQ(InChild([&] {
                Checks c;
                Engine e;
                start(e, c);
                // The log is replayed exactly when a decision was written. Without one there is
                // nothing to repeat, and the prepared branches are rolled back.
                c.True((Trace().find("Replayed log") != std::string::npos) == k.moved, "replayed once decided");
                // Waits up to 200 * 50 ms = 10 s, inside the child, because it is this engine that
                // settles the prepared branches; returning earlier would end it with the work half
                // done.
                for (int i = 0; i < 200 && !(a.Prepared().empty() && b.Prepared().empty()); ++i) usleep(50000);
                return c.failures;
              }),
              "");
    EXPECT_TRUE(a.Prepared().empty() && b.Prepared().empty());
    // One transfer of 10 gives 1000 - 10 = 990 and 1000 + 10 = 1010. A commit applied twice would
    // show as 980 and 1020.
    const long expectA = k.moved ? 990 : 1000, expectB = k.moved ? 1010 : 1000;
    EXPECT_EQ(a.Number("SELECT balance FROM accounts WHERE id = 1"), expectA);
    EXPECT_EQ(b.Number("SELECT balance FROM accounts WHERE id = 1"), expectB);
    EXPECT_EQ(InChild([&] {
                Checks c;
                Engine e;
                start(e, c);
                return c.failures;
              }),
              "");
    // A decision replayed again (its deletion need not be forced) moves nothing twice.
    EXPECT_EQ(a.Number("SELECT balance FROM accounts WHERE id = 1"), expectA);
    EXPECT_EQ(b.Number("SELECT balance FROM accounts WHERE id = 1"), expectB);
    // Prepared transactions keep their row locks after their session ends. Clearing leftovers
    // stops a failed case from blocking the DELETE that opens the next one.
    a.RollbackPrepared();
    b.RollbackPrepared();
  }
}

// The mark belongs to a thread: ThreadInit sets it and ThreadRelease clears it on the calling
// thread alone.
TEST(TxnMgrXAThread, OnlyTheRequestManagersThreadsAreMarked) {
  auto module = GXPtr<GXTxnMgrModule>::Adopt(new GXTxnMgrModule());
  auto callback = GXPtr<GXXAReqMgrCB>::Adopt(new GXXAReqMgrCB());
  char flag = 9;
  EXPECT_EQ(module->IsXAThread(nullptr), 0x80240002u);
  module->IsXAThread(&flag);
  EXPECT_EQ(flag, 0);
  char onHandler = 9, afterRelease = 9;
  std::thread handler([&] {
    callback->ThreadInit();  // what the request manager calls on each handler thread
    module->IsXAThread(&onHandler);
    callback->ThreadRelease();
    module->IsXAThread(&afterRelease);
  });
  // The join comes before the two flags are read, so the handler's writes to them are complete and
  // visible here.
  handler.join();
  EXPECT_EQ(onHandler, 1);
  EXPECT_EQ(afterRelease, 0);
  module->IsXAThread(&flag);
  EXPECT_EQ(flag, 0);
}

}  // namespace
