// The registered resource managers and the XA calls on them. Every call
// opens the resource manager on the calling thread first (xa_open), so any
// thread may run a transaction's phase 2.
#pragma once

#include <string>
#include <vector>

#include "thread_state.h"
#include "txkit/tmxa.h"

namespace txkit {

struct ResourceManager {
  int rmid = 0;
  std::string openInfo, closeInfo;
  xa_switch_t* sw = nullptr;
  unsigned long threadMode = 0;

  bool Dynamic() const { return sw->flags & TMREGISTER; }
  bool NoMigrate() const { return sw->flags & TMNOMIGRATE; }
};

// Registered so far; after the registration closes the array no longer
// changes and is read without a lock.
unsigned RmCount();
const ResourceManager& Rm(unsigned index);
// tmxa_Init, or tran_Ready when tmxa_Init was not called.
void CloseRegistration();
// The index of a registered resource manager; -1 when none.
int RmIndex(int rmid);

// The XA calls, after xa_open on this thread when needed (XAER_RMFAIL when
// the resource manager cannot be opened).
int XaStart(unsigned index, XID* xid, long flags);
int XaEnd(unsigned index, XID* xid, long flags);
int XaPrepare(unsigned index, XID* xid);
int XaCommit(unsigned index, XID* xid, long flags);
int XaRollback(unsigned index, XID* xid);
int XaForget(unsigned index, XID* xid);
// Every branch the resource manager holds prepared (at most `max`); false
// when it cannot be asked now.
bool XaRecoverAll(unsigned index, std::vector<XID>* xids, size_t max);

// xa_close of everything the thread opened.
void CloseThreadRms(ThreadState& self);

}  // namespace txkit
