// The natives of com.tavoware.trans.TransCoordELC: the coordinator's event
// log holder (IGXEventLogClient).
#include "com_tavoware_trans_TransCoordELC.h"
#include "jbtrans.h"

GX_HOLDER_NATIVES(TransCoordELC, IGXEventLogClient)
