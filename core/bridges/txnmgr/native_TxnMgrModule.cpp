// The natives of com.tavoware.txnmgr.TxnMgrModule: the distributed
// transaction manager (IGXTxnMgrModule). registerResourcenative's third
// argument is the resource manager's switch, a pointer: a Java long handed
// on unchanged (trusted in-process code makes it).
#include "com_tavoware_txnmgr_TxnMgrModule.h"
#include "jbtxnmgr.h"

GX_NATIVE(TxnMgrModule, getTxnMgrnative, &IGXTxnMgrModule::GetTxnMgr, (Out), Wrap<"com/tavoware/txnmgr/TxnMgr">)
GX_NATIVE(TxnMgrModule, getTxnAssocMgrnative, &IGXTxnMgrModule::GetTxnAssocMgr, (Out),
          Wrap<"com/tavoware/txnmgr/TxnAssocMgr">)
GX_NATIVE(TxnMgrModule, isXAThreadnative, &IGXTxnMgrModule::IsXAThread, (Out), Value)
GX_NATIVE(TxnMgrModule, finishInitnative, &IGXTxnMgrModule::FinishInit, (), Code)
GX_NATIVE(TxnMgrModule, isGlblTxnSupportednative, &IGXTxnMgrModule::IsGlblTxnSupported, (Out), Value)
GX_NATIVE(TxnMgrModule, registerResourcenative, &IGXTxnMgrModule::RegisterResource, (Str, Str, Address, Int, Out),
          Value)
