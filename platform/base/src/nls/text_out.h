// Copying answers into callers' fixed buffers: whole or not at all.
#pragma once

#include <string_view>

#include "gx/types.h"

namespace gx::nls {

// Copies `text` and a NUL into `out` (`size` bytes). GXE_POINTER for a null
// buffer, GXE_NLS_NOROOM (and an empty string when size > 0) when it does not
// fit: a cut locale or charset name would name something else.
HRESULT CopyText(std::string_view text, char* out, unsigned long size);
HRESULT CopyText(std::u16string_view text, uint16_t* out, unsigned long units);

}  // namespace gx::nls
