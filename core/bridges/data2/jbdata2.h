// What the natives of libjbdata2 (com.tavoware.data2) share: the interfaces
// of the JDBC-style family that its rows ask for and pass.
#pragma once

#include "gx/context.h"
#include "gx/data2.h"
#include "gx/jb_shape.h"
#include "gx/value.h"

#define GX_JB_PACKAGE data2

GX_JB_INTERFACE(IGXData2Module);
GX_JB_INTERFACE(IGXDBDriver);
GX_JB_INTERFACE(IGXDBConnection);
GX_JB_INTERFACE(IGXDBStatement);
GX_JB_INTERFACE(IGXDBPreparedStatement);
GX_JB_INTERFACE(IGXDBCallableStatement);
GX_JB_INTERFACE(IGXDBResultSet);
GX_JB_INTERFACE(IGXDBResultSetMetaData);
GX_JB_INTERFACE(IGXDBDatabaseMetaData);
GX_JB_INTERFACE(IGXDBStream);
GX_JB_INTERFACE(IGXError);
GX_JB_INTERFACE(IGXDBError);
GX_JB_INTERFACE(IGXContext);

using namespace gx::jb::shape;
