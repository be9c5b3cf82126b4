/*
 * Builds the bytes of an HTTP reply: ErrorReply fills an HttpReply with a small HTML page, and
 * FormatReply turns a reply into the text to send. Both take the reason phrase from one status
 * table. The Date value comes from a per-thread cache, so threads formatting replies share no
 * mutable state here and need no lock.
 */
#include "http/http_reply.h"

#include <cstdio>
#include <ctime>

#include "gx/html_escape.h"

namespace gx::engine {
namespace {

struct StatusRow {
  int status;
  const char* text;
};

const StatusRow kStatuses[] = {
    {100, "Continue"},
    {200, "OK"},
    {400, "Bad Request"},
    {307, "Temporary Redirect"},
    {404, "Not Found"},
    {408, "Request Timeout"},
    {413, "Content Too Large"},
    {414, "URI Too Long"},
    {417, "Expectation Failed"},
    {431, "Request Header Fields Too Large"},
    {500, "Internal Server Error"},
    {501, "Not Implemented"},
    {502, "Bad Gateway"},
    {503, "Service Unavailable"},
    {505, "HTTP Version Not Supported"},
};

// The HTTP date of now, spelled out here rather than by strftime, whose
// day and month names follow the process locale; made once a second per
// thread.
std::string_view HttpDate() {
  static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  thread_local std::time_t made = -1;
  // The returned view points into this buffer, which the thread's next call may overwrite, so it
  // has to be copied at once, as FormatReply does.
  thread_local char text[40];
  thread_local int length = 0;
  const std::time_t now = std::time(nullptr);
  if (now != made) {
    std::tm utc{};
    gmtime_r(&now, &utc);
    // tm_year counts from 1900, so 94 prints as 1994; the modulos keep both table indexes in
    // range.
    length = std::snprintf(text, sizeof(text), "%s, %02d %s %04d %02d:%02d:%02d GMT",
                           kDays[utc.tm_wday % 7], utc.tm_mday, kMonths[utc.tm_mon % 12],
                           utc.tm_year + 1900, utc.tm_hour, utc.tm_min, utc.tm_sec);
    made = now;
  }
  return std::string_view(text, static_cast<size_t>(length));
}

}  // namespace

std::string_view StatusText(int status) {
  for (const StatusRow& row : kStatuses)
    if (row.status == status) return row.text;
  return "Unknown";
}

HttpReply ErrorReply(int status, std::string_view detail) {
  const std::string title = std::to_string(status) + " " + std::string(StatusText(status));
  HttpReply reply;
  reply.status = status;
  // Only the detail is escaped: the title is a number and a phrase from the table.
  reply.body = "<!DOCTYPE html>\n<html><head><title>" + title + "</title></head>\n<body><h1>" +
               title + "</h1>\n<p>" + GXEscapeHtml(detail, true) + "</p></body></html>\n";
  return reply;
}

std::string FormatReply(const HttpReply& reply) {
  size_t size = 160 + reply.contentType.size() + (reply.headOnly ? 0 : reply.body.size());
  for (const std::string& line : reply.headers) size += line.size() + 2;
  std::string text;
  text.reserve(size);
  text += "HTTP/1.1 ";
  text += std::to_string(reply.status);
  text += ' ';
  text += StatusText(reply.status);
  text += "\r\nDate: ";
  text += HttpDate();
  text += "\r\nContent-Type: ";
  text += reply.contentType;
  text += "\r\nContent-Length: ";
  // The body's full length is given even when headOnly leaves the body out below, since a HEAD
  // reply describes what GET would send.
  text += std::to_string(reply.body.size());
  text += "\r\n";
  for (const std::string& line : reply.headers) {
    text += line;
    text += "\r\n";
  }
  // close wins when both flags are set; with neither, no Connection line is written.
  if (reply.close)
    text += "Connection: close\r\n";
  else if (reply.keepAliveHeader)
    text += "Connection: keep-alive\r\n";
  text += "\r\n";
  if (!reply.headOnly) text += reply.body;
  return text;
}

}  // namespace gx::engine
