// The transaction manager's administration commands on a running module
// (the built library with the real kit, temporary roots), each group in a
// child process of its own: the configuration values of 100 and 110, the
// settings, transactions listed, queried and aborted, resource manager
// definitions, the kit's trace, the log volumes with failures injected,
// replies that do not fit, and arguments cut short.
#include "gx/admin.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <set>

#include "gx/admin_codec.h"
#include "gx/gds.h"
#include "module_engine.h"
#include "pg_databases.h"
#include "pg_server.h"
#include "pg_xa.h"
#include "scripted_switch.h"
#include "txkit/test.h"
#include "txn_admin.h"
#include "txnmgr_test_support.h"

namespace {

using txnmgrtest::Checks;
using txnmgrtest::Config;
using txnmgrtest::Engine;
using txnmgrtest::InChild;
using txnmgrtest::TempDir;
using Bytes = std::vector<uint8_t>;

// Drives the administration object's Execute with hand-built argument bytes and takes the replies
// apart item by item. Args builds the input, Module::Run passes it with an output buffer, and
// Reader keeps a position, so items must be read in the order the command wrote them, even those a
// test does not check. OnModule starts a module in a child process and brings back the collected
// failures as one text, which must be empty. What has to outlast the module, such as database
// rows, is checked in the parent after the child has ended.
constexpr HRESULT kFail = GXE_NOTAVAILABLE;
odbctest::PgServer& g_pg = odbctest::PgServer::Get();  // started before the tests

// Argument bytes.
struct Args {
  Bytes b;
  // High byte first, whatever the machine's own order: U16(30) appends 00 1E, and U32(999999)
  // appends 00 0F 42 3F.
  Args& U16(uint16_t v) {
    b.insert(b.end(), {uint8_t(v >> 8), uint8_t(v)});
    return *this;
  }
  Args& U32(uint32_t v) { return U16(uint16_t(v >> 16)).U16(uint16_t(v)); }
  // The terminating NUL is part of the argument, so an empty text still takes one byte.
  Args& T(const std::string& t) {
    b.insert(b.end(), t.begin(), t.end());
    b.push_back(0);
    return *this;
  }
  Args& Byte(uint8_t v) {
    b.push_back(v);
    return *this;
  }
};

// A reply's items as read back.
struct Reader {
  Bytes b;
  size_t at = 0;
  // Tested before a number is read, so a reply that is too short gives a wrong value and a failed
  // check instead of a read past the end.
  bool Ok(size_t n) const { return at + n <= b.size(); }
  // The position moves first, so the two bytes lie behind it. With fewer than two bytes left it
  // stays put and the result is 0xDEAD, which no check here expects.
  uint32_t U16() { return Ok(2) ? (at += 2, uint32_t(b[at - 2]) << 8 | b[at - 1]) : 0xDEAD; }
  uint32_t U32() { return (U16() << 16) | U16(); }
  std::string T() {
    std::string t;
    while (at < b.size() && b[at]) t.push_back(char(b[at++]));
    // Steps over the NUL. At the end of the buffer this leaves the position one past the size,
    // which Ok and the loop above both take as nothing left.
    ++at;
    return t;
  }
};

// A command can fail in two ways, and the tests tell them apart: through the HRESULT, or through
// an error text in `err`. Both texts stay empty when the command gave none.
struct Result {
  HRESULT hr = 0;
  Reader out;   // the caller's outbuf
  Reader list;  // a new buffer put under "outbuf" (list commands)
  std::string err, note;
};

GXPtr<IGXBuffer> NewBuffer(const Bytes& bytes) {
  auto buffer = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
  buffer->Alloc(bytes.size());
  // An empty vector's data may be null, which memcpy must not be given even for a length of 0.
  if (!bytes.empty()) std::memcpy(buffer->GetAddress(), bytes.data(), bytes.size());
  return buffer;
}

// The started module and its administration object.
struct Module {
  Engine e;
  GXPtr<IGXAdmin> admin;
  bool started = false;
  // Resource managers: open strings of PostgreSQL databases, or
  // "scripted" for the kit tests' scripted one.
  explicit Module(const std::vector<std::string>& resources = {}) {
    // A step that fails returns early and leaves `started` false, which OnModule reports as a
    // failure of its own. Resources have to be registered between Init and FinishInit.
    if (!e.txn || e.txn->Init(e.context.get()) != GX_OK) return;
    for (const std::string& info : resources) {
      unsigned long rmid = 0;
      void* xaSwitch = info == "scripted" ? static_cast<void*>(scripted::StaticSwitch()) : &pgxa_switch;
      if (e.txn->RegisterResource(info.c_str(), "", xaSwitch, 0, &rmid) != GX_OK) return;
      // Kept in the order of the resource list, so rmids[0] belongs to the first open string a
      // test passes.
      rmids.push_back(static_cast<int>(rmid));
    }
    started = e.txn->FinishInit() == GX_OK && e.txn->QueryInterface(IID_IGXAdmin, admin.put_void()) == GX_OK;
  }
  Result Run(unsigned long command, const Args& args, size_t outSize = 4096, bool specific = true) {
    auto in = GXPtr<IGXValList>::Adopt(GXCreateValList()), out = GXPtr<IGXValList>::Adopt(GXCreateValList());
    // The key under which the command number is put tells a specific command from a general one;
    // the tests send 100 and 110 as general ones.
    GXSetValListInt(in.get(), specific ? GXADMIN_SPECCMD : GXADMIN_GENCMD, static_cast<int32_t>(command));
    GXAdminSetBuffer(in.get(), GXADMIN_INBUF, NewBuffer(args.b).get());
    // Holds `outSize` zero bytes. The test keeps its own pointer, because the reply in this buffer
    // is read from here and not from the output list.
    GXPtr<IGXBuffer> outbuf = NewBuffer(Bytes(outSize));
    GXAdminSetBuffer(in.get(), GXADMIN_OUTBUF, outbuf.get());
    Result r;
    r.hr = admin->Execute(0, in.get(), out.get(), nullptr, 0, 0, 0, e.context.get(), nullptr);
    r.out.b.assign(outbuf->GetAddress(), outbuf->GetAddress() + outbuf->GetSize());
    GXPtr<IGXBuffer> list;
    // A list command answers with a buffer of its own size, so its reply is not bounded by
    // outSize. For other commands `list` stays empty.
    if (GXAdminGetBuffer(out.get(), GXADMIN_OUTBUF, list.put()) == GX_OK && list)
      r.list.b.assign(list->GetAddress(), list->GetAddress() + list->GetSize());
    const char* text = nullptr;
    // Copied into a string at once, as the text is reached through the output list, which is
    // released when Run returns.
    if (GXGetValListString(out.get(), GXADMIN_OUTERR, &text) == GX_OK && text) r.err = text;
    if (GXGetValListString(out.get(), "outnote", &text) == GX_OK && text) r.note = text;
    return r;
  }
  std::vector<int> rmids;
};

class TxnAdmin : public ::testing::Test {
 protected:
  // The configuration has to be in place before OnModule, since the module is started inside that
  // call.
  void SetUp() override { config.Full(dir.Path()); }
  std::string Eng() const { return dir.Path() + "/root/ENG1"; }
  // `body` on the started module, in a child process of its own.
  void OnModule(const std::function<void(Checks&, Module&)>& body, const std::vector<std::string>& resources = {}) {
    // A failed expectation inside the child would not reach this process's test result, so the
    // body notes failures in Checks and the text is compared here.
    EXPECT_EQ(InChild([&] {
                Checks c;
                Module m(resources);
                if (!m.started) return std::string("the module did not start");
                body(c, m);
                return c.failures;
              }),
              "");
  }
  // Declared before `config`, which is initialised from it: members are initialised in the order
  // of their declaration.
  TempDir dir;
  Config config{dir};
};

TEST_F(TxnAdmin, ConfigurationValuesGoThroughOneHundredAndOneHundredTen) {
  OnModule([&](Checks& c, Module& m) {
    // A count of 0 is a valid request that sets nothing.
    c.Equal(m.Run(100, Args().U16(0).Byte(0), 0, false).hr, GX_OK, "100 with count 0");
    // The type byte is taken whatever it holds.
    c.Equal(m.Run(100, Args().U16(1).Byte(7).U16(30).Byte(0).T("otherDisk"), 0, false).hr, GX_OK, "100");
    Result r = m.Run(110, Args().U16(2).Byte(0).U16(10).U16(30), 4096, false);
    c.Equal(r.hr, GX_OK, "110");
    const std::string root = dir.Path() + "/root";
    // "otherDisk" has 9 characters, and the 4 are two type bytes and two NULs. A root of 20
    // characters would give 33.
    c.Equal(r.out.U16(), uint32_t(root.size() + 9 + 4), "the count: both texts, a type byte and a NUL each");
    // Skips the type byte in front of the text.
    r.out.at++;
    c.Equal(r.out.T(), root, "DirectoryRoot");
    r.out.at++;
    c.Equal(r.out.T(), std::string("otherDisk"), "LogVolumeDiskName from TXNMGR\\ENG1");
    c.Equal(m.Run(110, Args().U16(1).Byte(0).U16(99), 4096, false).hr, kFail, "an unknown id");
    c.Equal(m.Run(100, Args().U16(1).Byte(10).U16(99).T("x"), 0, false).hr, kFail, "an unknown id set");
  });
}

TEST_F(TxnAdmin, SettingsReadAndWriteTheirKeys) {
  OnModule([&](Checks& c, Module& m) {
    Result r = m.Run(668, Args());
    // The leading count is the number of bytes that follow it: 4 for a 32-bit value, 2 for the
    // 16-bit one of command 665.
    c.Equal(r.out.U16(), 4u, "668 count");
    c.Equal(r.out.U32(), 64u, "ThreadMax default");
    r = m.Run(669, Args());
    // Reads past the count to reach the value.
    r.out.U16();
    c.Equal(r.out.U32(), 8u, "ThreadMin default");
    m.Run(786, Args().U32(32));
    r = m.Run(668, Args());
    r.out.U16();
    c.Equal(r.out.U32(), 32u, "ThreadMax set");
    m.Run(782, Args().U16(1).U16(1));
    r = m.Run(665, Args().U16(1));
    c.Equal(r.out.U16(), 2u, "665 count");
    c.Equal(r.out.U16(), 1u, "AdminMode set through the toolkit manager");
    r = m.Run(666, Args());
    r.out.U16();
    c.Equal(r.out.T(), dir.Path() + "/root", "666");
    // The refusal comes as an error text; reading the setting back with 667 then shows that the
    // refused name was not stored.
    r = m.Run(784, Args().U16(1).T("../elsewhere"));
    c.True(!r.err.empty(), "a log disk outside the roots refused");
    r = m.Run(667, Args().U16(1));
    r.out.U16();
    c.Equal(r.out.T(), std::string("logDisk"), "the log disk unchanged");
    for (unsigned long noop : {530ul, 540ul, 570ul, 590ul, 600ul, 610ul, 630ul, 740ul, 780ul, 790ul})
      c.Equal(m.Run(noop, Args()).hr, GX_OK, "accepted " + std::to_string(noop));
    c.Equal(m.Run(999, Args()).hr, kFail, "an unknown command goes to the base");
  });
}

TEST_F(TxnAdmin, TransactionsAreListedQueriedAndAborted) {
  // Stops the test here when there is no server, before a database or a child process is made.
  ASSERT_TRUE(g_pg.Running());
  pgtest::CreateDatabase("adm_a");
  pgtest::Db("adm_a").Run("CREATE TABLE t (id int)");
  OnModule(
      [&](Checks& c, Module& m) {
        GXPtr<IGXTxnMgr> service;
        m.e.txn->GetTxnMgr(service.put());
        unsigned long first = 0, second = 0;
        service->Begin();
        service->GetTid(&first);
        // Runs on the resource manager's own connection, so the row belongs to the transaction's
        // branch and disappears with the abort.
        c.True(pgtest::RunOn(pgxa_connection(m.rmids[0]), "INSERT INTO t VALUES (1)"), "insert");
        // Detaches the transaction from the thread without ending it, so that a second one can
        // begin while the first stays active.
        service->Disassociate();
        service->Begin();
        service->GetTid(&second);
        service->Disassociate();
        Result r = m.Run(700, Args().T("").T("").T(""));
        // Two bytes of count, four for the number of entries, and for both transactions a 4-byte
        // id and "active" with its NUL: 2 + 4 + 2 * 11 = 28.
        c.Equal(r.list.U16(), uint32_t(2 + 4 + 2 * (4 + 7)), "the list's count, its own two bytes included");
        c.Equal(r.list.U32(), 2u, "both listed");
        // A set, because the test does not depend on the order in which the transactions are
        // listed.
        std::set<uint32_t> tids;
        for (int i = 0; i < 2; ++i) {
          tids.insert(r.list.U32());
          c.Equal(r.list.T(), std::string("active"), "state");
        }
        c.True(tids == std::set<uint32_t>{uint32_t(first), uint32_t(second)}, "the two transactions");
        // Well-formed hexadecimal that matches nothing gives an empty list without an error,
        // unlike the odd number of digits below, which gives an error and no list.
        r = m.Run(700, Args().T("0a1b").T("").T(""));
        // The comma operator reads the count and drops it, so the number of entries is what gets
        // compared.
        c.Equal((r.list.U16(), r.list.U32()), 0u, "no transaction has that identifier");
        r = m.Run(700, Args().T("0a1").T("").T(""));
        c.True(!r.err.empty() && r.list.b.empty(), "an odd digit refused");
        // Everything about a transaction: originator, state, identifier, branches.
        r = m.Run(760, Args().U32(first).U16(0).U16(0).U16(0).U16(0));
        c.Equal(r.hr, GX_OK, "760");
        r.out.U16();
        const std::string originator = r.out.T();
        c.True(!originator.empty() && originator.find_first_not_of("0123456789abcdef") == std::string::npos,
               "the originator in hexadecimal: " + originator);
        c.Equal(r.out.T(), std::string("active"), "the state");
        // The identifier is read just to move on to the number of branches behind it.
        r.out.T();
        c.Equal(r.out.U32(), 1u, "one branch");
        r = m.Run(760, Args().U32(first).U16(1).U16(0).U16(0).U16(0));
        c.Equal((r.out.U16(), r.out.T()), std::string("active"), "the state alone");
        c.Equal(m.Run(510, Args().U32(first)).err, std::string(), "AbortTran");
        r = m.Run(760, Args().U32(first).U16(1).U16(0).U16(0).U16(0));
        const std::string after = (r.out.U16(), r.out.T());
        // More than one outcome is acceptable after the abort, so the check is that the state has
        // changed. The error text is added to the message in case the query itself failed.
        c.True(after != "active", "no longer active: " + after + r.err);
        r = m.Run(660, Args().U32(999999).U16(0).U16(1));
        c.True(!r.err.empty(), "forcing an unknown transaction reports the kit's status");
        // The second transaction is still open and belongs to no thread; it is taken back and
        // rolled back so that the module does not end with it pending.
        service->Associate(second);
        service->Rollback();
      },
      {pgtest::ConnInfo("adm_a")});
  // Checked after the child has ended: the aborted insert left no row, and no branch stayed
  // prepared in the database.
  EXPECT_EQ(pgtest::Db("adm_a").Number("SELECT count(*) FROM t"), 0);
  EXPECT_TRUE(pgtest::Db("adm_a").Prepared().empty());
}

// A transaction whose phase 2 waits for a resource manager that cannot
// commit: listed and queried as it waits, then forced to finish; the
// database's branch committed, nothing left prepared.
TEST_F(TxnAdmin, ATransactionWaitingInPhaseTwoIsForcedToFinish) {
  ASSERT_TRUE(g_pg.Running());
  pgtest::CreateDatabase("adm_b");
  pgtest::Db("adm_b").Run("CREATE TABLE t (id int)");
  // Replaces the configuration SetUp wrote, before the module starts, with a short wait so that
  // Commit returns while phase 2 is still open.
  config.Full(dir.Path(), {"CommitWaitSeconds = 1"});
  OnModule(
      [&](Checks& c, Module& m) {
        GXPtr<IGXTxnMgr> service;
        m.e.txn->GetTxnMgr(service.put());
        // The second resource is the scripted one. XAER_RMFAIL says that the resource manager is
        // unavailable, so its branch cannot be completed although the outcome has been decided.
        scripted::Answer(m.rmids[1], "commit", XAER_RMFAIL, 1000);
        unsigned long tid = 0;
        service->Begin();
        service->GetTid(&tid);
        c.True(pgtest::RunOn(pgxa_connection(m.rmids[0]), "INSERT INTO t VALUES (1)"), "insert");
        c.Equal(service->Commit(), GX_OK, "the decided outcome once CommitWaitSeconds passed");
        Result r = m.Run(700, Args().T("").T("").T(""));
        r.list.U16();
        c.Equal(r.list.U32(), 1u, "still listed while phase 2 waits");
        c.Equal(r.list.U32(), uint32_t(tid), "its id");
        const std::string waiting = r.list.T();
        // Both states are accepted, because the decision has been made in either of them.
        c.True(waiting == "committing" || waiting == "committed", "waiting in phase 2: " + waiting);
        // An error text is required here: the commit decision is final, and an abort now would
        // contradict the branch that has already committed.
        c.Equal(m.Run(510, Args().U32(tid)).err.empty(), false, "a decided transaction cannot be aborted");
        c.Equal(m.Run(660, Args().U32(tid).U16(0).U16(1)).err, std::string(), "ForceTransaction");
        r = m.Run(700, Args().T("").T("").T(""));
        c.Equal((r.list.U16(), r.list.U32()), 0u, "finished");
      },
      {pgtest::ConnInfo("adm_b"), "scripted"});
  // Forcing the transaction to finish keeps the decision to commit, so the row is there.
  EXPECT_EQ(pgtest::Db("adm_b").Number("SELECT count(*) FROM t"), 1);
  EXPECT_TRUE(pgtest::Db("adm_b").Prepared().empty());
}

TEST_F(TxnAdmin, ResourceManagerDefinitions) {
  OnModule([&](Checks& c, Module& m) {
    // No definition has been made yet, so there is no key to delete. This fails through the
    // HRESULT, where the refusals below are seen in the error text.
    c.Equal(m.Run(585, Args().T("none")).hr, kFail, "DeleteRM without the key");
    Result r = m.Run(555, Args().T("pg1").T("DSN=x;UID=u;PWD=secret;X=1").T("PostgreSQL").T("1").U16(1));
    c.Equal(r.err, std::string(), "CreateRM");
    c.Equal(m.Run(555, Args().T("pg1").T("").T("").T("").U16(0)).err, std::string("Resource manager definition exists"),
            "CreateRM again");
    // A backslash separates the levels of a configuration key, as in TXNMGR\ENG1, so it cannot be
    // part of a name.
    c.True(!m.Run(555, Args().T("a\\b").T("").T("").T("").U16(0)).err.empty(), "a name with '\\' refused");
    c.True(!m.Run(555, Args().T(std::string(256, 'n')).T("").T("").T("").U16(0)).err.empty(),
           "a name over 255 bytes refused");
    // An empty text and 0xFFFF mean "leave as it is". The listing below shows that the thread mode
    // alone has changed.
    c.Equal(m.Run(785, Args().T("pg1").T("").T("2").U16(0xFFFF)).err, std::string(), "SetRM");
    r = m.Run(695, Args());
    r.list.U16();
    c.Equal(r.list.U32(), 1u, "one listed");
    c.Equal(r.list.T(), std::string("pg1"), "its name");
    // The six letters of the password become four asterisks, so the mask does not tell its length,
    // and the rest of the open string stays readable.
    c.Equal(r.list.T(), std::string("DSN=x;UID=u;PWD=****;X=1"), "the password masked");
    c.Equal(r.list.T(), std::string("PostgreSQL"), "the type");
    c.Equal(r.list.T(), std::string("2"), "only the thread mode changed");
    c.Equal(r.list.U16(), 1u, "still enabled");
    c.True(!m.Run(785, Args().T("nosuch").T("").T("").U16(0)).err.empty(), "SetRM of an unknown name");
    c.Equal(m.Run(585, Args().T("pg1")).err, std::string(), "DeleteRM");
    r = m.Run(695, Args());
    c.Equal((r.list.U16(), r.list.U32()), 0u, "none left");
  });
  EXPECT_EQ(GXGDSRefresh(), GX_OK);
}

TEST_F(TxnAdmin, TraceDestinationsStayBelowTheEngineDirectory) {
  // The trace files go into this directory. The result is not looked at, since a directory that is
  // there already serves as well.
  mkdir((Eng()).c_str(), 0700);
  OnModule([&](Checks& c, Module& m) {
    c.Equal(m.Run(765, Args().T("admin.trace")).err, std::string(), "a plain file name");
    // A directory of that name passes the check of the name but cannot be opened for writing, so
    // the failure comes from the open itself.
    mkdir((Eng() + "/adir").c_str(), 0700);
    c.True(!m.Run(765, Args().T("adir")).err.empty(), "a file that cannot be opened");
    // Three forms of leaving the directory's own level: a step upwards, an absolute path and a
    // path through a subdirectory.
    for (const char* bad : {"../x", "/tmp/x", "a/b"}) c.True(!m.Run(765, Args().T(bad)).err.empty(), bad);
    c.True(!m.Run(765, Args().T(std::string(256, 'f'))).err.empty(), "a name over 255 bytes");
    Result r = m.Run(697, Args());
    r.list.U16();
    // The refused names must not have replaced the destination that was set first.
    c.Equal(r.list.T(), std::string("admin.trace"), "the old destination kept");
    const uint32_t n = r.list.U32();
    c.True(n >= 1 && n <= 20, "components listed");
    bool named = false;
    // rfind from position 0 tests for the prefix. After the first match the || reads no further
    // names, which does no harm as nothing behind them is needed.
    for (uint32_t i = 0; i < n; ++i) named = named || r.list.T().rfind("txnmgr:", 0) == 0;
    c.True(named, "the manager's components by name");
    c.Equal(m.Run(525, Args().T("txnmgr=event")).err, std::string(), "AddTrace");
    c.True(!m.Run(593, Args().T("nosuchmodule")).err.empty(), "DumpComponent of an unknown name");
    c.Equal(m.Run(597, Args().T("ring.out").U16(1)).err, std::string(), "DumpRingbuffer");
    struct stat st;
    // The mask keeps the permission bits and drops the file type, so the comparison is with the
    // exact mode.
    c.True(stat((Eng() + "/ring.out").c_str(), &st) == 0 && (st.st_mode & 0777) == 0640, "made 0640");
    c.True(!m.Run(597, Args().T("../ring").U16(1)).err.empty(), "DumpRingbuffer outside refused");
  });
}

TEST_F(TxnAdmin, VolumeCommandsUndoWhatAFailedStepMade) {
  OnModule([&](Checks& c, Module& m) {
    Result r = m.Run(680, Args().U16(0));
    r.out.U16();
    c.Equal(r.out.U32(), 1u, "the log's logical volume");
    const std::string logical = r.out.T();
    // A disk that is labelled already is not a mirror's.
    c.Equal(m.Run(670, Args().T("used")).err, std::string(), "InitializeDisk");
    // The arguments are the logical volume, the name of the new physical volume and the disk. The
    // refusal must come before a volume is made, which command 750 then confirms by not finding
    // one.
    r = m.Run(545, Args().T(logical).T("mirror").T("used"));
    c.True(!r.err.empty(), "CreateMirror on a labelled disk refused");
    c.True(!m.Run(750, Args().T("mirror")).err.empty(), "no mirror volume made");
    // Each later step failing: what came before is undone.
    for (const char* step : {"vol_CreatePhysicalVol", "vol_AddMirror", "vol_SyncLogicalVol"}) {
      // Makes the next call of this kit function fail, so CreateMirror gets as far as that step
      // and has to take back the earlier ones.
      txkit_test_fail_next(step, 0x7857B001u);
      // The disk's name contains the step, so what one round leaves on its disk cannot influence
      // the next.
      r = m.Run(545, Args().T(logical).T("mirror").T(std::string("m-") + step));
      c.True(!r.err.empty(), std::string(step) + " reported");
      c.True(!m.Run(750, Args().T("mirror")).err.empty(), std::string(step) + ": no volume left");
      // Initialising the same disk again succeeds, which shows that the failed command gave it
      // back.
      c.Equal(m.Run(670, Args().T(std::string("m-") + step)).err, std::string(),
              std::string(step) + ": the disk free again");
    }
    // Clears the injected failures, so that the following CreateMirror runs against the kit's
    // normal behaviour.
    txkit_test_reset();
    c.Equal(m.Run(545, Args().T(logical).T("mirror").T("good")).err, std::string(), "CreateMirror");
    c.Equal(m.Run(800, Args().T(logical)).err, std::string(), "SyncMirrors");
    r = m.Run(730, Args().T(logical));
    r.out.U16();
    c.Equal(r.out.U32(), 4u, "730 leads with 4");
    r.out.U32();
    r.out.U32();
    // The log's first volume and the mirror just added.
    c.Equal(r.out.U32(), 2u, "two mirrors");
    // Sizes of 0 take the disk's usable size; an offset at its end is refused.
    m.Run(670, Args().T("d2"));
    // The last two numbers are the offset and the size. The query below reads them back as offset
    // 0 and the size the command filled in.
    c.Equal(m.Run(550, Args().T("pv2").U32(1).U32(1).T("d2").U32(0).U32(0)).err, std::string(),
            "CreatePhysicalVol with size 0");
    r = m.Run(750, Args().T("pv2"));
    r.out.U16();
    r.out.U32();
    c.Equal(r.out.T(), std::string("Not mapped to a logical volume."), "unmapped");
    r.out.U32();
    c.Equal(r.out.U32(), 1u, "one region");
    r.out.T();
    c.Equal(r.out.U32(), 0u, "offset 0");
    const uint32_t usable = r.out.U32();
    c.True(usable > 0, "the usable size");
    m.Run(670, Args().T("d3"));
    // Valid offsets end just before the usable size; starting at it would leave a region of no
    // length. The size read from d2 serves for d3, which was initialised the same way.
    c.Equal(m.Run(550, Args().T("pv3").U32(1).U32(1).T("d3").U32(usable).U32(0)).hr, kFail,
            "an offset at the usable size");
    c.True(!m.Run(750, Args().T("pv3")).err.empty(), "nothing made");
    c.True(!m.Run(670, Args().T("../outside")).err.empty(), "a disk outside the roots");
    c.True(!m.Run(580, Args().T("nosuch")).err.empty(), "DestroyPhysicalVol of an unknown name");
  });
}

// A mirror made and synchronised by the commands keeps the log when the
// first disk fails at the next start: the start goes on from the mirror and
// the engine is put in admin mode.
std::string g_failingDisk;
TEST_F(TxnAdmin, AMirrorMadeByTheCommandsKeepsTheLogWhenTheFirstDiskFails) {
  OnModule([&](Checks& c, Module& m) {
    Result r = m.Run(680, Args().U16(0));
    r.out.U16();
    r.out.U32();
    const std::string logical = r.out.T();
    c.Equal(m.Run(545, Args().T(logical).T("mirror").T("mirrorDisk")).err, std::string(), "CreateMirror");
    c.Equal(m.Run(800, Args().T(logical)).err, std::string(), "SyncMirrors");
  });
  // The write hook below is a lambda without captures, so the path reaches it through a global,
  // set before the second child starts.
  g_failingDisk = Eng() + "/logDisk";
  EXPECT_EQ(InChild([&] {
              Checks c;
              // Uses Engine directly instead of Module, because the hook has to be installed
              // between making the engine and calling Init.
              Engine e;
              // Writes to the first disk fail with an I/O error while those to the mirror succeed,
              // which leaves the mirror as the usable copy.
              txkit_test_set_write_hook([](const char* disk, unsigned) { return g_failingDisk == disk ? EIO : 0; });
              const HRESULT init = e.txn->Init(e.context.get());
              unsigned long mode = 0;
              // Reads the stored setting after Init; it starts from 0 here, so a setting that was
              // not written fails the check.
              GXGDSCurrentHierGetLong(nullptr, "TXNMGR\\ENG1", "AdminMode", &mode, 0, 0, 0x201);
              c.Equal(mode, 1ul, "admin mode after the disk failure");
              const std::string trace = txnmgrtest::ReadFile(Eng() + "/trace.out");
              // A warm start reads the existing log instead of making a new one, so this shows
              // that the mirror's contents were used.
              c.True(trace.find("WARM start") != std::string::npos, "the warm start read the log: " + trace);
              c.Equal(init, GX_OK, "the start goes on from the mirror");
              return c.failures;
            }),
            "");
}

// Every command that writes into the caller's buffer: a buffer too small
// gives GXE_NOTAVAILABLE and the count 0; arguments cut short change nothing.
TEST_F(TxnAdmin, RepliesThatDoNotFitAndArgumentsCutShort) {
  OnModule([&](Checks& c, Module& m) {
    struct Row {
      unsigned long command;
      Args args;
    } rows[] = {
        {665, Args().U16(1)}, {666, Args()}, {667, Args().U16(1)}, {668, Args()},        {669, Args()},
        {671, Args()},        {715, Args()}, {820, Args()},        {680, Args().U16(0)}, {690, Args()},
    };
    // Three bytes hold the count but no complete value: 668, for example, needs 2 + 4 = 6. The
    // count must then be 0, so that a caller does not take a partial value for a reply.
    for (const Row& row : rows) {
      Result r = m.Run(row.command, row.args, 3);
      c.Equal(r.hr, kFail, std::to_string(row.command) + " into 3 bytes");
      c.Equal(r.out.U16(), 0u, std::to_string(row.command) + " count");
    }
    c.Equal(m.Run(110, Args().U16(1).Byte(0).U16(10), 4, false).hr, kFail, "110 into 4 bytes");
    for (const GXTxnCommandLayout& l : kGXTxnLayouts) {
      // An empty layout means that the command takes no arguments, so there is nothing to cut
      // short.
      if (!*l.layout) continue;
      c.Equal(m.Run(l.id, Args()).hr, kFail, std::to_string(l.id) + " without arguments");
    }
    // The four texts are complete but the final 16-bit number is missing. The list that follows
    // shows that no definition was written from the part that could be read.
    c.Equal(m.Run(555, Args().T("pg1").T("x").T("y").T("z")).hr, kFail, "CreateRM cut short");
    Result r = m.Run(695, Args());
    c.Equal((r.list.U16(), r.list.U32()), 0u, "nothing was created");
    Args unterminated = Args().T("pg1");
    // Takes away the NUL, so the text runs up to the end of the buffer; the command has to fail
    // there and not read on.
    unterminated.b.pop_back();
    c.Equal(m.Run(585, unterminated).hr, kFail, "a text without its NUL");
  });
}

TEST(TxnAdminTexts, HexadecimalFiltersMasksAndOpenStrings) {
  // In these cases a hyphen and capital letters are skipped: "0A1B" leaves the digits 0 and 1,
  // which make the single byte 01. "ff00" is given with its length, as its second byte is a NUL
  // that would end a plain literal.
  struct Hex {
    const char* in;
    bool ok;
    std::string bytes;
  } hex[] = {{"0a1b", true, "\x0a\x1b"}, {"0A1B", true, "\x01"}, {"0a-1b", true, "\x0a\x1b"},
             {"0a1", false, ""},         {"", true, ""},      {"ff00", true, std::string("\xff\x00", 2)}};
  for (const Hex& h : hex) {
    std::string bytes;
    EXPECT_EQ(GXTxnUnhex(h.in, &bytes), h.ok) << h.in;
    // After a refusal the output is not compared, so its contents are left open.
    if (h.ok) {
      EXPECT_EQ(bytes, h.bytes) << h.in;
    }
  }
  EXPECT_EQ(GXTxnHex("\x0a\xff", 2), "0aff");
  EXPECT_EQ(GXTxnMaskNames(0), " none");
  EXPECT_EQ(GXTxnMaskNames(1 | 4 | 16), " event param internal_param");
  // A bit without a name is shown as eight hexadecimal digits, with a space behind it.
  EXPECT_EQ(GXTxnMaskNames(8 | 2 | 0x100), " entry internal_entry 0x00000100 ");
  EXPECT_EQ(GXTxnStateName(5), std::string("prepared"));
  EXPECT_EQ(GXTxnStateName(14), std::string("unknown"));
  // The password's key is found in either case, between semicolons or spaces. A value in braces or
  // quotes is masked as a whole: in "{a;b}" the inner semicolon does not end it, so no part of the
  // password is left behind.
  struct Mask {
    const char* in;
    const char* out;
  } masks[] = {
      {"DSN=a;PWD=s3;UID=u", "DSN=a;PWD=****;UID=u"},
      {"host=h password=s3 dbname=d",
       "host=h password=****"
       " dbname=d"},
      {"pwd={a;b};x=1", "pwd=****;x=1"},
      {"Password='a b' user=u", "Password=**** user=u"},
      {"dbname=x", "dbname=x"},
  };
  for (const Mask& m : masks) EXPECT_EQ(GXTxnMaskOpenString(m.in), m.out) << m.in;
}

}  // namespace
