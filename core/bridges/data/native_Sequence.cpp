// The natives of com.tavoware.data.Sequence: a sequence (IGXSequence).
#include "com_tavoware_data_Sequence.h"
#include "jbdata.h"

GX_NATIVE(Sequence, getNextnative, &IGXSequence::GetNext, (Out), Value)
GX_NATIVE(Sequence, getCurrentnative, &IGXSequence::GetCurrent, (Out), Value)
GX_NATIVE(Sequence, dropnative, &IGXSequence::Drop, (), Code)
GX_JBDATA_ERROR_NATIVES(Sequence, 512)
