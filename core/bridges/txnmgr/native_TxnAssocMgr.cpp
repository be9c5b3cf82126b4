// The natives of com.tavoware.txnmgr.TxnAssocMgr: which objects took part in
// which transactions (IGXTxnAssocMgr).
#include "com_tavoware_txnmgr_TxnAssocMgr.h"
#include "jbtxnmgr.h"

GX_NATIVE(TxnAssocMgr, txnAssociatednative, &IGXTxnAssocMgr::TxnAssociated, (Int, Com), Code)
GX_NATIVE(TxnAssocMgr, registerListenernative, &IGXTxnAssocMgr::RegisterListener, (Com), Code)
GX_NATIVE(TxnAssocMgr, getAssociatedTidnative, &IGXTxnAssocMgr::GetAssociatedTid, (Com, Out), Value)
