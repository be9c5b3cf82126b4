// The declaration macros of COM-style classes and the reference count
// that a class's AddRef and Release keep.
#pragma once

#include <gxplat.h>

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
