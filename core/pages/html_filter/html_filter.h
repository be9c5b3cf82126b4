// GXHTMLFilter: rewrites an HTTP reply so that its cookies reach a browser
// that keeps none. Every cookie of the reply's Set-Cookie headers is carried
// in a hidden field added to each form and a parameter added to each link,
// image, area and frame source; it comes back as the request parameter
// "GXHC_<name>", which ExtractCookie turns back into the cookie and carries
// again in the next reply.
//
//   GXHTMLFilter f;                        // a subclass overriding stream_write
//   f.SetReply(reply);
//   int body = f.ProcessHeader(length);    // the bytes after the blank line
//   f.ProcessBody(body);                   // written through stream_write
#pragma once

#include <string>

#include "cookie_carrier.h"

#if defined(__GNUC__)
#define GX_HTMLFILTER_API __attribute__((visibility("default")))
#else
#define GX_HTMLFILTER_API
#endif

class GX_HTMLFILTER_API GXHTMLFilter {
 public:
  GXHTMLFilter() = default;
  virtual ~GXHTMLFilter() = default;
  GXHTMLFilter(const GXHTMLFilter&) = delete;
  GXHTMLFilter& operator=(const GXHTMLFilter&) = delete;

  // Writes reply text; a result of 2 means the output is gone and stops the
  // filter writing. The base writes nothing and returns 0.
  virtual int stream_write(char* text, int length);
  // Prints "Log: <n>".
  virtual void log(int n);
  // Called for each header line; a non-zero result stops header processing.
  virtual int ProcessHeaderCallback(char* name, char* value);

  // Where header or body processing starts. Returns 0.
  int SetReply(char* reply);
  // Processes `length` bytes of header lines. The bytes that follow the blank
  // line; -1 when ProcessHeaderCallback refused a header; 0 when the block
  // ended before its blank line (the cookies found stay). The text is not changed.
  int ProcessHeader(int length);
  // Writes `length` bytes of body, forms and links rewritten. Returns 0.
  int ProcessBody(int length);
  // For a name "GXHC_<cookie>": carries the cookie and returns "<cookie>"
  // (a pointer into name); any other name is returned and nothing is done.
  char* ExtractCookie(char* name, char* value);

  // Decodes a form-encoded text in place ('+' is a blank, %XX a byte; a '%'
  // without two hexadecimal digits stays). Returns the new length.
  static int url_decode(char* text);
  // Replaces every `from` in text by `to`.
  static void strcvrt(char* text, char from, char to);

  // Either non-zero: everything passes through unchanged.
  unsigned char off1 = 0;
  unsigned char off2 = 0;

 private:
  // Handles one Set-Cookie value.
  void TakeCookie(const std::string& value);
  bool PassThrough() const { return off1 || off2 || m_cookies.Empty(); }
  void FreezeTexts();

  GXCookieCarrier m_cookies;
  bool m_cookiesSeen = false;
  bool m_headerDone = false;
  bool m_frozen = false;
  std::string m_hidden;         // the hidden fields, fixed at the first body
  std::string m_query;          // "?GXHC_a=1&GXHC_b=2"
  std::string m_queryJoin;      // the same with a final '&', before an existing query
  char* m_reply = nullptr;

  friend class GXHTMLBodyRewriter;
};
