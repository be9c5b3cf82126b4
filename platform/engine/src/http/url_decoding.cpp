/*
 * Decodes percent-escaped text and splits form data into decoded fields. CountFormPieces skips
 * empty pieces just as ParseFormFields does, so a caller can bound the count first and then pass
 * it on as the room to reserve. Malformed escapes raise no error; they pass through as text.
 */
#include "http/url_decoding.h"

#include "http/http_request.h"

namespace gx::engine {
namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// The text between escapes is copied as whole spans.
std::string PercentDecode(std::string_view text, bool plusIsSpace) {
  std::string decoded;
  decoded.reserve(text.size());
  size_t copied = 0;  // the text before it is in decoded
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // In "a%2Fb" the escape at index 1 gives 2 * 16 + 15 = 47, a '/', and copied moves to 4.
    // Decoded bytes are not scanned again, so "%2541" becomes "%41".
    if (c == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
        HexValue(text[i + 2]) >= 0) {
      decoded.append(text.substr(copied, i - copied));
      decoded.push_back(static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2])));
      i += 2;
      copied = i + 1;
    } else if (c == '+' && plusIsSpace) {
      decoded.append(text.substr(copied, i - copied));
      decoded.push_back(' ');
      copied = i + 1;
    }
  }
  decoded.append(text.substr(copied));
  return decoded;
}

size_t CountFormPieces(std::string_view encoded, size_t most) {
  size_t count = 0;
  bool inPiece = false;
  for (char c : encoded) {
    if (c == '&') {
      inPiece = false;
    } else if (!inPiece) {
      inPiece = true;
      // With most = 1, "a&&b&c" stops at 'b' with 2. The default most is one below the largest
      // size_t, so one past it still fits.
      if (++count > most) break;
    }
  }
  return count;
}

std::vector<FormField> ParseFormFields(std::string_view text, size_t expected) {
  std::vector<FormField> fields;
  fields.reserve(expected);
  while (!text.empty()) {
    const size_t amp = text.find('&');
    const std::string_view piece = text.substr(0, amp);
    text = amp == std::string_view::npos ? std::string_view() : text.substr(amp + 1);
    if (piece.empty()) continue;
    const size_t eq = piece.find('=');
    FormField field;
    // The split comes before the decoding, so an escaped '&' or '=' stays data: "a%3Db=c" is the
    // name "a=b" with the value "c".
    field.name = PercentDecode(piece.substr(0, eq), true);
    if (eq != std::string_view::npos) field.value = PercentDecode(piece.substr(eq + 1), true);
    fields.push_back(std::move(field));
  }
  return fields;
}

bool IsUrlEncodedForm(std::string_view contentType) {
  const std::string_view mediaType = TrimWhiteSpace(contentType.substr(0, contentType.find(';')));
  return EqualsIgnoreCase(mediaType, "application/x-www-form-urlencoded");
}

}  // namespace gx::engine
