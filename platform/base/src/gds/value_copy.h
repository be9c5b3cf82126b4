// Copying names and values out to callers' buffers, never past the size they
// give.
#pragma once

#include <string_view>

#include "conf_tree.h"
#include "gx/types.h"

namespace gx::gds {

// A name for an enumeration: *size is the buffer size in; out, the length
// without the zero, or on GXE_GDS_TOOSMALL the size needed with it.
HRESULT CopyNameOut(std::string_view name, char* buffer, unsigned long* size);

// A value as GetValue hands it out (see IGXGDSKey::GetValue).
HRESULT CopyValueOut(const ConfValue& value, unsigned long* type, void* data, unsigned long* size);

// Text with its zero into a buffer of size bytes; GXE_GDS_TOOSMALL when it
// does not fit (the buffer then holds the text cut short, still terminated).
HRESULT CopyTextCut(std::string_view text, char* buffer, unsigned long size);

}  // namespace gx::gds
