// The loader registered before the Java one: "old-known" is present,
// "old-odd" gives a code of its own; counts what it is asked.
#pragma once

#include <atomic>
#include <string>

#include "gx/basic.h"
#include "gx/extensions.h"
#include "gx/object.h"
#include "gx/ptr.h"

inline constexpr HRESULT kOldOdd = 0x80161234;

class OldLoader final : public IGXModuleServiceLoader {
 public:
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out,
                        {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXModule, this},
                         {&IID_IGXModuleServiceLoader, this}});
  }
  GX_REFCOUNTED_IMPL(m_ref)
  HRESULT Init(IGXObject*) override { return GX_OK; }
  HRESULT Uninit(IGXObject*) override { return GX_OK; }
  HRESULT CheckIfLoaded(char* name, char* loaded) override {
    ++checks;
    const std::string n = name ? name : "";
    *loaded = n == "old-known" ? 1 : 0;
    return n == "old-odd" ? kOldOdd : GX_OK;
  }
  HRESULT LoadService(const GUID&) override {
    ++loads;
    return GX_OK;
  }
  std::atomic<int> checks{0}, loads{0};

 private:
  GXBasic m_ref;
};
