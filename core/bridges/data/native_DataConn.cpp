// The natives of com.tavoware.data.DataConn: a connection (IGXDataConn, IGXSequenceMgr).
#include "com_tavoware_data_DataConn.h"
#include "jbdata.h"

GX_NATIVE(DataConn, setConnPropsnative, &IGXDataConn::SetConnProps, (Com), Code)
GX_NATIVE(DataConn, getConnPropsnative, &IGXDataConn::GetConnProps, (Out), Wrap<"com/tavoware/util/ValList">)
GX_NATIVE(DataConn, getDrivernative, &IGXDataConn::GetDriver, (Out), Value)
GX_NATIVE(DataConn, getConnInfonative, &IGXDataConn::GetConnInfo, (Out), Wrap<"com/tavoware/util/ValList">)
GX_NATIVE(DataConn, getTablenative, &IGXDataConn::GetTable, (Str, Out), Wrap<"com/tavoware/data/Table">)
GX_NATIVE(DataConn, getTablesnative, &IGXDataConn::GetTables, (Str, Str, Str, Out), Wrap<"com/tavoware/util/ValList">)
GX_NATIVE(DataConn, executeQuerynative, &IGXDataConn::ExecuteQuery, (Int, Com, Com, Com, Out), Wrap<"com/tavoware/data/ResultSet">)
GX_NATIVE(DataConn, prepareQuerynative, &IGXDataConn::PrepareQuery, (Int, Com, Com, Com, Out), Wrap<"com/tavoware/data/PreparedQuery">)
GX_NATIVE(DataConn, closeConnnative, &IGXDataConn::CloseConn, (Int), Code)
GX_NATIVE(DataConn, prepareCallnative, &IGXDataConn::PrepareCall, (Int, Com, Com, Com, Out), Wrap<"com/tavoware/data/CallableStmt">)
GX_NATIVE(DataConn, createTriggernative, &IGXDataConn::CreateTrigger, (Str, Str, Str, Str, Str), Code)
GX_NATIVE(DataConn, enableTriggernative, &IGXDataConn::EnableTrigger, (Str, Str), Code)
GX_NATIVE(DataConn, disableTriggernative, &IGXDataConn::DisableTrigger, (Str, Str), Code)
GX_NATIVE(DataConn, dropTriggernative, &IGXDataConn::DropTrigger, (Str, Str), Code)
GX_NATIVE(DataConn, reserveResourcenative, &IGXDataConn::ReserveResource, (Int, Com), Code)
GX_NATIVE(DataConn, freeResourcenative, &IGXDataConn::FreeResource, (Int, Com), Code)
GX_NATIVE(DataConn, createSequencenative, &IGXSequenceMgr::CreateSequence, (Str, Str, Int, Int, Str, Out), Wrap<"com/tavoware/data/Sequence">)
GX_NATIVE(DataConn, getSequencenative, &IGXSequenceMgr::GetSequence, (Str, Str, Out), Wrap<"com/tavoware/data/Sequence">)
GX_JBDATA_ERROR_NATIVES(DataConn, 512)
