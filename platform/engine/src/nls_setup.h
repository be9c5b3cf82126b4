// National language support from the configuration, below the key "NLS" of
// the instance (or of one engine, which then wins); the rows are
// kNLSSettingRows (engine_rows.h).
#pragma once

namespace gx::engine {

inline constexpr char kNLSKey[] = "NLS";

// Sets the process switch and, when it is on, the default environment that
// threads without one of their own use. A locale that cannot be set up is
// logged and leaves language support off.
void SetUpNLS();

}  // namespace gx::engine
