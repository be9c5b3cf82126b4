// Reads HTTP/1.x requests from a connection's bytes, one at a time, as they
// arrive. A request that cannot be read gets a status to answer with:
//
//   400  a malformed request line, header, length or chunk; no Host header
//        in HTTP/1.1 (or more than one); both Content-Length and
//        Transfer-Encoding
//   413  a body over MaxBodyBytes (known from Content-Length before it comes)
//   414  a request line over MaxHeaderBytes
//   417  an expectation other than 100-continue
//   431  request line and headers together over MaxHeaderBytes, or more
//        header lines than MaxHeaders
//   501  a transfer coding other than chunked
//   505  an HTTP major version other than 1
//
// Lines may end with CRLF or a bare LF; empty lines before a request line
// are skipped. Header lines continued on the next line (obsolete folding)
// and control characters in values are refused rather than guessed at.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

#include "http/chunked_body_decoder.h"
#include "http/http_request.h"

namespace gx::engine {

struct HttpLimits {
  size_t maxHeaderBytes = 16384;
  size_t maxBodyBytes = 1048576;
  size_t maxHeaders = 100;
};

class HttpRequestParser {
 public:
  enum class Status { kNeedMore, kComplete, kFailed };

  explicit HttpRequestParser(HttpLimits limits) : m_limits(limits) {}

  // input holds the connection's unconsumed bytes; between calls for the
  // same request it may only grow at its end. After kComplete the request
  // took Consumed() bytes; after kFailed, FailureStatus() is the answer.
  Status Parse(std::string_view input);

  // True once the request line and headers are read (the body may follow).
  bool HeadComplete() const { return m_headDone; }
  const HttpRequest& Request() const { return m_request; }
  HttpRequest TakeRequest() { return std::move(m_request); }
  size_t Consumed() const { return m_consumed; }
  int FailureStatus() const { return m_failure; }

  // Forgets the request, for the next one on the connection.
  void Reset();

 private:
  Status FindHead(std::string_view input);
  Status ParseHead(std::string_view head);
  bool ParseRequestLine(std::string_view line);
  bool ParseTarget(std::string_view target);
  bool ParseHeaderLine(std::string_view line);
  bool CheckHeaders();
  bool ReadFraming();
  Status ReadBody(std::string_view input);
  Status Fail(int status);
  bool Reject(int status);  // Fail for the steps that answer true or false

  HttpLimits m_limits;
  HttpRequest m_request;
  size_t m_start = 0;    // where the request line begins (after empty lines)
  size_t m_scanned = 0;  // where the search for the end of the head goes on
  size_t m_crScanned = 0;  // where the search for a bare CR in the head goes on
  bool m_headDone = false;
  size_t m_bodyStart = 0;
  bool m_chunked = false;
  size_t m_contentLength = 0;
  size_t m_chunkPos = 0;
  std::unique_ptr<ChunkedBodyDecoder> m_chunks;
  size_t m_consumed = 0;
  int m_failure = 0;
};

}  // namespace gx::engine
