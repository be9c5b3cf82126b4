// The conversion context that environments hand out for GXConvertByteBuffer.
#pragma once

#include "gx/basic.h"
#include "gx/nls.h"
#include "gx/object.h"

namespace gx::nls {

// Holds no state: every conversion opens its own converter, so one context
// may serve any number of threads at once.
class GXNLSConversionContext final : public IGXNLSConversionContext {
 public:
  HRESULT QueryInterface(const GUID& iid, void** out) override;
  GX_REFCOUNTED_IMPL(m_ref)
  HRESULT ConvertBytes(const char* input, unsigned long length, const char* inputCharset,
                       char* output, unsigned long outputSize,
                       const char* outputCharset) override;

 private:
  ~GXNLSConversionContext() = default;
  GXBasic m_ref;
};

}  // namespace gx::nls
