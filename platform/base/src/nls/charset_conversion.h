// Character set conversion over glibc iconv, shared by the NLS functions.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "gx/types.h"

namespace gx::nls {

// The name UTF-16 text in host byte order goes by in the converter.
const char* HostUtf16Charset();

// Whether a name may be handed to the converter at all: 1 to 127 printable
// ASCII characters and no "/" (which would smuggle in converter options such
// as "//IGNORE" that drop input silently).
bool IsAllowedCharsetName(const char* name);

// Converts all of `input` from one character set to another. Fails with
// GXE_NLS_BADCHARSET for a name the converter does not take and with
// GXE_NLS_ILLEGALSEQ for an invalid or incomplete input sequence or a
// character the target cannot hold; `output` is then empty.
HRESULT ConvertCharset(const char* fromCharset, const char* toCharset, std::string_view input,
                       std::string& output);

// UTF-16 helpers over ConvertCharset.
HRESULT ToUtf16(const char* fromCharset, std::string_view input, std::u16string& output);
HRESULT FromUtf16(const char* toCharset, std::u16string_view input, std::string& output);

// Converts into a caller's buffer of `outputSize` bytes as a NUL-terminated
// text; GXE_NLS_NOROOM when it does not fit. The output is empty on failure.
HRESULT ConvertIntoBuffer(const char* input, unsigned long length, const char* inputCharset,
                          char* output, unsigned long outputSize, const char* outputCharset);

}  // namespace gx::nls
