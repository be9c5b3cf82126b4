// The platform names that the C++ files of the interface compiler (tidl)
// use off Windows: the calling-convention and linkage macros of COM-style
// declarations, the scalar type names of the definition language and the
// sequence template. Result codes and ids are those of gx/types.h, so a
// generated header and the server's own interfaces agree on them.
#pragma once

#include <cstdint>

#include "gx/types.h"

#ifndef EXTERN_C
#define EXTERN_C extern "C"
#endif
#ifndef STDMETHODCALLTYPE
#define STDMETHODCALLTYPE
#endif
#ifndef __RPC_FAR
#define __RPC_FAR
#endif
// A function the library exports by its plain name (the Java VM and the
// engines look it up so).
#ifndef GXDLLEXPORT
#define GXDLLEXPORT extern "C" __attribute__((visibility("default")))
#endif
#ifndef SUCCEEDED
#define SUCCEEDED(hr) (static_cast<int32_t>(hr) >= 0)
#endif

typedef int BOOL;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef uint32_t WORD32;
typedef int64_t LongLong;
typedef uint64_t ULongLong;
// The count IUnknown's AddRef and Release answer (gx/unknown.h).
typedef unsigned long ULONG;
typedef unsigned char BYTE;
typedef BYTE* LPBYTE;
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef void* LPVOID;
typedef unsigned char octet;
typedef const IID& REFIID;
typedef const CLSID& REFCLSID;
typedef const GUID& REFGUID;
typedef char CHAR;

// A sequence of the definition language: `length` elements of `buffer`,
// room for `maximum`; a bounded sequence holds at most Bound.
template <class T, unsigned long Bound = 0>
struct sequence {
  unsigned long maximum;
  unsigned long length;
  T* buffer;
};
