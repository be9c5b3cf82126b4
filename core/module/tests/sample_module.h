// A minimal module class for the glue tests: counts Init/Uninit, answers
// IGXModule, and lets the test read its state through a plain export.
//
// For tests that run the module inside another process (the engine host):
// when the environment variable GX_SAMPLE_TRACE names a file, every Init and
// Uninit appends a line "<kName> Init" or "<kName> Uninit" to it.
#pragma once

#include <cstdio>
#include <cstdlib>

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
    Trace("Init");
    return GX_OK;
  }
  HRESULT Uninit(IGXObject*) override {
    if (m_initCount > 0) --m_initCount;
    Trace("Uninit");
    return GX_OK;
  }
  virtual ~SampleModule() = default;

  unsigned m_initCount = 0;
  unsigned m_starts = 0;
  static GXCodeSet kCodes;
  static const char* const kName;

 private:
  static void Trace(const char* what) {
    const char* path = std::getenv("GX_SAMPLE_TRACE");
    if (!path || !*path) return;
    if (FILE* f = std::fopen(path, "a")) {
      std::fprintf(f, "%s %s\n", kName, what);
      std::fclose(f);
    }
  }

  GXDllLock m_lock;
  GXBasic m_ref;
};
