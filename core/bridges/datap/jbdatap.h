// What the natives of libjbdatap (com.tavoware.datap) share: the rows of the
// classic result set (RSFilter takes them) and the interfaces of
// hierarchical queries and their template-data face.
#pragma once

#include "gx/eventlog.h"
#include "gx/hierdata.h"
#include "gx/template_data.h"
#include "jbdata.h"

#undef GX_JB_PACKAGE
#define GX_JB_PACKAGE datap

GX_JB_INTERFACE(IGXModuleDataProcess);
GX_JB_INTERFACE(IGXEvalMgrClient);
GX_JB_INTERFACE(IGXEventLogClient);
GX_JB_INTERFACE(IGXHierQuery);
GX_JB_INTERFACE(IGXHierResultSet);
GX_JB_INTERFACE(IGXHierPreparedQuery);
GX_JB_INTERFACE(IGXTemplateData);
