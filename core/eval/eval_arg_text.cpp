/*
 * Reads an argument's text into a string of its own, ending a buffer's bytes at the first NUL or
 * at its size; a buffer without an address gives empty text, not nullopt.
 */
#include "eval_arg_text.h"

#include <cstring>

#include "gx/iids.h"
#include "borrowed_interface.h"
#include "gx/ptr.h"

namespace gx::eval {

std::optional<std::string> ArgText(const tagGXVAL& arg) {
  const uint16_t type = arg.vt & GXVT_TYPEMASK;
  if (type == GXVT_STR && arg.pstrVal) return std::string(arg.pstrVal);
  if (type != GXVT_UNKNOWN || !arg.punkVal) return std::nullopt;
  IGXBuffer* b = nullptr;
  if (Borrow(arg.punkVal, IID_IGXBuffer, &b) != GX_OK || !b) return std::nullopt;
  const char* bytes = reinterpret_cast<const char*>(b->GetAddress());
  if (!bytes) return std::string();
  return std::string(bytes, strnlen(bytes, b->GetSize()));
}

}  // namespace gx::eval
