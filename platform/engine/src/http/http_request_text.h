// Turns an HTTP request into the raw request text the request reader takes
// (gx/request_tokens.h):
//
//   E AppLogic         the class id, braced, always first (CrackRequestGuid
//                      reads the first token of that name)
//   E REQUEST_METHOD, REQUEST_URI (the target as sent), PATH_INFO (the path,
//     decoded), QUERY_STRING (undecoded), SERVER_PROTOCOL, SERVER_NAME (from
//     Host, else the local address), SERVER_PORT, REMOTE_ADDR, REMOTE_PORT,
//     CONTENT_TYPE and CONTENT_LENGTH (when the request has them)
//   E HTTP_<NAME>      every other header, the name in upper case with '-'
//                      as '_'; repeated headers joined with ", " ("; " for
//                      Cookie). No header can reach a name without the
//                      prefix, so none can pose as a control value.
//   E gx_session_id_<application>, GX_jst, GX_cst
//                      the cookies of these names (the first of each), read
//                      by the security step and the binder
//   F <field>          the fields of the query string, then those of an
//                      application/x-www-form-urlencoded body
//   E, B REQUEST_BODY  any other non-empty body (an E token "\n" announcing the bytes)
//
// A value holding "[THDR]" goes into a B token of its name
// (request_text_writer.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gx/request_tokens.h"
#include "gx/types.h"
#include "http/http_request.h"
#include "http/http_settings.h"

namespace gx::engine {

struct HttpEndpoint {
  std::string address;  // numeric
  uint16_t port = 0;
};

// Both ends of the client's connection.
struct HttpEndpoints {
  HttpEndpoint peer;
  HttpEndpoint local;
};

// False when the client sent a field name that cannot be written ('=' or
// "[THDR]" in it once decoded), or more than `maxFormFields` fields in the
// query string and a form body together: the request is refused with 400,
// *problem says why.
bool WriteRequestText(const HttpRequest& request, const GUID& classId, const HttpEndpoints& ends,
                      std::string* text, std::string* problem,
                      uint32_t maxFormFields = kDefaultMaxFormFields);

// The text with where its tokens lie (the tokens GXRequestTokens walks in
// it), which the front door hands over with it (GXCreateRequestTextBuffer).
struct RequestText {
  std::string text;
  std::vector<GXRequestTokenAt> tokens;
};
bool WriteRequestText(const HttpRequest& request, const GUID& classId, const HttpEndpoints& ends,
                      RequestText* text, std::string* problem,
                      uint32_t maxFormFields = kDefaultMaxFormFields);

}  // namespace gx::engine
