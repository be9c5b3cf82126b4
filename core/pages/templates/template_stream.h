// GXTemplateStream: what the generator writes its output to (the sink over
// the caller's IGXStream, or filters in front of it), and the text of a value
// buffer as every writer reads it.
#pragma once

#include <cstring>
#include <string_view>

#include "gx/value.h"

class GXTemplateStream {
 public:
  virtual ~GXTemplateStream() = default;
  virtual void Write(const char* text, size_t length) = 0;
  virtual void Write(IGXBuffer* buffer) = 0;
};

namespace gx::tmpl {

// A value's text: its bytes up to the first zero byte, never past GetSize()
// (values from maps and data need not carry a terminator). Empty for a
// buffer without bytes.
inline std::string_view BufferText(IGXBuffer* buffer) {
  const uint8_t* bytes = buffer ? buffer->GetAddress() : nullptr;
  if (!bytes) return {};
  const char* text = reinterpret_cast<const char*>(bytes);
  const size_t size = buffer->GetSize();
  const void* zero = std::memchr(text, '\0', size);
  return {text, zero ? static_cast<size_t>(static_cast<const char*>(zero) - text) : size};
}

}  // namespace gx::tmpl
