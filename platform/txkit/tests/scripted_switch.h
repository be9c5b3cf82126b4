// A scripted XA resource manager for the kit's tests: it logs every call
// (resource manager, entry, flags, the transaction id read back from the
// branch id) and answers XA_OK unless a test queued another answer for the
// entry. One switch serves every resource manager id registered with it;
// the dynamic one has TMREGISTER and joins through ax_reg.
#pragma once

#include <string>
#include <vector>

#include "txkit/tran.h"
#include "xa.h"

namespace scripted {

struct Call {
  int rmid;
  std::string entry;  // "open", "close", "start", "end", "prepare", "commit", "rollback", "forget", "recover"
  long flags;
  tran_tid_t tid;     // 0 when the call carries no branch id
  bool operator==(const Call&) const = default;
};

xa_switch_t* StaticSwitch();
xa_switch_t* DynamicSwitch();

// The next `times` calls of `entry` on `rmid` answer `rc`.
void Answer(int rmid, const std::string& entry, int rc, int times = 1);
// The calls of one transaction, in order.
std::vector<Call> CallsOf(tran_tid_t tid);
// Every call since the last Reset.
std::vector<Call> Calls();
void Reset();

// The transaction id in a branch id the kit made; 0 for another.
tran_tid_t TidOf(const XID* xid);

}  // namespace scripted
