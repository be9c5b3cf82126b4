// Formatting a message text from typed arguments.
//
// The format comes from a database file, so it is treated as untrusted: each
// conversion is parsed here, rebuilt from known-safe characters and handed to
// snprintf with exactly one value of the type the rebuilt conversion expects.
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "gx/msgdb.h"

namespace gx {
namespace {

// Bounds a width or precision so a line like "%999999999d" cannot make the
// server allocate gigabytes.
constexpr int kMaxField = 4096;
constexpr size_t kMaxArgs = 64;

enum class Length { None, Short, Long };

struct Conversion {
  std::string flags;
  int width = -1;      // -1: none
  int precision = -1;  // -1: none
  Length length = Length::None;
  char conv = 0;
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int ClampField(long v) { return v > kMaxField ? kMaxField : static_cast<int>(v); }

// Reads digits at `pos`; returns -1 when there are none.
int ReadNumber(std::string_view f, size_t& pos) {
  if (pos >= f.size() || !IsDigit(f[pos])) return -1;
  long v = 0;
  while (pos < f.size() && IsDigit(f[pos])) {
    if (v <= kMaxField) v = v * 10 + (f[pos] - '0');
    ++pos;
  }
  return ClampField(v);
}

class ArgCursor {
 public:
  explicit ArgCursor(const std::vector<MsgArg>& args) : m_args(args) {}
  const MsgArg* Next() { return m_next < m_args.size() ? &m_args[m_next++] : nullptr; }

 private:
  const std::vector<MsgArg>& m_args;
  size_t m_next = 0;
};

// A '*' width or precision takes a number argument; anything else leaves the
// field unset.
int StarField(ArgCursor& args, bool& leftAlign) {
  const MsgArg* a = args.Next();
  if (!a || a->kind != MsgArg::Kind::Number) return -1;
  long v = a->number;
  if (v < 0) {
    leftAlign = true;
    v = v == LONG_MIN ? kMaxField : -v;
  }
  return ClampField(v);
}

void ReadLength(std::string_view f, size_t& pos, Length& length) {
  while (pos < f.size()) {
    char c = f[pos];
    if (c == 'h') {
      if (length == Length::None) length = Length::Short;
    } else if (c == 'l' || c == 'q' || c == 'j' || c == 'z' || c == 't' || c == 'L') {
      length = Length::Long;
    } else {
      return;
    }
    ++pos;
  }
}

// Parses the conversion that starts after a '%' at `pos`; false when the
// text ends inside it. Star fields take their arguments here, in order.
bool ParseConversion(std::string_view f, size_t& pos, ArgCursor& args, Conversion& c) {
  while (pos < f.size() && std::strchr("-+ 0#'", f[pos])) {
    if (f[pos] != '\'') c.flags += f[pos];
    ++pos;
  }
  bool leftAlign = false;
  if (pos < f.size() && f[pos] == '*') {
    ++pos;
    c.width = StarField(args, leftAlign);
  } else {
    c.width = ReadNumber(f, pos);
  }
  if (leftAlign) c.flags += '-';
  if (pos < f.size() && f[pos] == '.') {
    ++pos;
    bool ignored = false;
    if (pos < f.size() && f[pos] == '*') {
      ++pos;
      c.precision = StarField(args, ignored);
    } else {
      c.precision = ReadNumber(f, pos);
      if (c.precision < 0) c.precision = 0;
    }
  }
  ReadLength(f, pos, c.length);
  if (pos >= f.size()) return false;
  c.conv = f[pos++];
  return true;
}

// Keeps only the flags that are defined for the conversion.
std::string KeptFlags(const std::string& flags, const char* allowed) {
  std::string kept;
  for (char ch : flags)
    if (std::strchr(allowed, ch) && kept.find(ch) == std::string::npos) kept += ch;
  return kept;
}

std::string ConversionText(const std::string& flags, int width, int precision, const char* length, char conv) {
  std::string s = "%" + flags;
  if (width >= 0) s += std::to_string(width);
  if (precision >= 0) s += "." + std::to_string(precision);
  return s + length + conv;
}

template <class T>
void AppendPrintf(std::string& out, const std::string& conversion, T value) {
  char small[128];
  int n = std::snprintf(small, sizeof small, conversion.c_str(), value);
  if (n < 0) return;
  if (static_cast<size_t>(n) < sizeof small) {
    out.append(small, static_cast<size_t>(n));
    return;
  }
  std::string big(static_cast<size_t>(n) + 1, '\0');
  std::snprintf(big.data(), big.size(), conversion.c_str(), value);
  out.append(big.data(), static_cast<size_t>(n));
}

void AppendString(std::string& out, const Conversion& c, const char* text) {
  AppendPrintf(out, ConversionText(KeptFlags(c.flags, "-"), c.width, c.precision, "", 's'), text ? text : "(null)");
}

void AppendSigned(std::string& out, const Conversion& c, char conv, long v) {
  std::string flags = KeptFlags(c.flags, "-+ 0");
  if (c.length == Length::Long)
    AppendPrintf(out, ConversionText(flags, c.width, c.precision, "ll", conv), static_cast<long long>(v));
  else
    AppendPrintf(out, ConversionText(flags, c.width, c.precision, c.length == Length::Short ? "h" : "", conv),
                 static_cast<int>(v));
}

void AppendUnsigned(std::string& out, const Conversion& c, long v) {
  std::string flags = KeptFlags(c.flags, c.conv == 'u' ? "-0" : "-0#");
  if (c.length == Length::Long)
    AppendPrintf(out, ConversionText(flags, c.width, c.precision, "ll", c.conv), static_cast<unsigned long long>(v));
  else
    AppendPrintf(out, ConversionText(flags, c.width, c.precision, c.length == Length::Short ? "h" : "", c.conv),
                 static_cast<unsigned>(v));
}

// A number argument for conversion `c`.
void AppendNumber(std::string& out, const Conversion& c, long v) {
  switch (c.conv) {
    case 'd': case 'i':
      AppendSigned(out, c, c.conv, v);
      break;
    case 'o': case 'u': case 'x': case 'X':
      AppendUnsigned(out, c, v);
      break;
    case 'c':
      if (static_cast<unsigned char>(v) != 0)
        AppendPrintf(out, ConversionText(KeptFlags(c.flags, "-"), c.width, -1, "", 'c'), static_cast<int>(v & 0xFF));
      break;
    case 'p':
      AppendPrintf(out, ConversionText(KeptFlags(c.flags, "-"), c.width, -1, "", 'p'),
                   reinterpret_cast<void*>(static_cast<uintptr_t>(v)));
      break;
    case 'e': case 'E': case 'f': case 'F': case 'g': case 'G': case 'a': case 'A':
      AppendPrintf(out, ConversionText(KeptFlags(c.flags, "-+ 0#"), c.width, c.precision, "", c.conv),
                   static_cast<double>(v));
      break;
    default:  // 's': the number as it stands
      AppendSigned(out, Conversion{c.flags, c.width, -1, Length::Long, 'd'}, 'd', v);
      break;
  }
}

bool IsKnownConversion(char conv) { return conv && std::strchr("diouxXcspeEfFgGaAn", conv); }

// One conversion that starts at the '%' at `start`; moves `pos` past it.
void AppendConversion(std::string& out, std::string_view f, size_t start, size_t& pos, ArgCursor& args) {
  Conversion c;
  if (!ParseConversion(f, pos, args, c) || !IsKnownConversion(c.conv)) {
    out.append(f.substr(start, pos - start));  // not a conversion: kept as text
    return;
  }
  const MsgArg* a = args.Next();
  if (!a || c.conv == 'n') return;
  if (a->kind == MsgArg::Kind::String)
    AppendString(out, c, a->text);
  else
    AppendNumber(out, c, a->number);
}

}  // namespace

std::vector<MsgArg> CollectMsgArgs(va_list args) {
  std::vector<MsgArg> out;
  while (out.size() < kMaxArgs) {
    int type = va_arg(args, int);
    if (type == GX_MSGARG_STRING)
      out.push_back(MsgArg::String(va_arg(args, const char*)));
    else if (type == GX_MSGARG_NUMBER || type == GX_MSGARG_NUMBER4)
      out.push_back(MsgArg::Number(va_arg(args, long)));
    else
      break;
  }
  return out;
}

std::string FormatMessageText(std::string_view f, const std::vector<MsgArg>& args) {
  std::string out;
  ArgCursor cursor(args);
  size_t pos = 0;
  while (pos < f.size()) {
    size_t pct = f.find('%', pos);
    if (pct == std::string_view::npos) {
      out.append(f.substr(pos));
      break;
    }
    out.append(f.substr(pos, pct - pos));
    pos = pct + 1;
    if (pos < f.size() && f[pos] == '%') {
      out += '%';
      ++pos;
      continue;
    }
    AppendConversion(out, f, pct, pos, cursor);
  }
  return out;
}

}  // namespace gx
