// The rows of com.tavoware.data.PreparedQuery (IGXPreparedQuery), over the Java class C.
#pragma once

#define GX_JBDATA_ROWS_PreparedQuery(C) \
  GX_NATIVE(C, setParamsnative, &IGXPreparedQuery::SetParams, (Int, Com), Code) \
  GX_NATIVE(C, executenative, &IGXPreparedQuery::Execute, (Int, Com, Com, Com, Out), Wrap<"com/tavoware/data/ResultSet">)
