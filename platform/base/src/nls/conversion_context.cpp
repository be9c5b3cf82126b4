/*
 * Lets GXConvertByteBuffer reach the conversion through an interface: ConvertBytes passes its
 * arguments unchanged to ConvertIntoBuffer, so a call with this context and a call with a null one
 * give the same output and the same error codes.
 */
#include "conversion_context.h"

#include "charset_conversion.h"
#include "gx/iids.h"

namespace gx::nls {

HRESULT GXNLSConversionContext::QueryInterface(const GUID& iid, void** out) {
  return GXQueryTable(iid, out,
                      {{&IID_IUnknown, this},
                       {&IID_IGXObject, this},
                       {&IID_IGXNLSConversionContext, this}});
}

HRESULT GXNLSConversionContext::ConvertBytes(const char* input, unsigned long length,
                                             const char* inputCharset, char* output,
                                             unsigned long outputSize,
                                             const char* outputCharset) {
  return ConvertIntoBuffer(input, length, inputCharset, output, outputSize, outputCharset);
}

}  // namespace gx::nls
