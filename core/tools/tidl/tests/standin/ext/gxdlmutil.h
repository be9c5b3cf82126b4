// What the generated sources of an extension use besides their classes:
// the id comparison, the context of an Init argument and the library's
// lock count.
#pragma once

#include <utilbase.h>

#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif

#define GXGUID_EQUAL(a, b) ((a) == (b))

// The context an Init argument carries, counted; null when none.
IGXContext* GXGetContext(IGXObject* object);
// The count of live objects that keeps the library loaded.
void GXDllLockInc();
void GXDllLockDec();
