// The natives of the operations of IGXDBDriver, over the Java class C.
#pragma once

#define GX_JBDATA2_ROWS_Driver(C) \
  GX_NATIVE_CHECKED(C, connectnative, &IGXDBDriver::Connect, (Str, Com, Out), (PresentAt<1>), Wrap<"com/tavoware/data2/JDBCConnection">) \
  GX_NATIVE(C, getPropertyInfonative, &IGXDBDriver::GetPropertyInfo, (Str, Com, Out), Wrap<"com/tavoware/util/ValList">) \
  GX_NATIVE(C, getMajorVersionnative, &IGXDBDriver::GetMajorVersion, (Out), Value) \
  GX_NATIVE(C, getMinorVersionnative, &IGXDBDriver::GetMinorVersion, (Out), Value)
