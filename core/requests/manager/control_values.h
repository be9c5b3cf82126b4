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
