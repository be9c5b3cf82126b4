// The natives of com.tavoware.txnmgr.TxnMgr: the calling thread's
// transaction service (IGXTxnMgr). Flags come back as ints, the byte
// sign-extended; a global id whose length passes its record is null.
#include "com_tavoware_txnmgr_TxnMgr.h"
#include "jbtxnmgr.h"

// Maps the Java natives one to one onto IGXTxnMgr methods. In each row the parenthesised roles
// stand for the method's parameters in order, and the last entry says how the outcome goes back:
// Code where the row has no Out, Value or Record where it has one. In getTidStatusnative, for
// example, Java gives the one Int, and the Out parameter supplies the result. The rows share no
// state, so their order does not matter.
GX_NATIVE(TxnMgr, beginnative, &IGXTxnMgr::Begin, (), Code)
GX_NATIVE(TxnMgr, commitnative, &IGXTxnMgr::Commit, (), Code)
GX_NATIVE(TxnMgr, rollbacknative, &IGXTxnMgr::Rollback, (), Code)
GX_NATIVE(TxnMgr, rollbackTidnative, &IGXTxnMgr::RollbackTid, (Int), Code)
GX_NATIVE(TxnMgr, associatenative, &IGXTxnMgr::Associate, (Int), Code)
GX_NATIVE(TxnMgr, disassociatenative, &IGXTxnMgr::Disassociate, (), Code)
GX_NATIVE(TxnMgr, getTidnative, &IGXTxnMgr::GetTid, (Out), Value)
GX_NATIVE(TxnMgr, getGlobalTidnative, &IGXTxnMgr::GetGlobalTid, (Int, Out), Record)
GX_NATIVE(TxnMgr, getStatusnative, &IGXTxnMgr::GetStatus, (Out), Value)
GX_NATIVE(TxnMgr, getTidStatusnative, &IGXTxnMgr::GetTidStatus, (Int, Out), Value)
GX_NATIVE(TxnMgr, setRollbackOnlynative, &IGXTxnMgr::SetRollbackOnly, (), Code)
GX_NATIVE(TxnMgr, checkIfRolledBacknative, &IGXTxnMgr::CheckIfRolledBack, (Int, Out), Value)
GX_NATIVE(TxnMgr, setTimeOutnative, &IGXTxnMgr::SetTimeOut, (Int), Code)
GX_NATIVE(TxnMgr, setTxnTimeOutnative, &IGXTxnMgr::SetTxnTimeOut, (Int, Int), Code)
GX_NATIVE(TxnMgr, registerListenernative, &IGXTxnMgr::RegisterListener, (Com), Code)
GX_NATIVE(TxnMgr, registerResourcenative, &IGXTxnMgr::RegisterResource, (Com), Code)
GX_NATIVE(TxnMgr, handleTxnArrivalnative, &IGXTxnMgr::HandleTxnArrival, (Int), Code)
GX_NATIVE(TxnMgr, getGlobConnCountnative, &IGXTxnMgr::GetGlobConnCount, (Out), Value)
