// Transactions between two kits: this process is the caller, the peer
// (comm_peer.cpp) a second kit in a process of its own; kit messages travel
// over a socket pair under the addresses "1 1" and "2 2". Each side has the
// scripted resource manager and a recovery service in memory.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <random>
#include <thread>

#include "comm_node.h"
#include "txkit/test.h"

using commwire::Frame;

namespace {

// A queue between two threads: the reader thread started in SetUpTestSuite puts frames in, the
// test thread takes them out in order of arrival. A frame carries no link to the call or question
// it answers, so a test takes its reply before it sends the next one.
struct Inbox {
  std::mutex mutex;
  std::condition_variable cv;
  std::deque<Frame> frames;

  void Put(Frame f) {
    std::lock_guard lock(mutex);
    frames.push_back(std::move(f));
    cv.notify_all();
  }
  bool Take(Frame* f) {
    std::unique_lock lock(mutex);
    // The predicate is tested before the first wait, so a frame queued earlier is returned at once
    // and a spurious wakeup goes back to waiting. After 20 s without a frame the result is false
    // and `*f` is left as it was.
    if (!cv.wait_for(lock, std::chrono::seconds(20), [&] { return !frames.empty(); })) return false;
    *f = std::move(frames.front());
    frames.pop_front();
    return true;
  }
};

Inbox g_inbox;  // replies and answers of the peer
pid_t g_peer = -1;

// Two digits per byte, so "GX" gives "4758". The loop variable is unsigned: a byte from 0x80 up
// would otherwise be negative where char is signed, and index before the start of the digits.
std::string Hex(const std::string& s) {
  static const char* d = "0123456789abcdef";
  std::string out;
  for (unsigned char c : s) out += {d[c >> 4], d[c & 15]};
  return out;
}

class Comm : public ::testing::Test {
 public:
  static void SetUpTestSuite() {
    int fds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    // The fork comes before commnode::Start, whose alarm thread and kit state belong to this
    // process alone. The child goes straight on to exec the peer program, which starts a kit of
    // its own.
    g_peer = fork();
    ASSERT_GE(g_peer, 0);
    if (g_peer == 0) {
      close(fds[0]);
      const std::string fd = std::to_string(fds[1]);
      execl(COMM_PEER, COMM_PEER, fd.c_str(), static_cast<char*>(nullptr));
      // Reached when exec failed. _exit skips the exit handlers and buffered output the child
      // inherited from the test process.
      _exit(127);
    }
    // The peer holds its own copy of this end. With this one closed, the end of the peer process
    // shows up as end of file on fds[0].
    close(fds[1]);
    ASSERT_EQ(commnode::Start(fds[0], "1 1"), 0u);
    // Kit messages are delivered on this thread, so a commit can move on while the test thread
    // sleeps or waits in Take. The descriptor is captured by value because `fds` is gone when this
    // function returns.
    std::thread([fd = fds[0]] {
      Frame f;
      while (commwire::Read(fd, &f)) {
        if (f.kind == commwire::kKit)
          commnode::Deliver(f);
        else
          g_inbox.Put(f);
      }
    }).detach();
  }
  static void TearDownTestSuite() {
    commwire::Write(commnode::g_fd, {commwire::kStop, "", "", ""});
    int status = 0;
    // kStop makes the peer's main return, which ends this wait; without that frame a peer still
    // reading its socket would keep it blocked.
    waitpid(g_peer, &status, 0);
  }

 protected:
  // A call in `tid` to the peer, replied and handed to the kit: the peer's
  // status and the result of tran_CommReceivedReply.
  std::pair<encina_status_t, encina_status_t> CallPeer(tran_tid_t tid, commwire::Script script) {
    tran_message_t request = TRAN_MESSAGE_NULL;
    EXPECT_EQ(tran_CommSendingBlindRequest(tid, &request), 0u);
    // The payload of a call is one script byte followed by the kit's request. Serve takes byte 0
    // as the script and hands the rest to its kit.
    std::string bytes(1, static_cast<char>(script));
    bytes += commnode::Bytes(tran_MessageData(request), tran_MessageLength(request));
    tran_MessageDestroy(request);
    return Exchange(bytes, tid);
  }

  // With a tid of 0 the call belongs to no transaction of this side: the peer's status is returned
  // and the reply is not shown to the local kit.
  std::pair<encina_status_t, encina_status_t> Exchange(const std::string& call, tran_tid_t tid) {
    commwire::Write(commnode::g_fd, {commwire::kCall, commnode::LocalApplId(), "1 1", call});
    Frame reply;
    EXPECT_TRUE(g_inbox.Take(&reply));
    // The reply is the decimal status, a blank, then the message, as in "0 " plus bytes. The split
    // is at the first blank because the message is binary and may contain blanks itself. When the
    // peer had no message, the part after the blank is empty.
    const size_t blank = reply.payload.find(' ');
    const encina_status_t peer = static_cast<encina_status_t>(std::stoul(reply.payload.substr(0, blank)));
    std::string message = reply.payload.substr(blank + 1);
    if (!tid) return {peer, 0};
    tran_applId_t id = TRAN_APPL_ID_NULL;
    tran_address_t from = TRAN_ADDRESS_NULL;
    tran_message_t m = TRAN_MESSAGE_NULL;
    tran_ApplIdCons(reply.applId.data(), static_cast<unsigned>(reply.applId.size()), nullptr, &id);
    tran_AddressCons(reply.address.data(), static_cast<unsigned>(reply.address.size()), nullptr, &from);
    tran_MessageCons(message.data(), static_cast<unsigned>(message.size()), nullptr, &m);
    // The request was made without naming a callee. The reply's application id and address now
    // supply it, before the reply itself is handed in.
    EXPECT_EQ(tran_CommIdentifyBlindRequest(commnode::g_service, &id, &from, nullptr, tid), 0u);
    tran_tid_t got = 0;
    const encina_status_t rc = tran_CommReceivedReply(commnode::g_service, &id, &from, nullptr, &m, &got);
    if (rc == 0 || rc == TRAN_ROLLED_BACK) {
      EXPECT_EQ(got, tid);
    }
    tran_ApplIdDestroy(id);
    tran_AddressDestroy(from);
    tran_MessageDestroy(m);
    return {peer, rc};
  }

  // The XA entries the peer's resource manager saw for the caller's tid
  // (starts and ends left out), once they are `expected` or after 10 s.
  std::string PeerEntries(tran_tid_t tid, const std::string& expected) {
    std::string got;
    // The peer's entries may still grow while kit messages travel, so the question is repeated. An
    // expected "" is met by a first answer that is empty.
    for (int i = 0; i < 200; ++i) {
      commwire::Write(commnode::g_fd, {commwire::kAsk, "", "", std::to_string(tid)});
      Frame answer;
      EXPECT_TRUE(g_inbox.Take(&answer));
      got = answer.payload;
      if (got == expected) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return got;
  }

  // Polls for up to 20 s (400 times 50 ms), because an outcome may depend on messages from the
  // peer or a resend from the alarm. On a timeout it returns the last state read, which then fails
  // the caller's comparison.
  static int FinalState(tran_tid_t tid) {
    int state = -1, heuristic = 0;
    for (int i = 0; i < 400; ++i) {
      tran_GetLocalState(tid, &state, &heuristic);
      if (state == TRAN_STATE_COMMIT_COMPLETE || state == TRAN_STATE_ABORT_COMPLETE) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return state;
  }

  // The local counterpart of the peer's Entries, with one addition: a call flagged TMONEPHASE is
  // marked, so "commit(one phase)" can be told from the second phase of "prepare,commit".
  static std::string LocalEntries(tran_tid_t tid) {
    std::string out;
    for (const scripted::Call& c : scripted::CallsOf(tid)) {
      if (c.entry == "start" || c.entry == "end") continue;
      if (!out.empty()) out += ",";
      out += c.entry + (c.flags & TMONEPHASE ? "(one phase)" : "");
    }
    return out;
  }
};

TEST_F(Comm, TwoPhaseCommitBetweenKits) {
  struct Case {
    const char* name;
    commwire::Script script;
    int dropKind;  // an incoming message of this kind is lost once
    encina_status_t replyStatus;
    int state;
    const char* local;
    const char* peer;
  };
  // A drop kind is compared with the second byte of an incoming kit message, and 0 loses nothing.
  // In the no-vote case the peer shows no rollback after its prepare: by answering XA_RBROLLBACK
  // the resource manager has already rolled the branch back.
  const Case cases[] = {
      {"both commit", commwire::kPlain, 0, 0, TRAN_STATE_COMMIT_COMPLETE, "prepare,commit", "prepare,commit"},
      {"the callee votes no", commwire::kVoteNo, 0, 0, TRAN_STATE_ABORT_COMPLETE, "prepare,rollback", "prepare"},
      // Its transaction is gone: the reply carries no message, the request
      // stays unanswered, and the caller cannot commit.
      {"the callee rolled back before its reply", commwire::kRollBackFirst, 0, TRAN_BAD_MESSAGE,
       TRAN_STATE_ABORT_COMPLETE, "rollback", "rollback"},
      {"a lost vote: PREPARE again from the alarm", commwire::kPlain, 4, 0, TRAN_STATE_COMMIT_COMPLETE,
       "prepare,commit", "prepare,commit"},
      {"a lost ACK: COMMIT again, acknowledged", commwire::kPlain, 7, 0, TRAN_STATE_COMMIT_COMPLETE,
       "prepare,commit", "prepare,commit"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tran_tid_t tid = 0;
    ASSERT_EQ(tran_Begin(0, &tid), 0u);
    ASSERT_EQ(threadTid_Begin(tid), 0u);  // a branch here too
    ASSERT_EQ(threadTid_End(), 0u);
    auto [peer, received] = CallPeer(tid, c.script);
    EXPECT_EQ(peer, c.script == commwire::kRollBackFirst ? TRAN_ROLLED_BACK : 0u);
    EXPECT_EQ(received, c.replyStatus);
    // Armed before tran_End, since the reader thread may receive the vote as soon as the commit
    // begins. The call's reply went through the inbox, not through Deliver, so it could not have
    // used up the drop.
    commnode::g_dropKind = c.dropKind;
    const size_t written = commnode::g_written.size();
    tran_End(tid);
    EXPECT_EQ(FinalState(tid), c.state);
    EXPECT_EQ(LocalEntries(tid), c.local);
    EXPECT_EQ(PeerEntries(tid, c.peer), c.peer);
    if (c.state == TRAN_STATE_COMMIT_COMPLETE) {
      // The decision names the subordinate that voted yes.
      std::lock_guard lock(commnode::g_recordsMutex);
      // The count was taken before tran_End, so a larger one means that back() is a record written
      // since then. The text is read from g_written because FinishUpcall erases the entry in
      // g_records.
      ASSERT_GT(commnode::g_written.size(), written);
      const std::string& record = commnode::g_written.back();
      EXPECT_EQ(record.substr(0, 4), "GXTD");
      EXPECT_NE(record.find("2 2"), std::string::npos) << Hex(record);
      EXPECT_TRUE(commnode::g_records.count(tid) == 0);  // forgotten after the last ACK
    }
    // Clears a drop that no message used up, so it cannot hit the next case.
    commnode::g_dropKind = 0;
  }
}

TEST_F(Comm, OnlyTheSuperiorDecidesAndAnUnknownTransactionIsPresumedAborted) {
  // A request of a transaction this side never had: the peer imports it
  // with "1 1" as its superior.
  uint8_t gtrid[16];
  std::mt19937 rng(7);
  for (auto& b : gtrid) b = static_cast<uint8_t>(rng());
  // The header is version 1, kind 1 (a request), value 0 and an id length of 16; the 16 id bytes
  // follow. Changing the kind to 3 below turns the same bytes into a PREPARE.
  std::string request = {1, 1, 0, 16};
  request.append(reinterpret_cast<char*>(gtrid), 16);
  // The tid is the last four bytes of the global id, high byte first: 0, 0, 1, 2 would give 258.
  // It lets PeerEntries ask about a transaction that this side did not begin.
  const tran_tid_t tid = static_cast<tran_tid_t>(gtrid[12]) << 24 | gtrid[13] << 16 | gtrid[14] << 8 | gtrid[15];
  EXPECT_EQ(Exchange(std::string(1, commwire::kPlain) + request, 0).first, 0u);
  std::string prepare = request;
  prepare[1] = 3;
  // PREPARE from another application is not its superior's: nothing moves.
  commwire::Write(commnode::g_fd, {commwire::kKit, "x", "9 9", prepare});
  // The peer handles its frames in the order sent, so even the first answer comes after it has
  // dealt with the foreign PREPARE.
  EXPECT_EQ(PeerEntries(tid, ""), "");
  // From its superior it prepares and votes yes; this side knows nothing of
  // the transaction and answers ABORT.
  commwire::Write(commnode::g_fd, {commwire::kKit, commnode::LocalApplId(), "1 1", prepare});
  EXPECT_EQ(PeerEntries(tid, "prepare,rollback"), "prepare,rollback");
}

TEST_F(Comm, BadMessagesAreRefusedAndChangeNothing) {
  tran_tid_t tid = 0;
  ASSERT_EQ(tran_Begin(0, &tid), 0u);
  tran_tid_t* before = nullptr;
  unsigned count = 0;
  ASSERT_EQ(tran_ListTransactions(&before, &count), 0u);
  tran_TidArrayDestroy(before);
  // A well-formed PREPARE of 20 bytes. The entries below spoil a copy of it in one respect at a
  // time, so a refusal can be traced to that field or length.
  std::string good = {1, 3, 0, 16};
  good.append(16, '\7');
  auto with = [&](size_t at, char v) {
    std::string m = good;
    m[at] = v;
    return m;
  };
  const std::pair<const char*, std::string> bad[] = {
      {"empty", ""},
      {"version 2", with(0, 2)},
      {"kind 0", with(1, 0)},
      {"kind 9", with(1, 9)},
      {"a request through tran_CommReceived", with(1, 1)},
      {"a vote of 3", [&] { std::string m = with(1, 4); m[2] = 3; return m; }()},
      {"a value on PREPARE", with(2, 1)},
      {"a global id of 15 bytes", with(3, 15)},
      {"one byte short", good.substr(0, good.size() - 1)},
      {"one byte more", good + "x"},
  };
  for (const auto& [name, bytes] : bad) {
    SCOPED_TRACE(name);
    // Deliver is called directly instead of sending over the wire, so the kit's status comes back
    // to the test.
    EXPECT_EQ(commnode::Deliver({commwire::kKit, "x", "2 2", bytes}), TRAN_BAD_MESSAGE);
  }
  // The call paths read their own kinds only.
  std::string reply = good;
  reply[1] = 2;
  std::string peer = "2 2";
  tran_address_t from = TRAN_ADDRESS_NULL;
  tran_message_t m = TRAN_MESSAGE_NULL;
  tran_AddressCons(peer.data(), 3, nullptr, &from);
  tran_MessageCons(reply.data(), static_cast<unsigned>(reply.size()), nullptr, &m);
  tran_tid_t got = 0;
  EXPECT_EQ(tran_CommReceivedRequest(commnode::g_service, nullptr, &from, nullptr, &m, &got), TRAN_BAD_MESSAGE);
  tran_message_t none = TRAN_MESSAGE_NULL;
  EXPECT_EQ(tran_CommReceivedReply(commnode::g_service, nullptr, &from, nullptr, &none, &got), TRAN_BAD_MESSAGE);
  tran_AddressDestroy(from);
  tran_MessageDestroy(m);
  tran_tid_t* after = nullptr;
  unsigned countAfter = 0;
  ASSERT_EQ(tran_ListTransactions(&after, &countAfter), 0u);
  tran_TidArrayDestroy(after);
  // An equal count shows that no refused message left an imported transaction behind.
  EXPECT_EQ(countAfter, count);
  tran_Abort(tid);
}

// One kit plays both caller and callee, under the address "1 1" and its own application id. The
// import must find the existing tid, not create a second transaction.
TEST_F(Comm, ARequestBackToItsOwnTransactionAddsNoParticipant) {
  tran_tid_t tid = 0;
  ASSERT_EQ(tran_Begin(0, &tid), 0u);
  // Gives the local resource manager a branch; without one there would be no commit entry to check
  // at the end.
  ASSERT_EQ(threadTid_Begin(tid), 0u);
  ASSERT_EQ(threadTid_End(), 0u);
  tran_message_t request = TRAN_MESSAGE_NULL, reply = TRAN_MESSAGE_NULL;
  ASSERT_EQ(tran_CommSendingBlindRequest(tid, &request), 0u);
  std::string self = "1 1";
  tran_address_t local = TRAN_ADDRESS_NULL;
  tran_AddressCons(self.data(), 3, nullptr, &local);
  tran_applId_t id = TRAN_APPL_ID_NULL;
  ASSERT_EQ(tran_ApplIdLocal(&id), 0u);
  tran_tid_t same = 0, replied = 0;
  EXPECT_EQ(tran_CommReceivedRequest(commnode::g_service, &id, &local, &local, &request, &same), 0u);
  EXPECT_EQ(same, tid);
  EXPECT_EQ(tran_CommSendingReply(commnode::g_service, &id, &local, &local, tid, &reply), 0u);
  EXPECT_EQ(tran_CommIdentifyBlindRequest(commnode::g_service, &id, &local, &local, tid), 0u);
  EXPECT_EQ(tran_CommReceivedReply(commnode::g_service, &id, &local, &local, &reply, &replied), 0u);
  EXPECT_EQ(replied, tid);
  tran_MessageDestroy(request);
  tran_MessageDestroy(reply);
  tran_AddressDestroy(local);
  EXPECT_EQ(tran_End(tid), 0u);
  EXPECT_EQ(FinalState(tid), TRAN_STATE_COMMIT_COMPLETE);
  EXPECT_EQ(LocalEntries(tid), "commit(one phase)");  // alone: no subordinate to prepare
}

// The request is made but not sent, and no reply is handed in, so the call is still open when
// tran_End asks for the commit.
TEST_F(Comm, ACallWhoseReplyNeverCameRollsBack) {
  tran_tid_t tid = 0;
  ASSERT_EQ(tran_Begin(0, &tid), 0u);
  tran_message_t request = TRAN_MESSAGE_NULL;
  ASSERT_EQ(tran_CommSendingBlindRequest(tid, &request), 0u);
  tran_MessageDestroy(request);
  tran_End(tid);
  EXPECT_EQ(FinalState(tid), TRAN_STATE_ABORT_COMPLETE);
}

}  // namespace
