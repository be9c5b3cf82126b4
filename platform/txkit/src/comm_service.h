// What the resolution and the recovery ask of the communication service
// (comm.cpp): the messages of two-phase commit between applications.
#pragma once

#include <cstdint>

#include "transaction.h"

namespace txkit {

// Superior: PREPARE to every subordinate that has not voted.
void CommSendPrepare(const TxnPtr& t);
// Superior: waits for every subordinate's vote (resending PREPARE from
// tran_Alarm); false when one voted no, the transaction is aborting, or
// the votes did not come in time. `yes` counts the yes votes.
bool CommAwaitVotes(const TxnPtr& t, unsigned* yes);
// Subordinate: its vote to its superior.
void CommVote(Transaction& t, uint8_t vote);
// Subordinate in doubt: asks its superior from tran_Alarm until told.
void CommAwaitDecision(const TxnPtr& t);
// The decision to the subordinates: COMMIT to those that voted yes (their
// ACKs are awaited), ABORT to those that may be prepared. A subordinate
// that rolls back before it voted votes no.
void CommSendDecision(const TxnPtr& t, bool commit);
// True while subordinates have not acknowledged the commit: the
// transaction finishes at the last ACK.
bool CommAwaitingAcks(Transaction& t);
// The transaction finished: it is forgotten; a subordinate that committed
// in doubt acknowledges.
void CommFinished(Transaction& t, bool committed);
// A replayed transaction with subordinates or in doubt.
void CommRegister(const TxnPtr& t);
// tran_Alarm: resends and queries that are due.
void CommAlarm();
// tran_Ready: starts the queries and resends of replayed transactions.
void CommReady();

}  // namespace txkit
