// National language support from the configuration. Below the key "NLS" of
// the instance (or of one engine, which then wins):
//
//   Value           Type    Default  Meaning
//   International   number  0        1 turns language support on for the process
//   Locale          text    "C"      locale of the process's default environment
//   Charset         text    ""       operating character set ("" = the locale's own)
//   FileCharset     text    ""       character set of template and query files ("" = operating)
#pragma once

namespace gx::engine {

inline constexpr char kNLSKey[] = "NLS";

// Sets the process switch and, when it is on, the default environment that
// threads without one of their own use. A locale that cannot be set up is
// logged and leaves language support off.
void SetUpNLS();

}  // namespace gx::engine
