// The rows of com.tavoware.data.QueryCopy (IGXCopy), over the Java class C.
#pragma once

#define GX_JBDATA_ROWS_QueryCopy(C) \
  GX_NATIVE(C, copynative, &IGXCopy::Copy, (Int, Out), Wrap<"com/tavoware/types/COM">) \
  GX_NATIVE(C, copyDeepnative, &IGXCopy::CopyDeep, (Int, Out), Wrap<"com/tavoware/types/COM">)
