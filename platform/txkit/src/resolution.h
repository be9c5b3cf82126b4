// The resolution of a transaction: its commit in one or two phases or its
// rollback, and phase-2 calls retried from tran_Alarm.
#pragma once

#include "transaction.h"

namespace txkit {

// Runs on the calling thread, which has set `resolving`; no lock is held.
void Resolve(const TxnPtr& t);

}  // namespace txkit
