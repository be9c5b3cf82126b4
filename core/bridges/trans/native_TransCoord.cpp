// The natives of com.tavoware.trans.TransCoord: a transaction's coordinator
// (IGXTransCoord); the other of comparenative is asked for the same
// interface (a null one passes null).
#include "com_tavoware_trans_TransCoord.h"
#include "jbtrans.h"

GX_NATIVE(TransCoord, getStatnative, &IGXTransCoord::GetStat, (Int, Out), Value)
GX_NATIVE(TransCoord, comparenative, &IGXTransCoord::Compare, (Com, Out), Value)
GX_NATIVE(TransCoord, iDnative, &IGXTransCoord::ID, (Out), Value)
GX_NATIVE(TransCoord, idTopnative, &IGXTransCoord::IDTop, (Out), Value)
GX_NATIVE(TransCoord, registerResourcenative, &IGXTransCoord::RegisterResource, (Com, Out),
          Wrap<"com/tavoware/types/COM">)
