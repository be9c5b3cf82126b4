/*
 * Formats a printf-style message on the stack, or in a heap string when it is too long, and writes
 * it to stdout under a lock so that messages of several threads do not mix.
 */
#include "gx/debug_print.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>

int GXPrintf(const char* format, ...) {
  if (!format) return 0;
  char small[512];
  va_list args;
  va_start(args, format);
  va_list again;
  // The first vsnprintf uses up args; a second pass needs its own copy.
  va_copy(again, args);
  int length = std::vsnprintf(small, sizeof small, format, args);
  va_end(args);
  std::string large;
  const char* text = small;
  if (length >= static_cast<int>(sizeof small)) {
    large.resize(static_cast<size_t>(length) + 1);
    std::vsnprintf(large.data(), large.size(), format, again);
    text = large.c_str();
  }
  va_end(again);
  if (length <= 0) return length;
  static std::mutex out;
  std::lock_guard<std::mutex> hold(out);
  std::fwrite(text, 1, static_cast<size_t>(length), stdout);
  std::fflush(stdout);
  return length;
}
