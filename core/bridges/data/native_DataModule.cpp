// The natives of com.tavoware.data.DataModule: the data module (IGXModuleData).
#include "com_tavoware_data_DataModule.h"
#include "jbdata.h"

GX_NATIVE(DataModule, createQuerynative, &IGXModuleData::CreateQuery, (Out), Wrap<"com/tavoware/data/Query">)
GX_NATIVE(DataModule, createConnnative, &IGXModuleData::CreateConn, (Int, Int, Com, Out), Wrap<"com/tavoware/data/DataConn">)
GX_NATIVE(DataModule, getDriversnative, &IGXModuleData::GetDrivers, (Out), Wrap<"com/tavoware/util/ValList">)
GX_NATIVE(DataModule, driverSupportednative, &IGXModuleData::DriverSupported, (Int, Out), Value)
GX_NATIVE(DataModule, getDataSourcesnative, &IGXModuleData::GetDataSources, (Int, Int, Out), Wrap<"com/tavoware/util/ValList">)
GX_JBDATA_ERROR_NATIVES(DataModule, 512)
