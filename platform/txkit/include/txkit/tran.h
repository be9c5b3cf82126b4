/* The transaction service of the kit: start-up, transactions with two-phase
 * commit over the registered XA resource managers (tmxa.h), callbacks at
 * each phase, the thread's association with a transaction, properties,
 * forced outcomes, and the kit's values (addresses, application ids,
 * messages). Every call returns 0 or a status of status.h. */
#ifndef TXKIT_TRAN_H
#define TXKIT_TRAN_H

#include "txkit/status.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Transaction ids: 32-bit, never 0, never given twice by one process. */
typedef unsigned int tran_tid_t;

/* ---- Start ---------------------------------------------------------------
 * tran_StandardEnvironment, then tran_SpecialEnvironment (only the eleventh
 * argument, the alarm upcall, is used: the kit calls it with the
 * microseconds after which it wants tran_Alarm run), then tran_Init, the
 * resource managers (tmxa.h), and tran_Ready, which recovers and opens the
 * kit for transactions (TRAN_ALREADY_READY when it ran before). */
typedef void (*tran_alarmUpcall_t)(unsigned long usec);
typedef void (*tran_restartUpcall_t)(void* arg);

encina_status_t tran_StandardEnvironment(void);
encina_status_t tran_SpecialEnvironment(void* unused1, void* unused2, void* unused3, void* unused4,
                                        void* unused5, void* unused6, void* unused7, void* unused8,
                                        void* unused9, void* unused10, tran_alarmUpcall_t alarm,
                                        void* unused12, void* unused13, void* unused14);
encina_status_t tran_Init(int flags);
encina_status_t tran_Ready(void);
/* Called once during tran_Ready's restart, before any transaction runs. */
encina_status_t tran_CallDuringRestart(tran_restartUpcall_t upcall, void* arg);
/* Whether the kit keeps outcomes that survive a restart (1) or not (0). */
encina_status_t tran_ApplIsRecoverable(int* recoverable);
/* Runs the kit's timed work: phase-2 calls that a resource manager could
 * not take and resource managers that could not be opened. */
encina_status_t tran_Alarm(void);

/* ---- Values ---------------------------------------------------------------
 * Addresses, application ids and messages are byte strings. The Cons calls
 * adopt the buffer: `release` frees it when the value is destroyed (null:
 * the buffer stays the caller's). The Data and Length calls read a value;
 * the null values have no bytes. */
typedef struct tran_address_s* tran_address_t;
typedef struct tran_applId_s* tran_applId_t;
typedef struct tran_message_s* tran_message_t;
typedef void (*tran_release_t)(void* data);

#define TRAN_ADDRESS_NULL ((tran_address_t)0)
#define TRAN_APPL_ID_NULL ((tran_applId_t)0)
#define TRAN_MESSAGE_NULL ((tran_message_t)0)

encina_status_t tran_AddressCons(void* data, unsigned length, tran_release_t release, tran_address_t* out);
/* A copy of the bytes. */
encina_status_t tran_AddressCreate(const void* data, unsigned length, tran_address_t* out);
void* tran_AddressData(tran_address_t value);
unsigned tran_AddressLength(tran_address_t value);
encina_status_t tran_AddressDestroy(tran_address_t value);
int tran_AddressEqual(tran_address_t a, tran_address_t b);

encina_status_t tran_ApplIdCons(void* data, unsigned length, tran_release_t release, tran_applId_t* out);
void* tran_ApplIdData(tran_applId_t value);
unsigned tran_ApplIdLength(tran_applId_t value);
/* TRAN_VALUE_NOT_OWNED for the kit's own id (tran_ApplIdLocal). */
encina_status_t tran_ApplIdDestroy(tran_applId_t value);
int tran_ApplIdEqual(tran_applId_t a, tran_applId_t b);

encina_status_t tran_MessageCons(void* data, unsigned length, tran_release_t release, tran_message_t* out);
void* tran_MessageData(tran_message_t value);
unsigned tran_MessageLength(tran_message_t value);
encina_status_t tran_MessageDestroy(tran_message_t value);
int tran_MessageIdentical(tran_message_t a, tran_message_t b);

/* This process's application id: the kit's id (8 bytes) and its start count
 * (4 bytes, big-endian). The value stays the kit's. */
encina_status_t tran_ApplIdLocal(tran_applId_t* out);

/* ---- Transactions -----------------------------------------------------------
 * tran_Begin(0, &tid) begins a top-level transaction. tran_End asks for its
 * commit, tran_Abort for its rollback. A transaction resolves when it has
 * been ended or aborted, is not prolonged (tran_ProlongResolution) and no
 * thread is associated with it; the thread that makes the last of these
 * true runs the resolution, callbacks included. One resource manager
 * commits in one phase; more are prepared (a read-only one drops out) and
 * committed, or all rolled back when one votes no or fails. */
encina_status_t tran_Begin(tran_tid_t parent, tran_tid_t* tid);
encina_status_t tran_End(tran_tid_t tid);
encina_status_t tran_Abort(tran_tid_t tid);
encina_status_t tran_RequireDistributedOutcome(tran_tid_t tid, int require);
encina_status_t tran_RequestPromptFinish(tran_tid_t tid);
encina_status_t tran_ProlongResolution(tran_tid_t tid, int prolong);

/* Callbacks, each called at most once with its transaction's id, never
 * under a kit lock: BeforeAbort before any branch is rolled back,
 * TransactionallyBeforePrepare before the branches end (the thread may still
 * work in the transaction), AfterResolution once the outcome is decided,
 * AfterFinished once every branch has completed. Their results are not
 * used. TRAN_TOO_LATE once the phase has passed. */
typedef int (*tran_callback_t)(tran_tid_t tid, void* arg);
encina_status_t tran_CallBeforeAbort(tran_tid_t tid, tran_callback_t callback, void* arg);
encina_status_t tran_CallTransactionallyBeforePrepare(tran_tid_t tid, tran_callback_t callback, void* arg);
encina_status_t tran_CallAfterResolution(tran_tid_t tid, tran_callback_t callback, void* arg);
encina_status_t tran_CallAfterFinished(tran_tid_t tid, tran_callback_t callback, void* arg);

/* States. A finished transaction stays readable as 8 or 12. */
enum {
  TRAN_STATE_NONE = 0,
  TRAN_STATE_PRESENT = 1,
  TRAN_STATE_ACTIVE = 2,
  TRAN_STATE_INACTIVE = 3, /* ended, waiting to resolve */
  TRAN_STATE_PREPARING = 4,
  TRAN_STATE_PREPARED = 5,
  TRAN_STATE_COMMITTING = 6, /* every branch voted yes; the decision is being kept */
  TRAN_STATE_COMMITTED = 7,  /* decided; phase 2 runs */
  TRAN_STATE_COMMIT_COMPLETE = 8,
  TRAN_STATE_BEFORE_ABORT = 9,
  TRAN_STATE_ABORTING = 10,
  TRAN_STATE_ABORTED = 11,
  TRAN_STATE_ABORT_COMPLETE = 12,
  TRAN_STATE_FINISHED = 13
};

/* Bits of the heuristic word: a branch completed on its own, or its outcome
 * is unknown. */
enum {
  TRAN_HEURISTIC_COMMIT = 1,
  TRAN_HEURISTIC_ROLLBACK = 2,
  TRAN_HEURISTIC_MIXED = 4,
  TRAN_HEURISTIC_HAZARD = 8
};

encina_status_t tran_GetLocalState(tran_tid_t tid, int* state, int* heuristic);
encina_status_t tran_GetGlobalState(tran_tid_t tid, int* state, int* heuristic);

/* Forcing a transaction whose phase 2 waits for a resource manager
 * (outcome 1: finish now and leave those branches; 2 or 3: record them as
 * heuristically committed or rolled back and finish). Outcome 3 also aborts
 * an undecided transaction. `value` is not used. */
enum { TRAN_FORCE_FINISH = 1, TRAN_FORCE_COMMIT = 2, TRAN_FORCE_ABORT = 3 };
encina_status_t tran_ForciblyFinish(tran_tid_t tid, unsigned value, unsigned outcome);
encina_status_t tran_ForceHeuristicOutcome(tran_tid_t tid, unsigned value, unsigned outcome);

/* ---- Listing and properties ---------------------------------------------------
 * Property keys are two bytes: 00 01 the originating application id, 00 08
 * the branch qualifiers (one value per branch), 00 09 the global
 * transaction identifier (at most 128 bytes). Arrays are freed with their
 * Destroy calls. */
typedef struct tran_propertyKey {
  unsigned char bytes[2];
} tran_propertyKey_t;
typedef struct tran_propertyValue_s* tran_propertyValue_t;

extern const tran_propertyKey_t TRAN_PROPERTY_KEY_ORIGINATOR;
extern const tran_propertyKey_t TRAN_PROPERTY_KEY_BRANCH_QUALIFIERS;
extern const tran_propertyKey_t TRAN_PROPERTY_KEY_GLOBAL_IDENTIFIER;

encina_status_t tran_ListTransactions(tran_tid_t** tids, unsigned* count);
void tran_TidArrayDestroy(tran_tid_t* tids);
encina_status_t tran_PropertyRetrieve(tran_tid_t tid, const tran_propertyKey_t* key, tran_propertyValue_t** values,
                                      unsigned* count);
/* The transactions with a value of `key` equal to `value`. */
encina_status_t tran_PropertySearch(const tran_propertyKey_t* key, tran_propertyValue_t value, tran_tid_t** tids,
                                    unsigned* count);
/* A copy of the bytes. */
encina_status_t tran_PropertyValueCons(const void* data, unsigned length, tran_propertyValue_t* out);
const void* tran_PropertyValueData(tran_propertyValue_t value);
unsigned tran_PropertyValueLength(tran_propertyValue_t value);
void tran_PropertyValueDestroy(tran_propertyValue_t value);
/* Frees the array, not the values in it. */
void tran_PropertyValueArrayDestroy(tran_propertyValue_t* values);

/* ---- Recovery ---------------------------------------------------------------
 * A recovery service keeps the kit's decisions where they survive the
 * process. Once every branch of a transaction has voted yes, the kit hands
 * the service the transaction's decision record through the write upcall;
 * the branches commit only after that upcall returned 0 (any other result
 * rolls the transaction back). After phase 2 the finish upcall tells the
 * service it may forget the record. After a restart the service gives the
 * records back with tran_RecReplay before tran_Ready; tran_Ready then asks
 * every resource manager for its prepared branches (xa_recover), commits
 * those a replayed decision names, rolls back every other branch this kit
 * prepared in an earlier start and leaves other kits' branches alone. A
 * resource manager that cannot be asked is asked again from tran_Alarm.
 * Records handed to an upcall are the service's to destroy. One service
 * per process. */
typedef unsigned int tran_recServiceId_t;
typedef struct tran_logRecord_s* tran_logRecord_t;
typedef const unsigned char* tran_recOptimizations_t;

/* Optimisations the kit may ask of an upcall: bit 0x80 of byte 1 asks
 * that the write need not be forced (the kit asks it for the finish
 * upcall: a lost deletion only replays a finished decision). */
extern const unsigned tran_recOptimizationsSize;
extern const unsigned char tran_recOptimizationsSupported[];

typedef int (*tran_recWriteUpcall_t)(tran_recServiceId_t service, tran_tid_t tid, tran_logRecord_t record,
                                     tran_recOptimizations_t optimizations);
typedef int (*tran_recPrepareUpcall_t)(tran_recServiceId_t service, tran_tid_t tid, tran_logRecord_t record);
typedef int (*tran_recFinishUpcall_t)(tran_recServiceId_t service, tran_tid_t tid,
                                      tran_recOptimizations_t optimizations);

encina_status_t tran_RecInit(tran_recWriteUpcall_t write, tran_recPrepareUpcall_t prepare, void* unused3,
                             void* unused4, tran_recFinishUpcall_t finish, void* unused6, tran_recServiceId_t* id);
/* The service takes part in the transactions it registers with (the
 * flags are kept, not used). */
encina_status_t tran_RecDynamicallyRegisters(tran_recServiceId_t id, int flag1, int flag2, int flag3);
/* The service takes part in a transaction: its prepare upcall runs before
 * the branches vote, its finish upcall after phase 2. */
encina_status_t tran_RecRegister(tran_recServiceId_t id, tran_tid_t tid, int flag1, int flag2, int flag3);
/* The service has nothing to prepare for the transaction. */
encina_status_t tran_RecReadOnly(tran_recServiceId_t id, tran_tid_t tid);
/* Before tran_Ready: a decision record of an earlier start. The
 * transaction is committing under its tid until its branches are found
 * and committed. TRAN_BAD_LOG_RECORD for bytes the kit did not write. */
encina_status_t tran_RecReplay(tran_recServiceId_t id, tran_tid_t tid, tran_logRecord_t record);

/* Records: Cons adopts the bytes (`release` frees them when the record is
 * destroyed; null leaves them the caller's); null when out of memory. */
tran_logRecord_t tran_LogRecordCons(void* data, unsigned length, tran_release_t release);
void* tran_LogRecordData(tran_logRecord_t record);
unsigned tran_LogRecordLength(tran_logRecord_t record);
encina_status_t tran_LogRecordDestroy(tran_logRecord_t record);

/* ---- The thread's association ---------------------------------------------------
 * A stack per thread. threadTid_Begin(tid) pushes the transaction and
 * associates the thread with it (the branches of the resource managers
 * start or resume on this thread); threadTid_Begin(0) pushes none, hiding
 * the one below; threadTid_End pops and restores the one below. A thread
 * that ends leaves its transactions. The push happens even when the
 * association fails, so every Begin is matched by one End. */
encina_status_t threadTid_Begin(tran_tid_t tid);
encina_status_t threadTid_End(void);
/* The top of the calling thread's stack; 0 when none. */
tran_tid_t threadTid_Lookup(void);

#ifdef __cplusplus
}
#endif

#endif
