// The natives of com.tavoware.data.SequenceMgr: the sequences of a connection (IGXSequenceMgr).
#include "com_tavoware_data_SequenceMgr.h"
#include "jbdata.h"

GX_NATIVE(SequenceMgr, createSequencenative, &IGXSequenceMgr::CreateSequence, (Str, Str, Int, Int, Str, Out), Wrap<"com/tavoware/data/Sequence">)
GX_NATIVE(SequenceMgr, getSequencenative, &IGXSequenceMgr::GetSequence, (Str, Str, Out), Wrap<"com/tavoware/data/Sequence">)
