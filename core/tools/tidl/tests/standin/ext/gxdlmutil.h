// What the generated sources of an extension use besides their classes:
// result codes, the id comparison, the context of an Init argument and the
// library's lock count.
#pragma once

#include <gxplat.h>

#include "IGXContext.h"

#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif

constexpr HRESULT GXE_SUCCESS = 0;
constexpr HRESULT NOERROR = 0;
constexpr HRESULT GXE_FAIL = 0x80004005;
constexpr HRESULT GXE_INVALID_ARG = 0x80070057;
constexpr HRESULT E_NOINTERFACE = 0x80004002;

#define GXGUID_EQUAL(a, b) ((a) == (b))

// The context an Init argument carries, counted; null when none.
IGXContext* GXGetContext(IGXObject* object);
// The count of live objects that keeps the library loaded.
void GXDllLockInc();
void GXDllLockDec();
