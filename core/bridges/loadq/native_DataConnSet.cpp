// The natives of com.tavoware.loadq.DataConnSet: a named set of data connections (IGXDataConnSet).
#include "com_tavoware_loadq_DataConnSet.h"
#include "jbloadq.h"

GX_NATIVE(DataConnSet, addConnnative, &IGXDataConnSet::AddConn, (Str, Com), Code)
GX_NATIVE(DataConnSet, getConnnative, &IGXDataConnSet::GetConn, (Str, Out), Wrap<"com/tavoware/data/DataConn">)
GX_NATIVE(DataConnSet, delConnnative, &IGXDataConnSet::DelConn, (Str), Code)
