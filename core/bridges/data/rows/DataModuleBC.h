// The rows of com.tavoware.data.DataModuleBC (IGXBinderClient), over the Java class C.
#pragma once

#define GX_JBDATA_ROWS_DataModuleBC(C) \
  GX_NATIVE_ON(C, setObjectnative, IGXBinderClient, &IGXObjectClient::SetObject, (Com), Code) \
  GX_NATIVE_ON(C, getObjectnative, IGXBinderClient, &IGXObjectClient::GetObject, (Out), Wrap<"com/tavoware/types/COM">)
