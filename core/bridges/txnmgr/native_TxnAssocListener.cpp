// The natives of com.tavoware.txnmgr.TxnAssocListener: a native association
// listener, its completion events (IGXTxnListener) and its associations
// (IGXTxnAssocListener). The committed flag is the int's low byte,
// sign-extended.
#include "com_tavoware_txnmgr_TxnAssocListener.h"
#include "jbtxnmgr.h"

GX_NATIVE(TxnAssocListener, beforeCompletionnative, &IGXTxnListener::BeforeCompletion, (Int), Code)
GX_NATIVE(TxnAssocListener, afterCompletionnative, &IGXTxnListener::AfterCompletion, (Int, Low8), Code)
GX_NATIVE(TxnAssocListener, afterFinishnative, &IGXTxnListener::AfterFinish, (Int), Code)
GX_NATIVE(TxnAssocListener, afterAssociationnative, &IGXTxnAssocListener::AfterAssociation, (Int, Com), Code)
