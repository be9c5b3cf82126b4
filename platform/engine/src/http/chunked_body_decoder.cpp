/*
 * Turns chunked input into plain body bytes, over as many calls as the input needs. m_part
 * remembers which element comes next: Feed copies data itself and takes the other elements as
 * whole lines from NextLine. A chunk goes from its size line through data and line end back to a
 * size line; a size of zero leads to the trailer, whose blank line completes the body.
 */
#include "http/chunked_body_decoder.h"

#include <algorithm>

namespace gx::engine {
namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

ChunkedBodyDecoder::Status ChunkedBodyDecoder::Feed(std::string_view input, size_t* pos,
                                                    std::string* body) {
  while (true) {
    if (m_part == Part::kData) {
      const size_t available = input.size() - *pos;
      const size_t take = static_cast<size_t>(std::min<uint64_t>(m_remaining, available));
      body->append(input.substr(*pos, take));
      *pos += take;
      m_remaining -= take;
      // With 5 bytes due and 3 at hand, 3 are appended and m_remaining becomes 2; the part stays
      // kData, so the next call resumes there.
      if (m_remaining > 0) return Status::kNeedMore;
      m_part = Part::kDataEnd;
    }
    std::string_view line;
    Status got = NextLine(input, pos, &line);
    if (got != Status::kComplete) return got;
    Status done = Status::kNeedMore;
    switch (m_part) {
      case Part::kSizeLine: done = SizeLine(line, body->size()); break;
      case Part::kDataEnd:
        if (!line.empty()) return Status::kMalformed;  // data longer than its size
        m_part = Part::kSizeLine;
        break;
      case Part::kTrailer: done = TrailerLine(line); break;
      case Part::kData: break;
    }
    if (done != Status::kNeedMore) return done;
  }
}

ChunkedBodyDecoder::Status ChunkedBodyDecoder::NextLine(std::string_view input, size_t* pos,
                                                        std::string_view* line) const {
  const size_t end = input.find('\n', *pos);
  // *pos stays put here, so the next call sees the partial line again from its start; one already
  // longer than m_maxLine is refused without waiting for its end.
  if (end == std::string_view::npos)
    return input.size() - *pos > m_maxLine ? Status::kMalformed : Status::kNeedMore;
  if (end - *pos > m_maxLine) return Status::kMalformed;
  *line = input.substr(*pos, end - *pos);
  if (!line->empty() && line->back() == '\r') line->remove_suffix(1);
  *pos = end + 1;
  return Status::kComplete;
}

ChunkedBodyDecoder::Status ChunkedBodyDecoder::SizeLine(std::string_view line, size_t bodySize) {
  uint64_t size = 0;
  size_t digits = 0;
  for (; digits < line.size() && HexDigit(line[digits]) >= 0; ++digits) {
    size = size * 16 + static_cast<uint64_t>(HexDigit(line[digits]));
    if (size > m_maxBody) return Status::kTooLarge;  // also keeps size from overflowing
  }
  if (digits == 0) return Status::kMalformed;
  std::string_view rest = line.substr(digits);
  while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
  if (!rest.empty() && rest.front() != ';') return Status::kMalformed;
  // The subtraction cannot wrap while body holds at most m_maxBody bytes. With a limit of 100 and
  // 90 decoded, size "a" (10) passes and "b" (11) is too large.
  if (size > m_maxBody - bodySize) return Status::kTooLarge;
  m_remaining = size;
  m_part = size == 0 ? Part::kTrailer : Part::kData;
  return Status::kNeedMore;
}

ChunkedBodyDecoder::Status ChunkedBodyDecoder::TrailerLine(std::string_view line) {
  if (line.empty()) return Status::kComplete;
  // The lengths add up over the whole trailer, so many short lines meet the same limit as one long
  // line.
  m_trailerBytes += line.size();
  return m_trailerBytes > m_maxLine ? Status::kMalformed : Status::kNeedMore;
}

}  // namespace gx::engine
