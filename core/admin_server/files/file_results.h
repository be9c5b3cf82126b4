// The result texts of the file and registration operations: a message of
// the server's database with its arguments, cut to the 1023 characters of
// the commands' result area.
#pragma once

#include <string>

#include "tas_state.h"

namespace gx::tas {

inline constexpr size_t kResultAreaBytes = 1024;

template <class... Args>
std::string Result(unsigned long id, const Args&... args) {
  std::string text = GXMsgText(g_tas.msgDB.get(), id, args...);
  if (text.size() > kResultAreaBytes - 1) text.resize(kResultAreaBytes - 1);
  return text;
}

}  // namespace gx::tas
