/* Transactions between applications: the kit's communication service.
 *
 * A call that carries a transaction to another application takes a request
 * message (tran_CommSendingBlindRequest); the callee's kit imports the
 * caller's global transaction as one local subordinate transaction
 * (tran_CommReceivedRequest: the same tid again for the same global id) and
 * answers with a reply message (tran_CommSendingReply), which makes the
 * callee a participant of the caller's transaction once the caller hands it
 * back (tran_CommIdentifyBlindRequest, tran_CommReceivedReply).
 *
 * The two-phase commit between the kits runs in messages that the kit hands
 * to its user through the send upcall and that the user hands to the other
 * kit with tran_CommReceived: PREPARE to every subordinate, which prepares
 * its branches, forces a prepared record through its recovery service and
 * votes; the superior's decision record names its subordinates; COMMIT or
 * ABORT follows, COMMIT is acknowledged (ACK). Unanswered PREPARE and COMMIT
 * messages are sent again from tran_Alarm. A subordinate that is prepared
 * never decides alone: after a restart it asks its superior (QUERY), which
 * answers from its decisions, or ABORT when it holds none (presumed abort).
 *
 * Messages are byte strings with a version byte; every length is checked,
 * and a message that does not parse is refused with TRAN_BAD_MESSAGE. */
#ifndef TXKIT_COMM_H
#define TXKIT_COMM_H

#include "txkit/tran.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The address family of a communication service: a family byte, a name and
 * a NUL (at most 256 bytes). */
typedef struct tran_addressFamily_s* tran_addressFamily_t;
encina_status_t tran_AddressFamilyCreate(const void* data, unsigned length, tran_addressFamily_t* out);
encina_status_t tran_AddressFamilyDestroy(tran_addressFamily_t family);

typedef unsigned int tran_commService_t;

/* Sends `count` messages, message i to the application of applIds[i] at
 * addresses[i] (applIds[i] may be the null value when not known). The
 * values stay the kit's. Returns 0 when the messages went out; on any other
 * result the kit sends again later. `arg` is not used. Called from the
 * kit's and its callers' threads, several at once, never under a kit lock. */
typedef encina_status_t (*tran_commSendUpcall_t)(void* arg, unsigned count, tran_applId_t* applIds,
                                                 tran_address_t* addresses, tran_message_t* messages);

/* One service per process; TRAN_ALREADY_INITIALIZED for a second. */
encina_status_t tran_CommInit(tran_addressFamily_t* family, tran_commSendUpcall_t send, tran_commService_t* service);
encina_status_t tran_CommServiceAlwaysSendsReply(tran_commService_t service);

/* The caller's side of a call in transaction `tid`: the message that goes
 * with the request (the caller's to destroy). */
encina_status_t tran_CommSendingBlindRequest(tran_tid_t tid, tran_message_t* message);
/* The reply to a request of `tid` comes from the application `applId` at
 * `address`. */
encina_status_t tran_CommIdentifyBlindRequest(tran_commService_t service, tran_applId_t* applId,
                                              tran_address_t* address, tran_address_t* local, tran_tid_t tid);
/* The reply's message: the replying application becomes a participant of
 * the transaction (none when it is this application, its originator or its
 * superior). TRAN_ROLLED_BACK when the callee rolled back: the transaction
 * is then rolled back too. `tid` receives the transaction's id. */
encina_status_t tran_CommReceivedReply(tran_commService_t service, tran_applId_t* applId, tran_address_t* address,
                                       tran_address_t* local, tran_message_t* message, tran_tid_t* tid);

/* The callee's side: the request's message imports the caller's
 * transaction (the caller is `applId` at `address`); `tid` receives the
 * local transaction. A request of this application's own transaction maps
 * to that transaction. TRAN_ROLLED_BACK when the imported transaction has
 * been rolled back here. */
encina_status_t tran_CommReceivedRequest(tran_commService_t service, tran_applId_t* applId, tran_address_t* address,
                                         tran_address_t* local, tran_message_t* message, tran_tid_t* tid);
/* The message that goes with the reply to the caller (the caller's to
 * destroy). TRAN_ROLLED_BACK when the transaction has been rolled back here
 * (the message says so); TRAN_UNKNOWN_TID when it is not known (no
 * message). */
encina_status_t tran_CommSendingReply(tran_commService_t service, tran_applId_t* applId, tran_address_t* address,
                                      tran_address_t* local, tran_tid_t tid, tran_message_t* message);

/* A message of another kit, from the application `applId` at `address`.
 * 0 when the kit took it; TRAN_BAD_MESSAGE when it does not parse or is no
 * message of this call; TRAN_NOT_READY before tran_Ready (the sender sends
 * again). `unused` is not used. */
encina_status_t tran_CommReceived(tran_commService_t service, tran_applId_t* applId, tran_address_t* address,
                                  tran_address_t* local, tran_message_t* message, void* unused);

#ifdef __cplusplus
}
#endif

#endif
