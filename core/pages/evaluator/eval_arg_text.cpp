#include "eval_arg_text.h"

#include <cstring>
#include <functional>

#include "borrowed_interface.h"
#include "gx/iids.h"
#include "gx/ptr.h"

namespace gx::eval {
namespace {

thread_local const LentArgTexts* t_lent = nullptr;

// The recorded characters when `arg` is one of the running call's lent
// arguments (compared by address: the function reads the call's own array;
// std::less orders pointers into different arrays too).
const ArgChars* LentText(const tagGXVAL& arg) {
  const LentArgTexts* call = t_lent;
  if (!call || !call->values) return nullptr;
  const std::less<const tagGXVAL*> before;
  if (before(&arg, call->values) || !before(&arg, call->values + call->count)) return nullptr;
  const ArgChars& chars = call->texts[&arg - call->values];
  return chars.text.data() ? &chars : nullptr;
}

}  // namespace

LentArgScope::LentArgScope(LentArgTexts& call) : m_call(call) {
  m_call.outer = t_lent;
  t_lent = &m_call;
}

LentArgScope::~LentArgScope() { t_lent = m_call.outer; }

std::optional<ArgChars> ArgTextView(const tagGXVAL& arg) {
  const uint16_t type = arg.vt & GXVT_TYPEMASK;
  if (type == GXVT_STR && arg.pstrVal) return ArgChars{arg.pstrVal, true};
  if (type != GXVT_UNKNOWN || !arg.punkVal) return std::nullopt;
  if (const ArgChars* lent = LentText(arg); lent && arg.punkVal) return *lent;
  IGXBuffer* b = nullptr;
  if (Borrow(arg.punkVal, IID_IGXBuffer, &b) != GX_OK || !b) return std::nullopt;
  const char* bytes = reinterpret_cast<const char*>(b->GetAddress());
  if (!bytes) return ArgChars{std::string_view(), false};
  const size_t size = b->GetSize();
  const size_t length = strnlen(bytes, size);
  return ArgChars{std::string_view(bytes, length), length < size};
}

}  // namespace gx::eval
