// The natives of com.tavoware.loadq.LoadQueryModule: the query file loader (IGXModuleLoadQuery, IGXDataConnSetFactory).
#include "com_tavoware_loadq_LoadQueryModule.h"
#include "jbloadq.h"

GX_NATIVE(LoadQueryModule, createDataConnSetnative, &IGXDataConnSetFactory::CreateDataConnSet, (Int, Out), Wrap<"com/tavoware/loadq/DataConnSet">)
GX_NATIVE(LoadQueryModule, loadHierQuerynative, &IGXModuleLoadQuery::LoadHierQuery, (Str, Com, Int, Com, Out), Wrap<"com/tavoware/datap/HierQuery">)
GX_NATIVE(LoadQueryModule, loadQuerynative, &IGXModuleLoadQuery::LoadQuery, (Str, Str, Int, Com, Out), Wrap<"com/tavoware/data/Query">)
