// A result cache hit answered from the parsed request, before the request is
// made: no request text is written and read back, no request object, value
// lists or stream buffer are made, and no step list is walked with them.
//
// The front door hands the client's fields to the HTTP step list's steps
// ahead of the request (IGXRequestStepAhead): each step from the head on
// says whether it would leave such a request alone (the text reader without
// a load balancer, the security step without an authorizor and with a
// default access that lets an undecided caller in), and the cache check
// looks the fields up as it would look the request's input up. Any step
// without that face, any step that may refuse or change the request, and a
// miss, leave the request to the whole road; so does every request whose
// fields the front door cannot vouch for: the step list and the settings
// are asked again for every request, so a list registered anew or an
// authorizor that came since is seen by the next one.
//
// The fields are the query string's, once the request's text would be
// read, and only when that reading would store each as the text it is: a
// GET or HEAD without a body, at most kAheadFieldMax fields, none twice,
// none with a NUL, '=' or the token header in its name, the token header in
// its value, or the name of a control value or of the connector's
// environment (which the reader drops or keeps for the connector). What the
// criteria name beyond them (a header, a cookie, the client's address) is
// not among the fields, so the look-up misses and the request runs.
#pragma once

#include <cstdint>
#include <vector>

#include "gx/context.h"
#include "gx/types.h"
#include "http/http_reply.h"
#include "http/http_request.h"
#include "http/url_decoding.h"

namespace gx::engine {

inline constexpr size_t kAheadFieldMax = 16;

// The request's fields as its input would hold them; false when the
// request takes the whole road.
bool AheadFields(const HttpRequest& request, std::vector<FormField>* fields);

// True, with the cached reply, when the steps of `stepList` answered the
// request from the result cache ahead of it.
bool AnswerAhead(IGXContext* context, const char* stepList, const GUID& classId,
                 const std::vector<FormField>& fields, HttpReply* reply);

}  // namespace gx::engine
