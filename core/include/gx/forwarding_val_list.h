// A value list of another maker, for tests: every call is passed on to a
// list of the base library, and what SetVal is given is counted (the calls,
// and the bytes of the texts it copies). It lives on its user's stack, so
// AddRef and Release count nothing.
#pragma once

#include <cstddef>
#include <cstring>

#include "gx/ptr.h"
#include "gx/value.h"

class GXForwardingValList final : public IGXValList {
 public:
  HRESULT QueryInterface(const GUID& iid, void** out) override { return m_list->QueryInterface(iid, out); }
  unsigned long AddRef() override { return 1; }
  unsigned long Release() override { return 1; }
  HRESULT ResetPosition() override { return m_list->ResetPosition(); }
  HRESULT GetNextKey(char* name, unsigned long size) override { return m_list->GetNextKey(name, size); }
  unsigned long GetCount() override { return m_list->GetCount(); }
  HRESULT GetVal(const char* name, tagGXVAL* out) override { return m_list->GetVal(name, out); }
  HRESULT GetValByRef(const char* name, tagGXVAL* out) override { return m_list->GetValByRef(name, out); }
  HRESULT SetVal(const char* name, const tagGXVAL* value) override {
    ++sets;
    if (value && (value->vt & GXVT_TYPEMASK) == GXVT_STR && value->pstrVal) textBytes += std::strlen(value->pstrVal);
    return m_list->SetVal(name, value);
  }
  HRESULT SetValByRef(const char* name, tagGXVAL* value) override { return m_list->SetValByRef(name, value); }
  HRESULT RemoveVal(const char* name) override { return m_list->RemoveVal(name); }

  int sets = 0;           // SetVal calls
  size_t textBytes = 0;   // bytes of the texts given to SetVal

 private:
  GXPtr<IGXValList> m_list = GXPtr<IGXValList>::Adopt(GXCreateValList());
};
