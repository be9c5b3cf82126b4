// The join template of a child node: its condition with the node's own
// "name." prefixes dropped and the parent's "parent." prefixes replaced by a
// marker, and the places of the parent references in it. Writing a join
// text for one parent row fills those places with the row's values, as SQL
// values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr char kGXJoinMarker = '!';

// Copies `source`, dropping `ownPrefix` and replacing `parentPrefix` by the
// marker, each at most once per operand (an operand ends at = < > ! blank or
// tab). An empty prefix is never matched.
std::string GXJoinCopyRem(std::string_view source, std::string_view ownPrefix, std::string_view parentPrefix);

// One parent reference in a template: the marker's offset and the length of
// the marker and the name after it.
struct GXJoinParam {
  uint16_t offset;
  uint16_t length;
};

// The references of a template, left to right. A marker followed by no name
// character (the "!" of "!=") ends the scan: then not every marker is a
// reference and the template has none (it is used as it stands). A template
// longer than 65535 bytes has no table either (nullopt).
std::optional<std::vector<GXJoinParam>> GXJoinParams(std::string_view joinTemplate);

// Whether `text` is a plain SQL number: a sign, digits with at most one
// point, an exponent.
bool GXIsSqlNumber(std::string_view text);

// Appends one parent value to a join text. `isNumber` says the parent column
// is numeric: the text is then written only when it is a number (false
// otherwise). Any other value becomes a single-quoted literal with its quotes
// doubled; when the template quotes the reference itself (`quote` is the
// quote character around it), only the value's quotes of that kind are
// doubled.
bool GXAppendJoinValue(std::string& out, std::string_view text, bool isNumber, char quote);

// The quote character around reference `param` in the template (' or "), or 0.
char GXJoinQuoteAround(std::string_view joinTemplate, const GXJoinParam& param);
