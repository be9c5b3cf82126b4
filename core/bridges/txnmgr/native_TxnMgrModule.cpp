// The natives of com.tavoware.txnmgr.TxnMgrModule: the distributed
// transaction manager (IGXTxnMgrModule). registerResourcenative's third
// argument names the resource manager's switch (SwitchName): a name the
// process does not export as a switch registers nothing and answers 0.
#include "com_tavoware_txnmgr_TxnMgrModule.h"
#include "jbtxnmgr.h"
#include "xa_switch_name.h"

GX_NATIVE(TxnMgrModule, getTxnMgrnative, &IGXTxnMgrModule::GetTxnMgr, (Out), Wrap<"com/tavoware/txnmgr/TxnMgr">)
GX_NATIVE(TxnMgrModule, getTxnAssocMgrnative, &IGXTxnMgrModule::GetTxnAssocMgr, (Out),
          Wrap<"com/tavoware/txnmgr/TxnAssocMgr">)
GX_NATIVE(TxnMgrModule, isXAThreadnative, &IGXTxnMgrModule::IsXAThread, (Out), Value)
GX_NATIVE(TxnMgrModule, finishInitnative, &IGXTxnMgrModule::FinishInit, (), Code)
GX_NATIVE(TxnMgrModule, isGlblTxnSupportednative, &IGXTxnMgrModule::IsGlblTxnSupported, (Out), Value)
GX_NATIVE(TxnMgrModule, registerResourcenative, &IGXTxnMgrModule::RegisterResource, (Str, Str, SwitchName, Int, Out),
          Value)
