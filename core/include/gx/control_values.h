// Names of the request input values through which the system steers a
// request (load balancing, binding, sticky engines, bean calls, the manager
// to run on, the output stream, the administration step's command ...). Form,
// byte and number tokens come from the client and may not set them; the
// connector's environment tokens may.
#pragma once

#include <string_view>

// Names the request reader reads or writes itself.
inline constexpr char GXREQ_VALUE_STREAM[] = "GX_stream";
inline constexpr char GXREQ_VALUE_HOST[] = "GX_host";
inline constexpr char GXREQ_VALUE_PORT[] = "GX_port";
inline constexpr char GXREQ_VALUE_LB_HOST[] = "GXHost";
inline constexpr char GXREQ_VALUE_LB_PORT[] = "GXPort";
inline constexpr char GXREQ_VALUE_HOPS[] = "RAVovevHops";

// True when `name` (compared with case, as value names are) is a control value.
bool GXIsControlValueName(std::string_view name);

// True for the names of the connector's environment, whether or not this
// request's text holds them: the fixed request names (AppLogic,
// REQUEST_METHOD, REMOTE_ADDR ...), every HTTP_ (a header) and CONTENT_
// name, REQUEST_BODY, and every gx_session_id_ name (a session cookie).
// A client's field may never set one, so an AppLogic can trust what it
// reads there to come from the connector.
bool GXIsConnectorValueName(std::string_view name);
