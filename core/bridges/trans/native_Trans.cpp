// The natives of com.tavoware.trans.Trans: a coordinated transaction (IGXTrans).
#include "com_tavoware_trans_Trans.h"
#include "jbtrans.h"

// Ties each Java native to one IGXTrans method, with the roles of its arguments and the form its
// result takes.
GX_NATIVE(Trans, beginnative, &IGXTrans::Begin, (), Code)
GX_NATIVE(Trans, commitnative, &IGXTrans::Commit, (Int, Out), Wrap<"com/tavoware/types/COM">)
GX_NATIVE(Trans, rollbacknative, &IGXTrans::Rollback, (), Code)
GX_NATIVE(Trans, createTransnative, &IGXTrans::CreateTrans, (Out), Wrap<"com/tavoware/trans/Trans">)
