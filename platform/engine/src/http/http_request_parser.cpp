/*
 * Turns a growing buffer of connection bytes into one HttpRequest, resuming where the last call
 * stopped. Parse first finds the end of the head, then reads the request line and headers, checks
 * them and settles the body's framing, and finally waits for the body by length or through the
 * chunk decoder. The saved positions are offsets into the caller's buffer, so its front must stay
 * put until the request is done. A failure is kept as a status and ends parsing until Reset.
 */
#include "http/http_request_parser.h"

#include <vector>

namespace gx::engine {
namespace {

constexpr size_t npos = std::string_view::npos;

bool IsControl(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u < 0x20 || u == 0x7F;
}

// The comma-separated elements of every header of that name, trimmed and
// in lower case; empty elements are left out.
std::vector<std::string> ListElements(const HttpRequest& request, std::string_view name) {
  std::vector<std::string> elements;
  for (const HttpHeader& header : request.headers) {
    if (!EqualsIgnoreCase(header.name, name)) continue;
    std::string_view rest = header.value;
    while (!rest.empty()) {
      const size_t comma = rest.find(',');
      std::string_view element = TrimWhiteSpace(rest.substr(0, comma));
      if (!element.empty()) elements.push_back(ToLowerAscii(element));
      rest = comma == npos ? std::string_view() : rest.substr(comma + 1);
    }
  }
  return elements;
}

// Headers with an empty value count too, unlike in ListElements, which lets callers tell an empty
// header from an absent one.
size_t CountHeaders(const HttpRequest& request, std::string_view name) {
  size_t count = 0;
  for (const HttpHeader& header : request.headers) count += EqualsIgnoreCase(header.name, name);
  return count;
}

// A Content-Length element; false when it is not a decimal number. Numbers
// beyond `cap` come back as cap + 1, which is all the caller needs.
bool ParseLength(std::string_view text, size_t cap, size_t* out) {
  if (text.empty()) return false;
  size_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    // Growth stops once the value passes cap, so long numbers do not overflow, yet the remaining
    // characters are still checked. With cap 1000, "123456" stops at 1234 and yields 1001.
    if (value <= cap) value = value * 10 + static_cast<size_t>(c - '0');
  }
  *out = value > cap ? cap + 1 : value;
  return true;
}

// Where the head (request line, headers, blank line) ends, or npos when the
// blank line has not come yet; *scanned says where to look again.
size_t FindHeadEnd(std::string_view input, size_t from, size_t* scanned) {
  size_t i = from;
  while ((i = input.find('\n', i)) != npos) {
    // Two line ends in a row close the head, as LF LF or LF CR LF; the result is the offset just
    // after the second.
    if (i + 1 < input.size() && input[i + 1] == '\n') return i + 2;
    if (i + 2 < input.size() && input[i + 1] == '\r' && input[i + 2] == '\n') return i + 3;
    if (i + 2 >= input.size()) break;  // the blank line may still come
    ++i;
  }
  *scanned = i == npos ? input.size() : i;
  return npos;
}

}  // namespace

HttpRequestParser::Status HttpRequestParser::Parse(std::string_view input) {
  if (m_failure) return Status::kFailed;
  if (!m_headDone) {
    Status head = FindHead(input);
    if (head != Status::kComplete) return head;
  }
  return ReadBody(input);
}

// A fresh parser replaces all state but the limits. Offsets start at 0 again, so the caller must
// read Consumed() before this and drop that many bytes from the front of its input.
void HttpRequestParser::Reset() {
  HttpLimits limits = m_limits;
  *this = HttpRequestParser(limits);
}

HttpRequestParser::Status HttpRequestParser::Fail(int status) {
  m_failure = status;
  return Status::kFailed;
}

bool HttpRequestParser::Reject(int status) {
  m_failure = status;
  return false;
}

HttpRequestParser::Status HttpRequestParser::FindHead(std::string_view input) {
  while (m_start < input.size() && (input[m_start] == '\n' || input[m_start] == '\r')) {
    if (input[m_start] == '\r') {
      if (m_start + 1 == input.size()) return Status::kNeedMore;  // its LF may follow
      if (input[m_start + 1] != '\n') return Fail(400);
    }
    ++m_start;
  }
  // Skipped empty lines are held to the header limit as well, so a client cannot send them without
  // end.
  if (m_start > m_limits.maxHeaderBytes) return Fail(400);
  if (m_start >= input.size()) return Status::kNeedMore;

  m_scanned = std::max(m_scanned, m_start);
  const size_t end = FindHeadEnd(input, m_scanned, &m_scanned);
  // A CR in the head must end a line: lines ended by a CR alone would have
  // the head wait for a blank line that never comes.
  m_crScanned = std::max(m_crScanned, m_start);
  const size_t headLimit = end == npos ? input.size() : end;
  for (size_t cr = input.find('\r', m_crScanned); cr != npos && cr < headLimit; cr = input.find('\r', cr + 1)) {
    if (cr + 1 == input.size()) break;  // its LF may follow
    if (input[cr + 1] != '\n') return Fail(400);
  }
  // A CR that is the last byte so far is looked at again next time, when the byte after it is
  // known.
  m_crScanned = headLimit == input.size() && headLimit > 0 && input[headLimit - 1] == '\r' ? headLimit - 1 : headLimit;
  const size_t headBytes = (end == npos ? input.size() : end) - m_start;
  if (headBytes > m_limits.maxHeaderBytes) {
    const size_t lineEnd = input.find('\n', m_start);
    // With a limit of 16384 and 20000 bytes received, a first line ending at byte 50 gives 431,
    // while no LF at all gives 414.
    const bool lineTooLong = lineEnd == npos || lineEnd - m_start > m_limits.maxHeaderBytes;
    return Fail(lineTooLong ? 414 : 431);
  }
  if (end == npos) return Status::kNeedMore;

  Status head = ParseHead(input.substr(m_start, end - m_start));
  if (head != Status::kComplete) return head;
  m_headDone = true;
  m_bodyStart = end;
  return Status::kComplete;
}

HttpRequestParser::Status HttpRequestParser::ParseHead(std::string_view head) {
  // FindHead has skipped leading empty lines, so the first line here is never empty and
  // ParseRequestLine always runs before the header checks.
  bool first = true;
  while (!head.empty()) {
    const size_t lineEnd = head.find('\n');
    std::string_view line = head.substr(0, lineEnd);
    head = lineEnd == npos ? std::string_view() : head.substr(lineEnd + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.find('\r') != npos) return Fail(400);  // a bare CR
    if (line.empty()) break;
    const bool ok = first ? ParseRequestLine(line) : ParseHeaderLine(line);
    if (!ok) return Status::kFailed;
    first = false;
  }
  if (!CheckHeaders() || !ReadFraming()) return Status::kFailed;
  return Status::kComplete;
}

bool HttpRequestParser::ParseRequestLine(std::string_view line) {
  const size_t sp1 = line.find(' ');
  const size_t sp2 = sp1 == npos ? npos : line.find(' ', sp1 + 1);
  // Exactly two spaces are accepted: "GET /a b HTTP/1.1" has three and gets 400.
  if (sp2 == npos || line.find(' ', sp2 + 1) != npos) return Reject(400);
  m_request.method = std::string(line.substr(0, sp1));
  if (!IsToken(m_request.method)) return Reject(400);

  const std::string_view version = line.substr(sp2 + 1);
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  // The form is checked before the number: "HTTP/2.0" is well formed and gets 505, "HTTP/1.10" is
  // too long and gets 400. A minor version above 1 is accepted.
  if (version.size() != 8 || version.substr(0, 5) != "HTTP/" || !digit(version[5]) ||
      version[6] != '.' || !digit(version[7]))
    return Reject(400);
  if (version[5] != '1') return Reject(505);
  m_request.minorVersion = version[7] - '0';
  // The methods an AppLogic is run for; names are case-sensitive.
  const std::string& method = m_request.method;
  if (method != "GET" && method != "HEAD" && method != "POST") return Reject(501);
  return ParseTarget(line.substr(sp1 + 1, sp2 - sp1 - 1));
}

bool HttpRequestParser::ParseTarget(std::string_view target) {
  if (target.empty()) return Reject(400);
  for (char c : target)
    if (IsControl(c)) return Reject(400);
  m_request.target = std::string(target);

  std::string_view rest = target;
  if (rest.front() != '/') {
    // Absolute form: the authority is dropped, the Host header names the server.
    const size_t scheme = rest.find("://");
    const std::string schemeName = scheme == npos ? "" : ToLowerAscii(rest.substr(0, scheme));
    if (schemeName != "http" && schemeName != "https") return Reject(400);
    rest = rest.substr(scheme + 3);
    rest = rest.substr(std::min(rest.find_first_of("/?#"), rest.size()));
  }
  // The fragment is cut before the '?' is sought, so "/a#b?c" has path "/a" and no query.
  rest = rest.substr(0, rest.find('#'));
  const size_t question = rest.find('?');
  const std::string_view path = rest.substr(0, question);
  m_request.path = path.empty() ? "/" : std::string(path);
  if (question != npos) m_request.query = std::string(rest.substr(question + 1));
  return true;
}

bool HttpRequestParser::ParseHeaderLine(std::string_view line) {
  // front() is valid because ParseHead stops at an empty line and never passes one here.
  if (line.front() == ' ' || line.front() == '\t') return Reject(400);  // folded line
  if (m_request.headers.size() >= m_limits.maxHeaders) return Reject(431);
  const size_t colon = line.find(':');
  if (colon == npos) return Reject(400);
  const std::string_view name = line.substr(0, colon);
  if (!IsToken(name)) return Reject(400);  // also a space before the colon
  const std::string_view value = TrimWhiteSpace(line.substr(colon + 1));
  for (char c : value)
    if (IsControl(c) && c != '\t') return Reject(400);
  m_request.headers.push_back({std::string(name), std::string(value)});
  return true;
}

bool HttpRequestParser::CheckHeaders() {
  const size_t hosts = CountHeaders(m_request, "Host");
  if (hosts > 1 || (hosts == 0 && m_request.minorVersion >= 1)) return Reject(400);

  bool close = false;
  bool keepAlive = false;
  for (const std::string& option : ListElements(m_request, "Connection")) {
    close = close || option == "close";
    keepAlive = keepAlive || option == "keep-alive";
  }
  // close beats keep-alive when both are listed. Without either, HTTP/1.1 keeps the connection and
  // HTTP/1.0 does not.
  m_request.keepAlive = !close && (m_request.minorVersion >= 1 || keepAlive);

  if (const std::string* expect = m_request.Header("Expect")) {
    if (ToLowerAscii(*expect) != "100-continue") return Reject(417);
    m_request.expectContinue = m_request.minorVersion >= 1;
  }
  return true;
}

bool HttpRequestParser::ReadFraming() {
  const std::vector<std::string> codings = ListElements(m_request, "Transfer-Encoding");
  const bool hasLength = CountHeaders(m_request, "Content-Length") > 0;
  // The header count is tested rather than the list, so a Transfer-Encoding with an empty value is
  // refused with 501 instead of being taken as absent.
  if (CountHeaders(m_request, "Transfer-Encoding") > 0) {
    // Both framings at once is how a request is smuggled past a proxy.
    if (hasLength) return Reject(400);
    if (codings.size() != 1 || codings.front() != "chunked") return Reject(501);
    m_chunked = true;
    return true;
  }
  // With neither header the length stays 0 and ReadBody completes at once with an empty body.
  if (!hasLength) return true;
  bool first = true;
  for (const std::string& element : ListElements(m_request, "Content-Length")) {
    size_t length = 0;
    if (!ParseLength(element, m_limits.maxBodyBytes, &length)) return Reject(400);
    // Repeated lengths must agree: "5, 5" is read as 5, "5, 6" gets 400. Values over the limit all
    // come back as limit + 1, so they compare equal here and end in 413 below.
    if (!first && length != m_contentLength) return Reject(400);
    m_contentLength = length;
    first = false;
  }
  if (first) return Reject(400);  // only empty values
  if (m_contentLength > m_limits.maxBodyBytes) return Reject(413);
  return true;
}

HttpRequestParser::Status HttpRequestParser::ReadBody(std::string_view input) {
  if (m_chunked) {
    // The decoder is made once per request and, with m_chunkPos, carries the progress from one
    // call to the next.
    if (!m_chunks) {
      m_chunks =
          std::make_unique<ChunkedBodyDecoder>(m_limits.maxBodyBytes, m_limits.maxHeaderBytes);
      m_chunkPos = m_bodyStart;
    }
    switch (m_chunks->Feed(input, &m_chunkPos, &m_request.body)) {
      case ChunkedBodyDecoder::Status::kNeedMore: return Status::kNeedMore;
      case ChunkedBodyDecoder::Status::kMalformed: return Fail(400);
      case ChunkedBodyDecoder::Status::kTooLarge: return Fail(413);
      case ChunkedBodyDecoder::Status::kComplete: m_consumed = m_chunkPos; return Status::kComplete;
    }
  }
  // The subtraction cannot wrap: the head ended within the input, which may only grow.
  if (input.size() - m_bodyStart < m_contentLength) return Status::kNeedMore;
  m_request.body = std::string(input.substr(m_bodyStart, m_contentLength));
  // Bytes past this point are not touched; they belong to whatever the client sent next.
  m_consumed = m_bodyStart + m_contentLength;
  return Status::kComplete;
}

}  // namespace gx::engine
