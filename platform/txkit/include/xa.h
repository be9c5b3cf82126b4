/* The X/Open XA interface between a transaction manager and a resource
 * manager: the transaction branch identifier, the switch of entry points a
 * resource manager exports, the flags of the calls and their return codes,
 * with the values the published standard gives them. */
#ifndef GX_XA_H
#define GX_XA_H

#ifdef __cplusplus
extern "C" {
#endif

/* Transaction branch identifier: the global transaction id (gtrid_length
 * bytes) followed by the branch qualifier (bqual_length bytes) in `data`. A
 * formatID of -1 means the null XID. */
#define XIDDATASIZE 128
#define MAXGTRIDSIZE 64
#define MAXBQUALSIZE 64

struct xid_t {
  long formatID;
  long gtrid_length;
  long bqual_length;
  char data[XIDDATASIZE];
};
typedef struct xid_t XID;

/* The resource manager's switch: its name, its capabilities (flags), version
 * 0, and its entry points. An open or close string (xa_info) holds at most
 * MAXINFOSIZE bytes with its terminator. */
#define RMNAMESZ 32
#define MAXINFOSIZE 256

struct xa_switch_t {
  char name[RMNAMESZ];
  long flags;
  long version;
  int (*xa_open_entry)(char* xa_info, int rmid, long flags);
  int (*xa_close_entry)(char* xa_info, int rmid, long flags);
  int (*xa_start_entry)(XID* xid, int rmid, long flags);
  int (*xa_end_entry)(XID* xid, int rmid, long flags);
  int (*xa_rollback_entry)(XID* xid, int rmid, long flags);
  int (*xa_prepare_entry)(XID* xid, int rmid, long flags);
  int (*xa_commit_entry)(XID* xid, int rmid, long flags);
  int (*xa_recover_entry)(XID* xids, long count, int rmid, long flags);
  int (*xa_forget_entry)(XID* xid, int rmid, long flags);
  int (*xa_complete_entry)(int* handle, int* retval, int rmid, long flags);
};

/* Capabilities in the switch's flags. */
#define TMNOFLAGS 0x00000000L    /* none of the below                              */
#define TMREGISTER 0x00000001L   /* the resource manager registers dynamically     */
#define TMNOMIGRATE 0x00000002L  /* no association migration between threads       */
#define TMUSEASYNC 0x00000004L   /* the asynchronous calls are supported            */

/* Flags of the calls. */
#define TMASYNC 0x80000000L      /* run the call asynchronously                     */
#define TMONEPHASE 0x40000000L   /* commit in one phase (xa_commit)                 */
#define TMFAIL 0x20000000L       /* mark the branch rollback-only (xa_end)          */
#define TMNOWAIT 0x10000000L     /* answer XA_RETRY instead of blocking             */
#define TMRESUME 0x08000000L     /* resume a suspended association (xa_start)       */
#define TMSUCCESS 0x04000000L    /* the work of the association is done (xa_end)    */
#define TMSUSPEND 0x02000000L    /* suspend the association (xa_end)                */
#define TMSTARTRSCAN 0x01000000L /* start a recovery scan (xa_recover)              */
#define TMENDRSCAN 0x00800000L   /* end a recovery scan (xa_recover)                */
#define TMMULTIPLE 0x00400000L   /* wait for any asynchronous call (xa_complete)    */
#define TMJOIN 0x00200000L       /* join an existing branch (xa_start)              */
#define TMMIGRATE 0x00100000L    /* the association may migrate (xa_end)           */

/* Answers of ax_reg and ax_unreg (dynamic registration). */
#define TM_JOIN 2
#define TM_RESUME 1
#define TM_OK 0
#define TMER_TMERR -1
#define TMER_INVAL -2
#define TMER_PROTO -3

/* Return codes of the xa_ calls: the branch was rolled back ... */
#define XA_RBBASE 100
#define XA_RBROLLBACK XA_RBBASE       /* for an unspecified reason           */
#define XA_RBCOMMFAIL (XA_RBBASE + 1) /* after a communication failure        */
#define XA_RBDEADLOCK (XA_RBBASE + 2) /* a deadlock was detected              */
#define XA_RBINTEGRITY (XA_RBBASE + 3) /* an integrity check failed          */
#define XA_RBOTHER (XA_RBBASE + 4)    /* for another reason                   */
#define XA_RBPROTO (XA_RBBASE + 5)    /* after a protocol error               */
#define XA_RBTIMEOUT (XA_RBBASE + 6)  /* the branch took too long             */
#define XA_RBTRANSIENT (XA_RBBASE + 7) /* may be retried                      */
#define XA_RBEND XA_RBTRANSIENT

/* ... or it stands as follows. */
#define XA_NOMIGRATE 9 /* resumption must happen where suspension occurred   */
#define XA_HEURHAZ 8   /* it may have been completed heuristically            */
#define XA_HEURCOM 7   /* it was committed heuristically                      */
#define XA_HEURRB 6    /* it was rolled back heuristically                    */
#define XA_HEURMIX 5   /* it was partly committed, partly rolled back         */
#define XA_RETRY 4     /* the call may be retried                             */
#define XA_RDONLY 3    /* it was read-only and has been committed             */
#define XA_OK 0        /* normal execution                                    */
#define XAER_ASYNC -2  /* an asynchronous operation is already outstanding    */
#define XAER_RMERR -3  /* a resource manager error occurred                   */
#define XAER_NOTA -4   /* the XID is not valid                                */
#define XAER_INVAL -5  /* invalid arguments were given                        */
#define XAER_PROTO -6  /* the call came in an improper context                */
#define XAER_RMFAIL -7 /* the resource manager is unavailable                 */
#define XAER_DUPID -8  /* the XID already exists                              */
#define XAER_OUTSIDE -9 /* the resource manager is doing work outside the
                           global transaction                                  */

/* Dynamic registration, provided by the transaction manager. */
int ax_reg(int rmid, XID* xid, long flags);
int ax_unreg(int rmid, long flags);

#ifdef __cplusplus
}
#endif

#endif
