// The control values that a client's form fields may not set.
#include "gx/control_values.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr std::string_view kControlValues[] = {
    "IS_SERVLET_REQUEST",  // bind through the servlet binder
    "GXNoLB",              // keep the request off the load balancer
    "RAVovevHops",         // the load balancer's hop count
    "GXHost",              // the engine offered to the load balancer
    "GXPort",
    "GXRequestMgr",        // the manager a received request runs on
    "GX_frompeer",         // a request a peer engine sent here
    "EnterpriseBeanMsg",   // marks a bean request
    "GX_sticky",           // sticky engines
    "GX_jst",
    "GX_cst",
    "GX_eng",
    "GX_stream",           // the output stream
    "GX_host",             // the engine chosen for the request
    "GX_port",
    "GX_reqstart",         // the request's start time
    "GX_exec",             // the executor of the bind step
    "GX_execres",
    "GX_res",
    "GX_resstream",        // the captured reply
    "GX_errcode",          // the error recorded on a request
    "GX_errtext",
    "admin",               // the administration step's command and buffers
    "gencmd",
    "speccmd",
    "speccmdext",
    "scope",
    "inbuf",
    "outbuf",
};

}  // namespace

bool GXIsControlValueName(std::string_view name) {
  return std::find(std::begin(kControlValues), std::end(kControlValues), name) != std::end(kControlValues);
}

namespace {

// One row per name, or per prefix of names.
struct ConnectorName {
  std::string_view text;
  bool prefix;
};

constexpr ConnectorName kConnectorNames[] = {
    {"AppLogic", false},         // the class the connector chose
    {"REQUEST_METHOD", false},
    {"REQUEST_URI", false},
    {"PATH_INFO", false},
    {"QUERY_STRING", false},
    {"SERVER_PROTOCOL", false},
    {"SERVER_NAME", false},
    {"SERVER_PORT", false},
    {"REMOTE_ADDR", false},
    {"REMOTE_PORT", false},
    {"REQUEST_BODY", false},     // a body that is not a form
    {"CONTENT_", true},          // CONTENT_TYPE, CONTENT_LENGTH
    {"HTTP_", true},             // the headers
    {"gx_session_id_", true},    // the session cookies
};

}  // namespace

bool GXIsConnectorValueName(std::string_view name) {
  for (const ConnectorName& n : kConnectorNames)
    if (n.prefix ? name.substr(0, n.text.size()) == n.text : name == n.text) return true;
  return false;
}
