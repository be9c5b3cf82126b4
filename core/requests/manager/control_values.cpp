// The control values that a client's form fields may not set.
#include "control_values.h"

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
