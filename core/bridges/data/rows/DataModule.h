// The rows of com.tavoware.data.DataModule (IGXModuleData), over the Java class C.
#pragma once

// DriverSupported is a Value row, so Java gets the number the operation wrote, not the boolean a
// Flag row would give. The other rows wrap the object from their Out in the Java class named.
#define GX_JBDATA_ROWS_DataModule(C) \
  GX_NATIVE(C, createQuerynative, &IGXModuleData::CreateQuery, (Out), Wrap<"com/tavoware/data/Query">) \
  GX_NATIVE(C, createConnnative, &IGXModuleData::CreateConn, (Int, Int, Com, Out), Wrap<"com/tavoware/data/DataConn">) \
  GX_NATIVE(C, getDriversnative, &IGXModuleData::GetDrivers, (Out), Wrap<"com/tavoware/util/ValList">) \
  GX_NATIVE(C, driverSupportednative, &IGXModuleData::DriverSupported, (Int, Out), Value) \
  GX_NATIVE(C, getDataSourcesnative, &IGXModuleData::GetDataSources, (Int, Int, Out), Wrap<"com/tavoware/util/ValList">)
