// The text of a message id: its database format filled with the arguments,
// or a plain "message 0x..." line when there is no format to use.
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "gx/msgdb.h"

namespace gx {
namespace {

// With id 0x800B000C and the arguments 5 and "disk" this gives "message 0x800B000C: 5, disk"; with
// none, the head alone.
std::string UnknownMessageText(unsigned long id, const std::vector<MsgArg>& args) {
  char head[32];
  // Where long has 64 bits, the mask drops a sign-extended upper half, so the head is 18
  // characters and fits.
  std::snprintf(head, sizeof head, "message 0x%08lX", id & 0xFFFFFFFFul);
  std::string out = head;
  for (size_t i = 0; i < args.size(); ++i) {
    out += i == 0 ? ": " : ", ";
    if (args[i].kind == MsgArg::Kind::Number)
      out += std::to_string(args[i].number);
    else
      out += args[i].text ? args[i].text : "(null)";
  }
  return out;
}

}  // namespace

std::string FormatMessageById(IGXMsgDB* database, unsigned long id, const std::vector<MsgArg>& args) {
  const char* format = nullptr;
  // A null database, a failed look-up and a null format all fall through to the plain line, so the
  // arguments still show.
  if (database && database->GetMessageText(id, &format) == GX_OK && format)
    return FormatMessageText(format, args);
  return UnknownMessageText(id, args);
}

}  // namespace gx

char* GXGetMsgStrVaArg(IGXMsgDB* database, unsigned long id, va_list args) {
  try {
    std::string text = gx::FormatMessageById(database, id, gx::CollectMsgArgs(args));
    // The caller owns this new[] array; the extra byte takes the terminator that c_str() supplies.
    char* out = new char[text.size() + 1];
    std::memcpy(out, text.c_str(), text.size() + 1);
    return out;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// Unlike GXGetMsgStrVaArg, returns null when the id has no format, before any argument is read.
char* GXGetLogMsgVaArg(IGXMsgDB* database, unsigned long id, unsigned long, unsigned long, va_list args) {
  const char* format = nullptr;
  if (!database || database->GetMessageText(id, &format) != GX_OK || !format) return nullptr;
  try {
    std::string text = gx::FormatMessageText(format, gx::CollectMsgArgs(args));
    char* out = new char[text.size() + 1];
    std::memcpy(out, text.c_str(), text.size() + 1);
    return out;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

char* GXGetMsgStr(IGXMsgDB* database, unsigned long id, ...) {
  va_list args;
  va_start(args, id);
  char* text = GXGetMsgStrVaArg(database, id, args);
  // The callee has consumed `args`, so it is only ended here, not read again.
  va_end(args);
  return text;
}
