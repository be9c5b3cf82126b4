// The resolution of a transaction: its commit in one or two phases or its
// rollback, and phase-2 calls retried from tran_Alarm.
#pragma once

#include "transaction.h"

namespace txkit {

// Runs on the calling thread, which has set `resolving`; no lock is held.
void Resolve(const TxnPtr& t);
// Phase 2 of a decided commit, and the rollback; for a subordinate in doubt
// they carry out its superior's decision.
void Commit(const TxnPtr& t);
void Rollback(const TxnPtr& t);

}  // namespace txkit
