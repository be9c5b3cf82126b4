// The chunked transfer coding of a request body, decoded as its bytes
// arrive: size lines (hexadecimal, extensions ignored), data, and a trailer
// section whose fields are read past and dropped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace gx::engine {

class ChunkedBodyDecoder {
 public:
  enum class Status { kNeedMore, kComplete, kMalformed, kTooLarge };

  // maxBody bounds the decoded bytes; maxLine bounds a size line and the
  // whole trailer section.
  ChunkedBodyDecoder(size_t maxBody, size_t maxLine) : m_maxBody(maxBody), m_maxLine(maxLine) {}

  // Decodes from input[*pos] on, appending to *body and moving *pos past
  // what it used. input must hold the same bytes at every call, only more of
  // them.
  Status Feed(std::string_view input, size_t* pos, std::string* body);

 private:
  enum class Part { kSizeLine, kData, kDataEnd, kTrailer };

  // The next line from *pos without its line end; kNeedMore or kMalformed
  // when there is none yet or it is too long.
  Status NextLine(std::string_view input, size_t* pos, std::string_view* line) const;
  Status SizeLine(std::string_view line, size_t bodySize);
  Status TrailerLine(std::string_view line);

  size_t m_maxBody;
  size_t m_maxLine;
  Part m_part = Part::kSizeLine;
  uint64_t m_remaining = 0;  // data bytes of the current chunk still to come
  size_t m_trailerBytes = 0;
};

}  // namespace gx::engine
