/*
 * Turns a join condition into a template with markers and writes row values as SQL text.
 * GXJoinCopyRem makes the template, GXJoinParams locates the references in it, GXJoinQuoteAround
 * tells whether one already stands in quotes, and GXAppendJoinValue takes such a quote and writes
 * the value accordingly.
 */
#include "join_template.h"

#include <cctype>

namespace {

bool EndsOperand(char c) {
  return c == '=' || c == '<' || c == '>' || c == '!' || c == ' ' || c == '\t';
}

bool IsNameChar(char c) {
  const auto u = static_cast<unsigned char>(c);
  return std::isalnum(u) || c == '.' || c == '_';
}

bool Starts(std::string_view text, size_t at, std::string_view prefix) {
  // An empty prefix must not match, or a marker would be put before operands that name no parent.
  return !prefix.empty() && text.substr(at, prefix.size()) == prefix;
}

}  // namespace

std::string GXJoinCopyRem(std::string_view source, std::string_view ownPrefix, std::string_view parentPrefix) {
  std::string out;
  out.reserve(source.size());
  bool ownDone = false, parentDone = false;
  for (size_t i = 0; i < source.size();) {
    // Each prefix is handled once per operand: with the prefix "a.", "a.a.x" becomes "a.x".
    if (!ownDone && Starts(source, i, ownPrefix)) {
      i += ownPrefix.size();
      ownDone = true;
      continue;
    }
    if (!parentDone && Starts(source, i, parentPrefix)) {
      out += kGXJoinMarker;
      i += parentPrefix.size();
      parentDone = true;
      continue;
    }
    if (EndsOperand(source[i])) ownDone = parentDone = false;
    out += source[i++];
  }
  return out;
}

std::optional<std::vector<GXJoinParam>> GXJoinParams(std::string_view t) {
  // Offsets and lengths are stored in 16 bits.
  if (t.size() > 0xFFFF) return std::nullopt;
  std::vector<GXJoinParam> params;
  size_t markers = 0;
  for (char c : t) markers += c == kGXJoinMarker;
  for (size_t i = t.find(kGXJoinMarker); i != std::string_view::npos; i = t.find(kGXJoinMarker, i)) {
    size_t end = i + 1;
    while (end < t.size() && IsNameChar(t[end])) ++end;
    if (end == i + 1) break;
    // The length includes the marker: "cust_id = !id" gives offset 10, length 3.
    params.push_back({static_cast<uint16_t>(i), static_cast<uint16_t>(end - i)});
    i = end;
  }
  // All or nothing: a marker without a name, as in "x != !id", yields an empty list.
  if (params.size() != markers) return std::vector<GXJoinParam>{};
  return params;
}

bool GXIsSqlNumber(std::string_view s) {
  size_t i = 0;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
  size_t digits = 0;
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
  }
  // Digits on either side of the point suffice: "5." and ".5" pass, "." does not.
  if (digits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
    size_t exponent = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++exponent;
    if (exponent == 0) return false;
  }
  return i == s.size();
}

bool GXAppendJoinValue(std::string& out, std::string_view text, bool isNumber, char quote) {
  if (isNumber) {
    if (!GXIsSqlNumber(text)) return false;
    out += text;
    return true;
  }
  // With no quote given, O'Brien becomes 'O''Brien'. Otherwise the template supplies the outer
  // quotes and only that character is doubled.
  const char q = quote ? quote : '\'';
  if (!quote) out += q;
  for (char c : text) {
    if (c == q) out += q;
    out += c;
  }
  if (!quote) out += q;
  return true;
}

char GXJoinQuoteAround(std::string_view t, const GXJoinParam& p) {
  // A reference at either end of the template lacks a neighbour on that side.
  if (p.offset == 0 || size_t{p.offset} + p.length >= t.size()) return 0;
  const char before = t[p.offset - 1], after = t[p.offset + p.length];
  return before == after && (before == '\'' || before == '"') ? before : 0;
}
