// The kit's XA protocol against scripted resource managers: two with static
// registration (1, 2) and one that registers dynamically (3). Every test
// checks the calls a transaction made, in order, its callbacks and its states.
#include <algorithm>
#include <cstring>
#include <thread>

#include "kit_test_support.h"
#include "scripted_switch.h"
#include "txkit/test.h"

namespace {

using kittest::LocalState;
using kittest::Recorder;
using scripted::Call;

// The flags on xa_end when a thread leaves a branch that is not finished. TMMIGRATE lets a thread
// other than the one that suspended it resume it.
constexpr long kSuspend = TMSUSPEND | TMMIGRATE;

// Set up once for the whole program, not per test, because registration closes with tmxa_Init. The
// order of the list gives the resource managers their numbers 1, 2 and 3, which the tests use as
// they stand.
class Kit : public ::testing::Environment {
  void SetUp() override {
    kittest::StartKit({{scripted::StaticSwitch(), "one"}, {scripted::StaticSwitch(), "two"},
                       {scripted::DynamicSwitch(), "three"}});
  }
};
// Runs during static initialisation, so the environment is known before the tests start.
// GoogleTest owns the object and deletes it.
const auto* g_kit = ::testing::AddGlobalTestEnvironment(new Kit);

class XaProtocol : public ::testing::Test {
 protected:
  // The kit itself stays up between tests. What is cleared is the scripted answers and recorded
  // calls, the kit's test state and the last alarm time, so a test sees its own values.
  void SetUp() override {
    scripted::Reset();
    txkit_test_reset();
    kittest::g_alarmUsec = 0;
  }
  void TearDown() override { tran_Alarm(); }  // leaves nothing waiting for the next test

  // Begins a watched transaction and does its work on this thread.
  tran_tid_t Work() {
    // The transaction is begun prolonged, so tran_End alone does not resolve it. A test releases
    // it with tran_ProlongResolution or CommitReleased. On return the branches are suspended, not
    // ended.
    tran_tid_t tid = kittest::BeginWatched(recorder);
    EXPECT_EQ(threadTid_Begin(tid), 0u);
    EXPECT_EQ(threadTid_Lookup(), tid);
    EXPECT_EQ(threadTid_End(), 0u);
    return tid;
  }

  // What each static resource manager sees before phase 1 of a commit. The first four calls come
  // from Work, the last two only when the transaction starts to resolve: a suspended branch still
  // has to be ended with TMSUCCESS before it can be prepared.
  static std::vector<Call> Opening(tran_tid_t tid) {
    return {{1, "start", TMNOFLAGS, tid}, {2, "start", TMNOFLAGS, tid}, {1, "end", kSuspend, tid},
            {2, "end", kSuspend, tid},    {1, "end", TMSUCCESS, tid},  {2, "end", TMSUCCESS, tid}};
  }
  // The first list is taken by value, so the caller's copy is left alone.
  static std::vector<Call> Then(std::vector<Call> calls, const std::vector<Call>& more) {
    calls.insert(calls.end(), more.begin(), more.end());
    return calls;
  }

  Recorder recorder;
};

TEST_F(XaProtocol, TwoBranchesArePreparedThenCommitted) {
  tran_tid_t tid = Work();
  kittest::CommitReleased(tid);
  // The comparison covers the order as well: no branch gets its commit until both have answered
  // the prepare.
  EXPECT_EQ(scripted::CallsOf(tid), Then(Opening(tid), {{1, "prepare", 0, tid},
                                                        {2, "prepare", 0, tid},
                                                        {1, "commit", TMNOFLAGS, tid},
                                                        {2, "commit", TMNOFLAGS, tid}}));
  EXPECT_EQ(recorder.Events(), (std::vector<std::string>{"BeforePrepare", "AfterResolution:7", "AfterFinished"}));
  EXPECT_EQ(LocalState(tid), TRAN_STATE_COMMIT_COMPLETE);
  EXPECT_EQ(kittest::Heuristic(tid), 0);
}

TEST_F(XaProtocol, ProlongedTransactionResolvesOnlyWhenReleased) {
  tran_tid_t tid = Work();
  EXPECT_EQ(tran_End(tid), 0u);
  // tran_End was accepted, but the hold keeps the transaction here, and neither the ending of the
  // branches nor a prepare has been sent.
  EXPECT_EQ(LocalState(tid), TRAN_STATE_INACTIVE);
  EXPECT_EQ(scripted::CallsOf(tid).size(), 4u);  // the starts and suspends only
  // The 0 lifts the hold. Both phases run inside this call, so the final state can be read
  // straight after it.
  EXPECT_EQ(tran_ProlongResolution(tid, 0), 0u);
  EXPECT_EQ(LocalState(tid), TRAN_STATE_COMMIT_COMPLETE);
}

// The outcome of each vote, and what the other branch gets.
struct VoteCase {
  const char* name;
  int vote2;  // resource manager 2's answer to xa_prepare
  // A function and not a list, because the expected calls contain the tid, which is not known
  // until the case runs.
  std::vector<Call> (*after)(tran_tid_t tid);
  std::vector<std::string> events;
  int finalState;
};

const VoteCase kVotes[] = {
    {"read-only drops out of phase 2", XA_RDONLY,
     [](tran_tid_t tid) {
       // A read-only branch has finished with its vote, so resource manager 2 gets no commit,
       // while 1 is committed as usual.
       return std::vector<Call>{{1, "prepare", 0, tid}, {2, "prepare", 0, tid}, {1, "commit", TMNOFLAGS, tid}};
     },
     {"BeforePrepare", "AfterResolution:7", "AfterFinished"}, TRAN_STATE_COMMIT_COMPLETE},
    {"a rolled-back vote rolls the other back", XA_RBINTEGRITY,
     [](tran_tid_t tid) {
       // An XA_RB answer means that the resource manager has already rolled its branch back. It
       // must not be called again, so the rollback goes to 1 alone.
       return std::vector<Call>{{1, "prepare", 0, tid}, {2, "prepare", 0, tid}, {1, "rollback", 0, tid}};
     },
     {"BeforePrepare", "BeforeAbort", "AfterResolution:11", "AfterFinished"}, TRAN_STATE_ABORT_COMPLETE},
    {"a failed prepare rolls both back", XAER_RMERR,
     [](tran_tid_t tid) {
       // XAER_RMERR does not say that the branch is gone, so 2 gets a rollback as well as 1.
       return std::vector<Call>{{1, "prepare", 0, tid},
                                {2, "prepare", 0, tid},
                                {1, "rollback", 0, tid},
                                {2, "rollback", 0, tid}};
     },
     {"BeforePrepare", "BeforeAbort", "AfterResolution:11", "AfterFinished"}, TRAN_STATE_ABORT_COMPLETE},
};

TEST_F(XaProtocol, VotesDecideTheOutcome) {
  for (const VoteCase& c : kVotes) {
    SCOPED_TRACE(c.name);
    scripted::Reset();
    // A recorder per case, since the events of the fixture's own would pile up over the loop. That
    // is also why Work is not used here.
    Recorder r;
    tran_tid_t tid = kittest::BeginWatched(r);
    ASSERT_EQ(threadTid_Begin(tid), 0u);
    ASSERT_EQ(threadTid_End(), 0u);
    // An answer is tied to a resource manager and an entry and serves one call. Calls without one
    // succeed.
    scripted::Answer(2, "prepare", c.vote2);
    kittest::CommitReleased(tid);
    EXPECT_EQ(scripted::CallsOf(tid), Then(Opening(tid), c.after(tid)));
    EXPECT_EQ(r.Events(), c.events);
    EXPECT_EQ(LocalState(tid), c.finalState);
  }
}

TEST_F(XaProtocol, AbortWaitsForTheThreadAndRunsBeforeAbortFirst) {
  tran_tid_t tid = kittest::BeginWatched(recorder);
  ASSERT_EQ(threadTid_Begin(tid), 0u);
  EXPECT_EQ(tran_Abort(tid), 0u);
  // BeforeAbort at once; the branches are still this thread's, so nothing
  // is rolled back yet.
  EXPECT_EQ(recorder.Events(), std::vector<std::string>{"BeforeAbort"});
  // The state stays here for as long as a thread is in the transaction. A rollback needs branches
  // that are ended, and they are ended once the thread has left.
  EXPECT_EQ(LocalState(tid), TRAN_STATE_BEFORE_ABORT);
  EXPECT_EQ(scripted::CallsOf(tid).size(), 2u);
  EXPECT_EQ(tran_End(tid), TRAN_ALREADY_ABORTED);
  ASSERT_EQ(threadTid_End(), 0u);
  // Aborting does not lift the hold of a prolonged transaction, and neither does the refused
  // tran_End, so it has to be released here as well.
  EXPECT_EQ(tran_ProlongResolution(tid, 0), 0u);
  // The branches are first suspended as the thread leaves, then ended with TMFAIL where a commit
  // would use TMSUCCESS, and then rolled back without a prepare.
  EXPECT_EQ(scripted::CallsOf(tid), (std::vector<Call>{{1, "start", TMNOFLAGS, tid},
                                                       {2, "start", TMNOFLAGS, tid},
                                                       {1, "end", kSuspend, tid},
                                                       {2, "end", kSuspend, tid},
                                                       {1, "end", TMFAIL, tid},
                                                       {2, "end", TMFAIL, tid},
                                                       {1, "rollback", 0, tid},
                                                       {2, "rollback", 0, tid}}));
  EXPECT_EQ(recorder.Events(), (std::vector<std::string>{"BeforeAbort", "AfterResolution:11", "AfterFinished"}));
  EXPECT_EQ(LocalState(tid), TRAN_STATE_ABORT_COMPLETE);
}

TEST_F(XaProtocol, ACallbackThatAbortsBeforePrepareRollsBack) {
  tran_tid_t tid = Work();
  // Captures nothing, so that it converts to the plain function pointer the kit takes.
  auto abort = [](tran_tid_t t, void*) { return static_cast<int>(tran_Abort(t)); };
  ASSERT_EQ(tran_CallTransactionallyBeforePrepare(tid, abort, nullptr), 0u);
  kittest::CommitReleased(tid);
  auto calls = scripted::CallsOf(tid);
  // The abort comes after BeforePrepare has begun but before the first xa_prepare, so the kit must
  // look at the state again once the callbacks have run.
  for (const Call& c : calls) EXPECT_NE(c.entry, "prepare");
  EXPECT_EQ(recorder.Events(), (std::vector<std::string>{"BeforePrepare", "BeforeAbort", "AfterResolution:11",
                                                         "AfterFinished"}));
}

TEST_F(XaProtocol, BranchThatDoesNotStartDoomsTheTransaction) {
  tran_tid_t tid = kittest::BeginWatched(recorder);
  scripted::Answer(2, "start", XAER_RMERR);
  // The call reports a failure and still pushes the association. The caller must therefore match
  // it with threadTid_End, or the thread would stay in a doomed transaction.
  EXPECT_EQ(threadTid_Begin(tid), TRAN_BRANCH_START_FAILED);
  EXPECT_EQ(threadTid_Lookup(), tid);  // pushed all the same
  EXPECT_EQ(recorder.Events(), std::vector<std::string>{"BeforeAbort"});
  ASSERT_EQ(threadTid_End(), 0u);
  EXPECT_EQ(tran_End(tid), TRAN_ALREADY_ABORTED);
  EXPECT_EQ(tran_ProlongResolution(tid, 0), 0u);
  // Only the branch that started is rolled back; nothing is prepared.
  EXPECT_EQ(scripted::CallsOf(tid), (std::vector<Call>{{1, "start", TMNOFLAGS, tid},
                                                       {2, "start", TMNOFLAGS, tid},
                                                       {1, "end", kSuspend, tid},
                                                       {1, "end", TMFAIL, tid},
                                                       {1, "rollback", 0, tid}}));
  EXPECT_EQ(LocalState(tid), TRAN_STATE_ABORT_COMPLETE);
}

TEST_F(XaProtocol, CommitThatFailsIsRetriedAtTheNextAlarm) {
  tran_tid_t tid = Work();
  scripted::Answer(2, "commit", XAER_RMFAIL);
  kittest::CommitReleased(tid);
  // No AfterFinished yet: the decision is made and announced, but one branch has not been told.
  EXPECT_EQ(recorder.Events(), (std::vector<std::string>{"BeforePrepare", "AfterResolution:7"}));
  EXPECT_EQ(LocalState(tid), TRAN_STATE_COMMITTED);
  // One second for the first retry. The next failure doubles it to two.
  EXPECT_EQ(kittest::g_alarmUsec, 1000000u);
  // Still unavailable: it waits longer.
  scripted::Answer(2, "commit", XA_RETRY);
  EXPECT_EQ(tran_Alarm(), 0u);
  EXPECT_EQ(LocalState(tid), TRAN_STATE_COMMITTED);
  EXPECT_EQ(kittest::g_alarmUsec, 2000000u);
  // No answer is scripted this time, so the commit goes through and the transaction can finish.
  EXPECT_EQ(tran_Alarm(), 0u);
  EXPECT_EQ(LocalState(tid), TRAN_STATE_COMMIT_COMPLETE);
  EXPECT_EQ(recorder.Events().back(), "AfterFinished");
  int commits = 0;
  for (const Call& c : scripted::CallsOf(tid)) commits += c.entry == "commit" && c.rmid == 2;
  // One try from the commit itself and one from each of the two alarms: XAER_RMFAIL, XA_RETRY,
  // then success. The sum adds a bool for each call that matches.
  EXPECT_EQ(commits, 3);
  EXPECT_EQ(kittest::Heuristic(tid), 0);
}

TEST_F(XaProtocol, ForcedFinishGivesUpTheWaitingBranch) {
  tran_tid_t tid = Work();
  scripted::Answer(1, "commit", XAER_RMFAIL);
  kittest::CommitReleased(tid);
  EXPECT_EQ(LocalState(tid), TRAN_STATE_COMMITTED);
  // Forcing stops the retries without having heard from branch 1. What became of that branch is
  // unknown, which is why the heuristic below is a hazard and not a plain commit.
  EXPECT_EQ(tran_ForciblyFinish(tid, 0, TRAN_FORCE_FINISH), 0u);
  EXPECT_EQ(LocalState(tid), TRAN_STATE_COMMIT_COMPLETE);
  EXPECT_EQ(kittest::Heuristic(tid), TRAN_HEURISTIC_HAZARD);
  EXPECT_EQ(recorder.Events().back(), "AfterFinished");
  // The transaction is complete by now, so there is nothing left to force.
  EXPECT_EQ(tran_ForciblyFinish(tid, 0, TRAN_FORCE_FINISH), TRAN_NOT_FORCEABLE);
}

TEST_F(XaProtocol, HeuristicReportsShowInTheGlobalState) {
  // Resource manager 1 commits in each case. When 2 reports that it rolled back, the two branches
  // disagree, so XA_HEURRB sets the mixed bit beside the rollback bit.
  struct Case {
    int rc;
    int bits;
  } cases[] = {{XA_HEURMIX, TRAN_HEURISTIC_MIXED},
               {XA_HEURRB, TRAN_HEURISTIC_ROLLBACK | TRAN_HEURISTIC_MIXED},
               {XA_HEURHAZ, TRAN_HEURISTIC_HAZARD}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rc);
    Recorder r;
    tran_tid_t tid = kittest::BeginWatched(r);
    ASSERT_EQ(threadTid_Begin(tid), 0u);
    ASSERT_EQ(threadTid_End(), 0u);
    scripted::Answer(2, "commit", c.rc);
    kittest::CommitReleased(tid);
    int state = 0, heuristic = 0;
    ASSERT_EQ(tran_GetGlobalState(tid, &state, &heuristic), 0u);
    // A heuristic report ends the branch and is not retried: the state is complete and the damage
    // shows in the second value.
    EXPECT_EQ(state, TRAN_STATE_COMMIT_COMPLETE);
    EXPECT_EQ(heuristic, c.bits);
    auto calls = scripted::CallsOf(tid);
    // After a heuristic answer the resource manager remembers the branch until xa_forget, so this
    // has to be the last call.
    EXPECT_EQ(calls.back(), (Call{2, "forget", 0, tid}));  // the kit lets the branch go
  }
}

TEST_F(XaProtocol, StackHidesAndRestoresTheAssociation) {
  tran_tid_t a = 0, b = 0;
  // The first argument is the parent. Zero means a top-level transaction, and another value is
  // refused as nested.
  ASSERT_EQ(tran_Begin(0, &a), 0u);
  ASSERT_EQ(tran_Begin(0, &b), 0u);
  EXPECT_NE(a, b);
  ASSERT_EQ(threadTid_Begin(a), 0u);
  // Pushing 0 puts the thread outside any transaction without losing a, whose branches are
  // suspended until the entry is popped.
  ASSERT_EQ(threadTid_Begin(0), 0u);
  EXPECT_EQ(threadTid_Lookup(), 0u);
  ASSERT_EQ(threadTid_Begin(b), 0u);
  EXPECT_EQ(threadTid_Lookup(), b);
  // Pops b and shows the 0 below it, so a is not resumed yet. The next pop brings it back.
  ASSERT_EQ(threadTid_End(), 0u);
  EXPECT_EQ(threadTid_Lookup(), 0u);
  ASSERT_EQ(threadTid_End(), 0u);
  EXPECT_EQ(threadTid_Lookup(), a);
  // Only the move away from a and the return to it reach the resource managers. The return uses
  // TMRESUME, not a new start, because the branches already exist.
  EXPECT_EQ(scripted::CallsOf(a), (std::vector<Call>{{1, "start", TMNOFLAGS, a},
                                                     {2, "start", TMNOFLAGS, a},
                                                     {1, "end", kSuspend, a},
                                                     {2, "end", kSuspend, a},
                                                     {1, "start", TMRESUME, a},
                                                     {2, "start", TMRESUME, a}}));
  ASSERT_EQ(threadTid_End(), 0u);
  EXPECT_EQ(threadTid_Lookup(), 0u);
  // The stack is empty now. Popping it again is answered with a status and changes nothing.
  EXPECT_EQ(threadTid_End(), TRAN_NO_TRANSACTION);
  EXPECT_EQ(tran_End(a), 0u);  // not prolonged: each resolves at once
  EXPECT_EQ(tran_End(b), 0u);
  EXPECT_EQ(LocalState(a), TRAN_STATE_COMMIT_COMPLETE);
  EXPECT_EQ(LocalState(b), TRAN_STATE_COMMIT_COMPLETE);
}

TEST_F(XaProtocol, SecondThreadJoinsAndTheTransactionWaitsForBoth) {
  tran_tid_t tid = kittest::BeginWatched(recorder);
  ASSERT_EQ(threadTid_Begin(tid), 0u);
  std::thread other([&] {
    EXPECT_EQ(threadTid_Begin(tid), 0u);
    EXPECT_EQ(threadTid_End(), 0u);
  });
  // Joined before the commit, so the other thread has left the transaction and its closes are in
  // the list that is counted below.
  other.join();
  kittest::CommitReleased(tid);
  EXPECT_EQ(LocalState(tid), TRAN_STATE_INACTIVE);  // this thread is still in it
  // The last thread to leave starts the resolution, and it runs to its end inside this call.
  ASSERT_EQ(threadTid_End(), 0u);
  EXPECT_EQ(LocalState(tid), TRAN_STATE_COMMIT_COMPLETE);
  int joins = 0, opens = 0, closes = 0, successes = 0;
  // Goes over all calls and not those of the tid, because the opens and closes are counted as well
  // and are not matched by transaction.
  for (const Call& c : scripted::Calls()) {
    joins += c.entry == "start" && c.flags == TMJOIN && c.tid == tid;
    opens += c.entry == "open";
    closes += c.entry == "close";
    successes += c.entry == "end" && c.flags == TMSUCCESS && c.tid == tid;
  }
  // One for each static resource manager. The branches were already started by this thread, so the
  // second one joins them with TMJOIN.
  EXPECT_EQ(joins, 2);
  EXPECT_EQ(opens, 2);   // the other thread opened the two it called,
  EXPECT_EQ(closes, 2);  // and closed them when it ended
  EXPECT_EQ(successes, 4);  // each thread's association ends
}

TEST_F(XaProtocol, ThreadThatEndsLeavesItsTransaction) {
  tran_tid_t tid = kittest::BeginWatched(recorder);
  // The thread ends without threadTid_End. The kit has to drop the association as the thread
  // exits; otherwise the commit below would wait, as it does for a thread that is still in the
  // transaction.
  std::thread worker([&] { EXPECT_EQ(threadTid_Begin(tid), 0u); });
  worker.join();
  kittest::CommitReleased(tid);
  EXPECT_EQ(LocalState(tid), TRAN_STATE_COMMIT_COMPLETE);
}

TEST_F(XaProtocol, DynamicResourceManagerJoinsThroughAxReg) {
  XID xid;
  // A dynamic resource manager may call at any time. Outside a transaction it gets TM_OK with a
  // null XID and works on its own.
  EXPECT_EQ(ax_reg(3, &xid, 0), TM_OK);
  EXPECT_EQ(xid.formatID, -1);  // no transaction on this thread
  EXPECT_EQ(ax_reg(2, &xid, 0), TMER_INVAL);  // not a dynamic one
  tran_tid_t tid = kittest::BeginWatched(recorder);
  ASSERT_EQ(threadTid_Begin(tid), 0u);
  ASSERT_EQ(ax_reg(3, &xid, 0), TM_OK);
  EXPECT_EQ(scripted::TidOf(&xid), tid);
  EXPECT_EQ(xid.bqual_length, 4);
  // The global part takes bytes 0 to 15 and the 4-byte qualifier bytes 16 to 19. The last of them
  // holds the resource manager's number.
  EXPECT_EQ(xid.data[19], 3);
  EXPECT_EQ(ax_reg(3, &xid, 0), TMER_PROTO);  // already registered
  EXPECT_EQ(ax_unreg(3, 0), TMER_PROTO);      // inside the transaction
  ASSERT_EQ(threadTid_Begin(0), 0u);          // suspends all three
  ASSERT_EQ(threadTid_End(), 0u);
  // The two static branches were resumed by the kit when 0 was popped. The dynamic one stays
  // suspended until it registers again, and TM_RESUME tells it to take up its old branch.
  EXPECT_EQ(ax_reg(3, &xid, 0), TM_RESUME);
  ASSERT_EQ(threadTid_End(), 0u);
  kittest::CommitReleased(tid);
  // Summed by kind, because the static resource managers' calls lie between those of 3.
  int rm3[4] = {};  // start, suspend, prepare, commit
  for (const Call& c : scripted::CallsOf(tid)) {
    if (c.rmid != 3) continue;
    rm3[0] += c.entry == "start";
    rm3[1] += c.entry == "end" && c.flags == kSuspend;
    rm3[2] += c.entry == "prepare";
    rm3[3] += c.entry == "commit";
  }
  EXPECT_EQ(rm3[0], 0);  // the kit never starts a dynamic branch itself
  // One suspend when 0 was pushed and one when the thread left for good.
  EXPECT_EQ(rm3[1], 2);
  EXPECT_EQ(rm3[2], 1);
  EXPECT_EQ(rm3[3], 1);
  // Allowed now that the thread is outside any transaction. The same call was refused with
  // TMER_PROTO inside it.
  EXPECT_EQ(ax_unreg(3, 0), TM_OK);
}

TEST_F(XaProtocol, FinishedOutcomesStayReadable) {
  tran_tid_t tid = Work();
  kittest::CommitReleased(tid);
  // A late time-out alarm hits only its own ended transaction, and the
  // commit still reads as one.
  EXPECT_EQ(tran_Abort(tid), TRAN_TOO_LATE_TO_ABORT);
  EXPECT_EQ(LocalState(tid), TRAN_STATE_COMMIT_COMPLETE);
  // The end is refused with a different status from the abort above, so a caller can tell what
  // came too late.
  EXPECT_EQ(tran_End(tid), TRAN_ALREADY_ENDED);
  tran_tid_t next = 0;
  ASSERT_EQ(tran_Begin(0, &next), 0u);
  // Tids grow and a finished one is not handed out again here, so an alarm that still holds the
  // old tid cannot hit the next transaction.
  EXPECT_GT(next, tid);
  // Not prolonged and with no thread in it, so the abort completes within the call and needs no
  // tran_End.
  ASSERT_EQ(tran_Abort(next), 0u);
  EXPECT_EQ(LocalState(next), TRAN_STATE_ABORT_COMPLETE);
  EXPECT_EQ(tran_Abort(next), TRAN_ALREADY_ABORTED);
}

TEST_F(XaProtocol, PropertiesNameTheBranches) {
  tran_tid_t tid = Work();
  tran_applId_t local;
  ASSERT_EQ(tran_ApplIdLocal(&local), 0u);
  ASSERT_EQ(tran_ApplIdLength(local), 12u);
  // This id belongs to the kit, so the caller may read it but not destroy it.
  EXPECT_EQ(tran_ApplIdDestroy(local), TRAN_VALUE_NOT_OWNED);

  tran_propertyValue_t* values = nullptr;
  unsigned count = 0;
  ASSERT_EQ(tran_PropertyRetrieve(tid, &TRAN_PROPERTY_KEY_GLOBAL_IDENTIFIER, &values, &count), 0u);
  ASSERT_EQ(count, 1u);
  // 12 bytes of application id followed by the tid in 4 bytes, high byte first. Byte 15 is
  // therefore the low byte of the tid.
  ASSERT_EQ(tran_PropertyValueLength(values[0]), 16u);
  const auto* gtrid = static_cast<const unsigned char*>(tran_PropertyValueData(values[0]));
  EXPECT_EQ(std::memcmp(gtrid, tran_ApplIdData(local), 12), 0);
  EXPECT_EQ(gtrid[15], tid & 0xFF);
  tran_tid_t* found = nullptr;
  unsigned matches = 0;
  ASSERT_EQ(tran_PropertySearch(&TRAN_PROPERTY_KEY_GLOBAL_IDENTIFIER, values[0], &found, &matches), 0u);
  ASSERT_EQ(matches, 1u);
  EXPECT_EQ(found[0], tid);
  tran_TidArrayDestroy(found);
  // Each value is destroyed on its own and then the array that held them. The array call comes
  // last, since the values are reached through it.
  tran_PropertyValueDestroy(values[0]);
  tran_PropertyValueArrayDestroy(values);

  ASSERT_EQ(tran_PropertyRetrieve(tid, &TRAN_PROPERTY_KEY_BRANCH_QUALIFIERS, &values, &count), 0u);
  ASSERT_EQ(count, 2u);  // the dynamic resource manager never joined
  for (unsigned i = 0; i < count; ++i) {
    ASSERT_EQ(tran_PropertyValueLength(values[i]), 4u);
    // The last byte of the qualifier is the resource manager's number, so the values come in the
    // order 1, 2.
    EXPECT_EQ(static_cast<const unsigned char*>(tran_PropertyValueData(values[i]))[3], i + 1);
    tran_PropertyValueDestroy(values[i]);
  }
  tran_PropertyValueArrayDestroy(values);

  ASSERT_EQ(tran_PropertyRetrieve(tid, &TRAN_PROPERTY_KEY_ORIGINATOR, &values, &count), 0u);
  ASSERT_EQ(count, 1u);
  tran_applId_t originator;
  // With no release function the id does not take over the bytes, which remain part of the
  // property value. It is therefore destroyed before that value is.
  ASSERT_EQ(tran_ApplIdCons(const_cast<void*>(tran_PropertyValueData(values[0])),
                            tran_PropertyValueLength(values[0]), nullptr, &originator),
            0u);
  EXPECT_TRUE(tran_ApplIdEqual(originator, local));
  tran_ApplIdDestroy(originator);
  tran_PropertyValueDestroy(values[0]);
  tran_PropertyValueArrayDestroy(values);

  tran_tid_t* all = nullptr;
  ASSERT_EQ(tran_ListTransactions(&all, &count), 0u);
  // Searched and not compared as a whole, since the list may hold other transactions.
  EXPECT_NE(std::find(all, all + count, tid), all + count);
  tran_TidArrayDestroy(all);
  kittest::CommitReleased(tid);
  // The properties go when the transaction finishes, although its final state can still be read by
  // tid.
  EXPECT_EQ(tran_PropertyRetrieve(tid, &TRAN_PROPERTY_KEY_ORIGINATOR, &values, &count), TRAN_UNKNOWN_TID);
}

// Bad input: each a status with a text of its own, and nothing half-done.
TEST_F(XaProtocol, BadInputAnswersAStatus) {
  const tran_tid_t unknown = 0x7FFFFFF0;
  tran_tid_t tid = 0;
  // A copy, so that clearing the entry does not touch the switch the registered resource managers
  // use.
  xa_switch_t partial = *scripted::StaticSwitch();
  partial.xa_prepare_entry = nullptr;
  // One byte over the limit of 256.
  const std::string longInfo(257, 'x');
  unsigned long rmid = 0;
  int state = 0;
  const tran_propertyKey_t badKey = {{0x00, 0x07}};
  tran_propertyValue_t* values = nullptr;
  unsigned count = 0;
  // The calls run while the table is being filled, from top to bottom, and the loop only compares
  // the results. The bad switches and the long string are reported as such although registration
  // has already closed, so the arguments are checked before that.
  struct Case {
    const char* what;
    encina_status_t got, want;
  } cases[] = {
      {"unknown tid ended", tran_End(unknown), TRAN_UNKNOWN_TID},
      {"unknown tid aborted", tran_Abort(unknown), TRAN_UNKNOWN_TID},
      {"unknown tid's state", tran_GetLocalState(unknown, &state, nullptr), TRAN_UNKNOWN_TID},
      {"nested begin", tran_Begin(5, &tid), TRAN_NESTED_UNSUPPORTED},
      {"switch without prepare", tmxa_RegisterRMI("", "", &partial, 0, &rmid), TMXA_BAD_SWITCH},
      {"null switch", tmxa_RegisterRMI("", "", nullptr, 0, &rmid), TMXA_BAD_SWITCH},
      {"open string over 256 bytes", tmxa_RegisterRMI(longInfo.c_str(), "", scripted::StaticSwitch(), 0, &rmid),
       TMXA_INFO_TOO_LONG},
      {"registration after tmxa_Init", tmxa_RegisterRMI("", "", scripted::StaticSwitch(), 0, &rmid),
       TMXA_REGISTRATION_CLOSED},
      {"second tmxa_Init", tmxa_Init(), TMXA_ALREADY_INITIALIZED},
      {"second tran_Ready", tran_Ready(), TRAN_ALREADY_READY},
      {"a key the kit does not keep", tran_PropertyRetrieve(unknown, &badKey, &values, &count), TRAN_UNKNOWN_TID},
      {"empty stack", threadTid_End(), TRAN_NO_TRANSACTION},
      {"unknown tid associated", threadTid_Begin(unknown), TRAN_UNKNOWN_TID},
  };
  // A threadTid_Begin that fails can still leave an entry on the stack. This takes off whatever
  // the last case left; the status does not matter here.
  threadTid_End();
  std::vector<std::string> texts;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.got, c.want);
    texts.push_back(encina_StatusToString(c.want));
    EXPECT_EQ(std::string(encina_StatusToString(c.want)).find("unknown status"), std::string::npos);
  }
  EXPECT_EQ(tran_ApplIdLength(TRAN_APPL_ID_NULL), 0u);
  ASSERT_EQ(tran_Begin(0, &tid), 0u);
  // The same key as in the table, now with a live tid. There the unknown tid was reported, so the
  // tid is checked before the key.
  EXPECT_EQ(tran_PropertyRetrieve(tid, &badKey, &values, &count), TRAN_BAD_PROPERTY_KEY);
  EXPECT_EQ(tran_End(tid), 0u);
  EXPECT_EQ(tran_End(tid), TRAN_ALREADY_ENDED);
  // A callback must be added while the transaction is active. After the end it would never run, so
  // it is refused.
  EXPECT_EQ(tran_CallAfterFinished(tid, [](tran_tid_t, void*) { return 0; }, nullptr), TRAN_NOT_ACTIVE);
  // An unlisted status still gets a text, with its value in hexadecimal. The loop above looks for
  // this prefix to find statuses without a text.
  EXPECT_EQ(std::string(encina_StatusToString(0x12345678)), "unknown status 0x12345678");
}

TEST_F(XaProtocol, InjectedStatusAnswersTheNextCallOnly) {
  // The injected status is tied to one function name and used up by one call. The second
  // tran_Begin does the real work, so its transaction has to be aborted below.
  txkit_test_fail_next("tran_Begin", TRAN_TOO_MANY_TRANSACTIONS);
  tran_tid_t tid = 0;
  EXPECT_EQ(tran_Begin(0, &tid), TRAN_TOO_MANY_TRANSACTIONS);
  EXPECT_EQ(tran_Begin(0, &tid), 0u);
  EXPECT_EQ(tran_Abort(tid), 0u);
}

TEST(KitValues, ConsAdoptsTheBufferAndReleasesItOnce) {
  // Static, so that the lambda can count without a capture and still convert to a plain function
  // pointer.
  static int released = 0;
  auto release = [](void* p) {
    ++released;
    delete[] static_cast<char*>(p);
  };
  char* bytes = new char[5]{'a', 'b', 'c', 'd', 'e'};
  tran_message_t m = TRAN_MESSAGE_NULL, same = TRAN_MESSAGE_NULL;
  ASSERT_EQ(tran_MessageCons(bytes, 5, release, &m), 0u);
  // The same address, not an equal copy: the message has taken over the buffer, and the release
  // function frees it later.
  EXPECT_EQ(tran_MessageData(m), bytes);
  EXPECT_EQ(tran_MessageLength(m), 5u);
  char copy[5] = {'a', 'b', 'c', 'd', 'e'};
  ASSERT_EQ(tran_MessageCons(copy, 5, nullptr, &same), 0u);  // the bytes stay the caller's
  EXPECT_TRUE(tran_MessageIdentical(m, same));
  // Changes the caller's array behind the message. That the two now differ shows that the second
  // message reads the array directly and that the comparison goes by content.
  copy[4] = 'x';
  EXPECT_FALSE(tran_MessageIdentical(m, same));
  EXPECT_TRUE(tran_MessageIdentical(TRAN_MESSAGE_NULL, TRAN_MESSAGE_NULL));
  EXPECT_FALSE(tran_MessageIdentical(m, TRAN_MESSAGE_NULL));
  EXPECT_EQ(tran_MessageDestroy(same), 0u);
  EXPECT_EQ(tran_MessageDestroy(m), 0u);
  // One release for two destroyed messages: the one built without a release function left its
  // array alone.
  EXPECT_EQ(released, 1);
  EXPECT_EQ(tran_MessageDestroy(TRAN_MESSAGE_NULL), 0u);

  tran_address_t a, b;
  // Four bytes with the terminating zero. Create copies them where Cons adopts: the two addresses
  // are equal in content but have different data pointers.
  ASSERT_EQ(tran_AddressCreate("1 2", 4, &a), 0u);
  ASSERT_EQ(tran_AddressCreate("1 2", 4, &b), 0u);
  EXPECT_TRUE(tran_AddressEqual(a, b));
  EXPECT_NE(tran_AddressData(a), tran_AddressData(b));
  tran_AddressDestroy(a);
  tran_AddressDestroy(b);
  // A null pointer with a length other than zero is refused, so no address is made and there is
  // none to destroy.
  EXPECT_EQ(tran_AddressCons(nullptr, 3, nullptr, &a), TRAN_BAD_ARGUMENT);
}

// Kept last: the recovery service, once registered, stays for the process.
struct Service {
  // What KeepDecision returns. Nonzero tells the kit that the decision could not be stored.
  int refuse = 0;
  // How many calls the resource managers had seen when the decision arrived. It places the write
  // among the prepares and commits.
  size_t callsAtWrite = 0;
  std::string record;
  std::vector<tran_tid_t> finished;
};
// Global because the callbacks are plain functions and get no pointer to data of their own.
Service g_service;

int KeepDecision(tran_recServiceId_t, tran_tid_t, tran_logRecord_t record, tran_recOptimizations_t optimizations) {
  g_service.callsAtWrite = scripted::Calls().size();
  // Copied before the record is destroyed below. The callback owns the record, and its bytes are
  // gone after that.
  g_service.record.assign(static_cast<char*>(tran_LogRecordData(record)), tran_LogRecordLength(record));
  EXPECT_FALSE(optimizations[1] & 0x80);  // a decision is forced
  tran_LogRecordDestroy(record);
  return g_service.refuse;
}
int ForgetDecision(tran_recServiceId_t, tran_tid_t tid, tran_recOptimizations_t optimizations) {
  EXPECT_TRUE(optimizations[1] & 0x80);  // its deletion need not be
  g_service.finished.push_back(tid);
  return 0;
}

TEST_F(XaProtocol, TheDecisionIsKeptBeforeAnyBranchCommits) {
  tran_recServiceId_t id = 0;
  // From here on each commit in this process goes through KeepDecision, which is why a second
  // registration is refused and this test must stay behind the others.
  ASSERT_EQ(tran_RecInit(KeepDecision, nullptr, nullptr, nullptr, ForgetDecision, nullptr, &id), 0u);
  EXPECT_EQ(tran_RecInit(KeepDecision, nullptr, nullptr, nullptr, ForgetDecision, nullptr, &id),
            TRAN_ALREADY_INITIALIZED);
  ASSERT_EQ(tran_RecDynamicallyRegisters(id, 1, 1, 1), 0u);

  tran_tid_t tid = Work();
  kittest::CommitReleased(tid);
  // 6 opening calls and 2 prepares make 8. The count covers every call since SetUp, so an earlier
  // write would give less and a write after a commit more.
  EXPECT_EQ(g_service.callsAtWrite, Opening(tid).size() + 2);  // after both prepares, before the commits
  // 4 bytes of tag, 12 of application id, 4 of tid and 4 for the decision and the number of
  // branches. Byte 19 is the low byte of the tid.
  ASSERT_EQ(g_service.record.size(), 24u);
  EXPECT_EQ(g_service.record.substr(0, 4), "GXTD");
  tran_applId_t self;
  ASSERT_EQ(tran_ApplIdLocal(&self), 0u);
  EXPECT_EQ(std::memcmp(g_service.record.data() + 4, tran_ApplIdData(self), 12), 0);
  EXPECT_EQ(static_cast<uint8_t>(g_service.record[19]), tid & 0xFF);
  // The length is given because the text holds zero bytes, at which a plain C string would stop.
  EXPECT_EQ(g_service.record.substr(20), std::string("\1\0\0\2", 4));  // commit, 2 branches
  EXPECT_EQ(g_service.finished, std::vector<tran_tid_t>{tid});
  EXPECT_EQ(LocalState(tid), TRAN_STATE_COMMIT_COMPLETE);

  // A decision the service cannot keep rolls the transaction back.
  g_service = Service{};
  g_service.refuse = 1;
  scripted::Reset();
  Recorder refused;
  tran_tid_t second = kittest::BeginWatched(refused);
  ASSERT_EQ(threadTid_Begin(second), 0u);
  ASSERT_EQ(threadTid_End(), 0u);
  kittest::CommitReleased(second);
  // The refusal comes when both branches are already prepared, so both need a rollback. No commit
  // may have gone out before the decision was kept.
  EXPECT_EQ(scripted::CallsOf(second), Then(Opening(second), {{1, "prepare", 0, second},
                                                              {2, "prepare", 0, second},
                                                              {1, "rollback", 0, second},
                                                              {2, "rollback", 0, second}}));
  EXPECT_EQ(refused.Events(),
            (std::vector<std::string>{"BeforePrepare", "BeforeAbort", "AfterResolution:11", "AfterFinished"}));
  EXPECT_EQ(LocalState(second), TRAN_STATE_ABORT_COMPLETE);
  // No decision was stored, so there is none to delete.
  EXPECT_TRUE(g_service.finished.empty());

  // Replay belongs before tran_Ready; records are the kit's own.
  char bytes[24] = "GXTD";
  // Built over the local array without a release function, so destroying the record leaves the
  // array alone. The bytes after the tag are zero.
  tran_logRecord_t record = tran_LogRecordCons(bytes, sizeof bytes, nullptr);
  EXPECT_EQ(tran_RecReplay(id, 77, record), TRAN_TOO_LATE);
  // The service id is checked before the time: a wrong one is reported as such, although replay is
  // already over.
  EXPECT_EQ(tran_RecReplay(id + 1, 77, record), TRAN_NO_RECOVERY_SERVICE);
  tran_LogRecordDestroy(record);
  EXPECT_EQ(tran_RecRegister(id, 0xFFFFFF, 0, 0, 1), TRAN_UNKNOWN_TID);
}

}  // namespace
