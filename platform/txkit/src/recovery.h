// The kit's side of recovery: the recovery service's upcalls around a
// transaction's decision, replayed decisions, and the scan of the resource
// managers for branches left prepared by an earlier start.
#pragma once

#include "transaction.h"

namespace txkit {

// Hands the decision of a transaction whose `prepared` branches voted yes
// to the recovery service; false when the service did not keep it. True
// at once when no service is registered.
bool LogDecision(Transaction& t, unsigned prepared);
// An imported transaction that voted yes: its prepared record (the global
// id, its superior, its own subordinates that voted yes), forced; false
// when the service did not keep it (or there is none: a subordinate
// without a recovery service cannot promise its vote).
bool LogPrepared(Transaction& t);
// The prepare upcall, for a service that takes part in the transaction.
void PrepareUpcall(Transaction& t);
// The finish upcall, once a kept decision has been carried out.
void FinishUpcall(Transaction& t);
// tran_Ready and tran_Alarm: asks every resource manager not yet asked for
// its prepared branches and completes them; the replayed transactions
// finish once every resource manager has answered. True when done.
bool RecoverBranches();
// Whether a scan has begun and resource managers or replayed transactions wait.
bool RecoveryPending();

}  // namespace txkit
