// The declaration macros of COM-style classes, the reference count that a
// class's AddRef and Release keep, result codes, the export and assertion
// macros, and the context and session interfaces every extension file
// names.
#pragma once

#include <gxplat.h>

#include "IGXContext.h"
#include "IGXSession2.h"

constexpr HRESULT GXE_SUCCESS = 0;
constexpr HRESULT NOERROR = 0;
constexpr HRESULT GXE_FAIL = 0x80004005;
constexpr HRESULT E_FAIL = 0x80004005;
constexpr HRESULT GXE_INVALID_ARG = 0x80070057;
constexpr HRESULT E_NOINTERFACE = 0x80004002;

#ifndef GXDLLEXPORT
#define GXDLLEXPORT __attribute__((visibility("default")))
#endif

// A failed assertion of the given level with its message.
void GXAssertFailed(int level, const char* message);
#define GXASSERT_ERROR 2
#define GXASSERT(condition, level, message) \
  do {                                      \
    if (!(condition)) GXAssertFailed((level), (message)); \
  } while (0)

#define STDMETHOD(method) virtual HRESULT STDMETHODCALLTYPE method
#define STDMETHOD_(type, method) virtual type STDMETHODCALLTYPE method
#define STDMETHODIMP HRESULT STDMETHODCALLTYPE
#define STDMETHODIMP_(type) type STDMETHODCALLTYPE

struct GXBasic {
  ULONG refs = 1;
};

// The last Release deletes the object. A generated class is the most
// derived one (nothing derives from a module object), so its delete needs
// no virtual destructor; the interfaces it derives from have none.
#define UTILBASE_ADDREF() return ++m_GXBasic.refs
#define UTILBASE_RELEASE()                                            \
  if (--m_GXBasic.refs == 0) {                                       \
    _Pragma("GCC diagnostic push")                                   \
    _Pragma("GCC diagnostic ignored \"-Wdelete-non-virtual-dtor\"")  \
    delete this;                                                     \
    _Pragma("GCC diagnostic pop")                                    \
    return 0;                                                        \
  }                                                                  \
  return m_GXBasic.refs
