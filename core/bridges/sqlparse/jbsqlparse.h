// What the natives of libjbsqlparser (com.tavoware.sqlparse) share.
#pragma once

#include "gx/jb_shape.h"
#include "gx/sqlparser.h"

#define GX_JB_PACKAGE sqlparse

GX_JB_INTERFACE(IGXSQLParser);

using namespace gx::jb::shape;
