// The installation's key: the secret every engine and the administration
// server of one installation hold, proved on each connection. It lives in a
// file readable by its owner only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gx/types.h"

namespace gx::conn {

inline constexpr size_t kInstallKeyBytes = 32;  // written into a new key file
inline constexpr size_t kInstallKeyMinBytes = 16;
inline constexpr size_t kInstallKeyMaxBytes = 4096;

// Reads the key file at `path`. A missing file is created once with 32
// random bytes and mode 0600; creation is atomic (a full file is linked into
// place), so engines starting together all end up with the same key. A file
// that its group or others may read or write, that is not a regular file, or
// whose size is outside 16-4096 bytes is refused: GXE_CONN_NOKEY with the
// reason in *problem.
HRESULT LoadInstallKey(const std::string& path, std::vector<uint8_t>* key, std::string* problem);

// "gx.key" in the directory of the configuration file.
std::string DefaultKeyFilePath();

}  // namespace gx::conn
