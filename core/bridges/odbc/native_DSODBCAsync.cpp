// The natives of com.tavoware.odbc.DSODBCAsync: the ODBC driver's asynchronous operations (IGXAsyncDAEOp).
#include "com_tavoware_odbc_DSODBCAsync.h"
#include "jbodbc.h"
#include "async_query.h"

// Inserts, updates and deletes forward straight to the interface and return its code; the query
// goes through AsyncQuerynative, because its result set arrives after the call returns. Arguments
// are numbered from the last: a5 is the flags, a1 the owner.
GX_JB_DEFINE(DSODBCAsync, asyncQuerynative, jobject, GX_JB_EACH(GX_JB_PARAM, Int, Com, Com, Com, Com),
             GX_JB_EACH(GX_JB_ARG, Int, Com, Com, Com, Com), gx::jb::odbc::AsyncQuerynative(Object, a5, a4, a3, a2, a1))
GX_NATIVE(DSODBCAsync, asyncInsertnative, &IGXAsyncDAEOp::AsyncInsert, (Int, Com, Com), Code)
GX_NATIVE(DSODBCAsync, asyncUpdatenative, &IGXAsyncDAEOp::AsyncUpdate, (Int, Com, Com, Str), Code)
GX_NATIVE(DSODBCAsync, asyncDeletenative, &IGXAsyncDAEOp::AsyncDelete, (Int, Com, Com, Str), Code)
