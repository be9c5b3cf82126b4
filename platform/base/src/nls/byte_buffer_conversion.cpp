// GXConvertByteBuffer: a charset conversion into a caller's fixed buffer.
#include <cstring>
#include <string>

#include "charset_conversion.h"
#include "gx/nls.h"

namespace gx::nls {

// The conversion itself, used by the conversion context and by callers that
// have none.
HRESULT ConvertIntoBuffer(const char* input, unsigned long length, const char* inputCharset,
                          char* output, unsigned long outputSize, const char* outputCharset) {
  // Even an empty result needs one byte for its terminator. That byte is written before the input
  // is read, so input and output must not overlap.
  if (!output || outputSize == 0) return GXE_POINTER;
  output[0] = '\0';
  if (!input && length != 0) return GXE_POINTER;
  std::string converted;
  HRESULT hr = ConvertCharset(inputCharset, outputCharset,
                              std::string_view(input ? input : "", length), converted);
  if (GXFailed(hr)) return hr;
  // The extra byte is the terminator: 5 converted bytes need an outputSize of 6. The size is
  // checked before the copy, so a result that does not fit is never cut off in the middle of a
  // character.
  if (converted.size() + 1 > outputSize) return GXE_NLS_NOROOM;
  std::memcpy(output, converted.data(), converted.size());
  output[converted.size()] = '\0';
  return GX_OK;
}

}  // namespace gx::nls

// The context is optional; without one the conversion runs directly, with the same arguments.
HRESULT GXConvertByteBuffer(IGXNLSConversionContext* context, const char* input,
                            unsigned long inputLength, const char* inputCharset, char* output,
                            unsigned long outputSize, const char* outputCharset) {
  if (context)
    return context->ConvertBytes(input, inputLength, inputCharset, output, outputSize,
                                 outputCharset);
  return gx::nls::ConvertIntoBuffer(input, inputLength, inputCharset, output, outputSize,
                                    outputCharset);
}
