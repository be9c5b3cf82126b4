// The natives of com.tavoware.data.DataModuleBC: the data module's binder client holder (IGXBinderClient).
#include "com_tavoware_data_DataModuleBC.h"
#include "jbdata.h"

GX_NATIVE_ON(DataModuleBC, setObjectnative, IGXBinderClient, &IGXObjectClient::SetObject, (Com), Code)
GX_NATIVE_ON(DataModuleBC, getObjectnative, IGXBinderClient, &IGXObjectClient::GetObject, (Out), Wrap<"com/tavoware/types/COM">)
