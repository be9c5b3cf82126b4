// The rows of com.tavoware.data.DataConn (IGXDataConn, IGXSequenceMgr), over the Java class C and the wrapper classes of prepared queries and calls.
#pragma once

// PreparedWrap and CallableWrap go straight into Wrap<>, so the including file picks the Java
// classes for prepareQuery and prepareCall, while the other rows name theirs here. The items in
// parentheses follow the operation's own parameter order, with Out where a result pointer stands,
// so a changed signature means a changed row. The last two rows call IGXSequenceMgr rather than
// IGXDataConn and repeat those of GX_JBDATA_ROWS_SequenceMgr; a change to CreateSequence or
// GetSequence has to be made in both places.
#define GX_JBDATA_ROWS_DataConn(C, PreparedWrap, CallableWrap) \
  GX_NATIVE(C, setConnPropsnative, &IGXDataConn::SetConnProps, (Com), Code) \
  GX_NATIVE(C, getConnPropsnative, &IGXDataConn::GetConnProps, (Out), Wrap<"com/tavoware/util/ValList">) \
  GX_NATIVE(C, getDrivernative, &IGXDataConn::GetDriver, (Out), Value) \
  GX_NATIVE(C, getConnInfonative, &IGXDataConn::GetConnInfo, (Out), Wrap<"com/tavoware/util/ValList">) \
  GX_NATIVE(C, getTablenative, &IGXDataConn::GetTable, (Str, Out), Wrap<"com/tavoware/data/Table">) \
  GX_NATIVE(C, getTablesnative, &IGXDataConn::GetTables, (Str, Str, Str, Out), Wrap<"com/tavoware/util/ValList">) \
  GX_NATIVE(C, executeQuerynative, &IGXDataConn::ExecuteQuery, (Int, Com, Com, Com, Out), Wrap<"com/tavoware/data/ResultSet">) \
  GX_NATIVE(C, prepareQuerynative, &IGXDataConn::PrepareQuery, (Int, Com, Com, Com, Out), Wrap<PreparedWrap>) \
  GX_NATIVE(C, closeConnnative, &IGXDataConn::CloseConn, (Int), Code) \
  GX_NATIVE(C, prepareCallnative, &IGXDataConn::PrepareCall, (Int, Com, Com, Com, Out), Wrap<CallableWrap>) \
  GX_NATIVE(C, createTriggernative, &IGXDataConn::CreateTrigger, (Str, Str, Str, Str, Str), Code) \
  GX_NATIVE(C, enableTriggernative, &IGXDataConn::EnableTrigger, (Str, Str), Code) \
  GX_NATIVE(C, disableTriggernative, &IGXDataConn::DisableTrigger, (Str, Str), Code) \
  GX_NATIVE(C, dropTriggernative, &IGXDataConn::DropTrigger, (Str, Str), Code) \
  GX_NATIVE(C, reserveResourcenative, &IGXDataConn::ReserveResource, (Int, Com), Code) \
  GX_NATIVE(C, freeResourcenative, &IGXDataConn::FreeResource, (Int, Com), Code) \
  GX_NATIVE(C, createSequencenative, &IGXSequenceMgr::CreateSequence, (Str, Str, Int, Int, Str, Out), Wrap<"com/tavoware/data/Sequence">) \
  GX_NATIVE(C, getSequencenative, &IGXSequenceMgr::GetSequence, (Str, Str, Out), Wrap<"com/tavoware/data/Sequence">)
