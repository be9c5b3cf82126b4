/*
 * Forwards XA entries to one recorder that appends the call and then takes the next queued return
 * code. Both switches point at the same functions and share one script, so only the rmid tells
 * their calls apart. Tests queue answers before the kit makes the calls, read the record
 * afterwards, and clear both with Reset so nothing carries over. One mutex guards the record and
 * the queues.
 */
#include "scripted_switch.h"

#include <deque>
#include <map>
#include <mutex>
#include <utility>

#include "txkit/tmxa.h"

namespace scripted {
namespace {

struct Script {
  std::mutex mutex;
  std::vector<Call> calls;
  std::map<std::pair<int, std::string>, std::deque<int>> answers;
};

// Allocated once and not deleted, so calls made while static objects are being destroyed still
// find it.
Script& S() {
  static Script* s = new Script;
  return *s;
}

int Log(int rmid, const char* entry, long flags, const XID* xid) {
  Script& s = S();
  std::lock_guard lock(s.mutex);
  // Recorded before the answer is chosen, so calls that fail are in the record too.
  s.calls.push_back({rmid, entry, flags, xid ? TidOf(xid) : 0});
  auto it = s.answers.find({rmid, entry});
  if (it == s.answers.end() || it->second.empty()) return XA_OK;
  int rc = it->second.front();
  it->second.pop_front();
  return rc;
}

int Open(char*, int rmid, long flags) { return Log(rmid, "open", flags, nullptr); }
int Close(char*, int rmid, long flags) { return Log(rmid, "close", flags, nullptr); }
int Start(XID* x, int rmid, long flags) { return Log(rmid, "start", flags, x); }
int End(XID* x, int rmid, long flags) { return Log(rmid, "end", flags, x); }
int Rollback(XID* x, int rmid, long flags) { return Log(rmid, "rollback", flags, x); }
int Prepare(XID* x, int rmid, long flags) { return Log(rmid, "prepare", flags, x); }
int Commit(XID* x, int rmid, long flags) { return Log(rmid, "commit", flags, x); }
int Recover(XID*, long, int rmid, long flags) {
  int rc = Log(rmid, "recover", flags, nullptr);
  // A nonnegative xa_recover result counts the branches found, so success is 0 and the XID array
  // stays unfilled.
  return rc == XA_OK ? 0 : rc;
}
int Forget(XID* x, int rmid, long flags) { return Log(rmid, "forget", flags, x); }
int Complete(int*, int*, int, long) { return XAER_PROTO; }

xa_switch_t g_static = {"scripted", TMNOFLAGS, 0, Open, Close, Start, End, Rollback, Prepare, Commit, Recover,
                        Forget, Complete};
xa_switch_t g_dynamic = {"scripted-dynamic", TMREGISTER, 0, Open, Close, Start, End, Rollback, Prepare, Commit,
                         Recover, Forget, Complete};

}  // namespace

xa_switch_t* StaticSwitch() { return &g_static; }
xa_switch_t* DynamicSwitch() { return &g_dynamic; }

void Answer(int rmid, const std::string& entry, int rc, int times) {
  Script& s = S();
  std::lock_guard lock(s.mutex);
  for (int i = 0; i < times; ++i) s.answers[{rmid, entry}].push_back(rc);
}

std::vector<Call> CallsOf(tran_tid_t tid) {
  std::vector<Call> out;
  // Calls locks the mutex and returns a copy; holding the lock here as well would deadlock, since
  // std::mutex is not recursive.
  for (const Call& c : Calls())
    if (c.tid == tid) out.push_back(c);
  return out;
}

std::vector<Call> Calls() {
  Script& s = S();
  std::lock_guard lock(s.mutex);
  return s.calls;
}

void Reset() {
  Script& s = S();
  std::lock_guard lock(s.mutex);
  s.calls.clear();
  s.answers.clear();
}

tran_tid_t TidOf(const XID* xid) {
  if (xid->formatID != TMXA_FORMAT_ID || xid->gtrid_length != 16) return 0;
  tran_tid_t tid = 0;
  // Bytes 12 to 15 are read high byte first: 0, 0, 1, 2 give 258. The cast keeps a byte of 0x80 or
  // more from sign-extending over the higher bits.
  for (int i = 12; i < 16; ++i) tid = tid << 8 | static_cast<unsigned char>(xid->data[i]);
  return tid;
}

}  // namespace scripted
