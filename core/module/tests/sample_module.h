// A minimal module class for the glue tests: counts Init/Uninit, answers
// IGXModule, and lets the test read its state through a plain export.
#pragma once

#include "gx/iids.h"
#include "gx/module.h"
#include "gx/module_glue.h"
#include "gx/object.h"

class SampleModule : public IGXModule {
 public:
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out,
                        {{&IID_IUnknown, static_cast<IGXModule*>(this)},
                         {&IID_IGXObject, static_cast<IGXModule*>(this)},
                         {&IID_IGXModule, static_cast<IGXModule*>(this)}},
                        kCodes);
  }
  GX_REFCOUNTED_IMPL(m_ref)

  HRESULT Init(IGXObject*) override {
    if (m_initCount == 0) ++m_starts;  // the real work happens only once
    ++m_initCount;
    return GX_OK;
  }
  HRESULT Uninit(IGXObject*) override {
    if (m_initCount > 0) --m_initCount;
    return GX_OK;
  }
  virtual ~SampleModule() = default;

  unsigned m_initCount = 0;
  unsigned m_starts = 0;
  static GXCodeSet kCodes;

 private:
  GXDllLock m_lock;
  GXBasic m_ref;
};
