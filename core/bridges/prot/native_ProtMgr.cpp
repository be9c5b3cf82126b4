// The natives of com.tavoware.prot.ProtMgr: the protocol manager (IGXProtMgr).
#include "com_tavoware_prot_ProtMgr.h"
#include "jbprot.h"

GX_NATIVE(ProtMgr, addProtnative, &IGXProtMgr::AddProt, (Com, Int, Int, Int, Out), Value)
GX_NATIVE(ProtMgr, delProtnative, &IGXProtMgr::DelProt, (Int), Code)
