// The few platform names the generated interface headers use, for the
// compile check of tidl's output off Windows.
#pragma once

#ifndef GX_STANDIN_PLATFORM
#define GX_STANDIN_PLATFORM

typedef long HRESULT;
typedef int BOOL;
typedef unsigned long DWORD;
typedef unsigned short WORD;
typedef unsigned int WORD32;
typedef long long LongLong;
typedef unsigned long long ULongLong;
typedef unsigned long ULONG;
typedef unsigned char BYTE;
typedef BYTE* LPBYTE;
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef void* LPVOID;
typedef unsigned char octet;
struct IID {
  unsigned long Data1;
  unsigned short Data2, Data3;
  unsigned char Data4[8];
};
typedef const IID& REFIID;
typedef IID CLSID;
#define EXTERN_C extern "C"
#define STDMETHODCALLTYPE
#define __RPC_FAR

#endif
