// Typed message arguments: a module passes texts (const char*, std::string)
// and integers as they are, and they become the (type, value) pairs that
// GXLogMsgEL and GXGetMsgStr read, with the closing -1 added. No caller casts
// by hand for a conversion with 'l' (%ld, %lu): every integer goes as a long.
//
//   GXLogMsg(log, db, GXMSG_REQ_REDIRECTED, GX_SEV_INFO, 1, host, port, hops);
//   std::string text = GXMsgText(db, GXM_EVAL_PARSEFAILED, hr);
#pragma once

#include <memory>
#include <string>
#include <tuple>
#include <type_traits>

#include "gx/eventlog.h"
#include "gx/msgdb.h"

namespace gx::logargs {

inline std::tuple<int, const char*> Pair(const char* text) { return {GX_MSGARG_STRING, text}; }
inline std::tuple<int, const char*> Pair(const std::string& text) { return {GX_MSGARG_STRING, text.c_str()}; }
template <class N, std::enable_if_t<std::is_integral_v<N> || std::is_enum_v<N>, int> = 0>
std::tuple<int, long> Pair(N number) {
  return {GX_MSGARG_NUMBER, static_cast<long>(number)};
}

}  // namespace gx::logargs

// GXLogMsgEL with typed arguments. Always 0.
template <class... Args>
HRESULT GXLogMsg(IGXEventLog* log, IGXMsgDB* database, unsigned long id, unsigned long severity,
                 unsigned long flag, const Args&... args) {
  return std::apply(
      [&](auto... flat) { return GXLogMsgEL(log, database, id, severity, flag, flat..., GX_MSGARG_END); },
      std::tuple_cat(gx::logargs::Pair(args)...));
}

// The formatted text of `id` (GXGetMsgStr) with typed arguments; empty only
// when memory runs out.
template <class... Args>
std::string GXMsgText(IGXMsgDB* database, unsigned long id, const Args&... args) {
  std::unique_ptr<char[]> text(std::apply(
      [&](auto... flat) { return GXGetMsgStr(database, id, flat..., GX_MSGARG_END); },
      std::tuple_cat(gx::logargs::Pair(args)...)));
  return text ? std::string(text.get()) : std::string();
}
