// The installation's key: the secret every engine and the administration
// server of one installation hold, proved on each connection. It lives in a
// file readable by its owner only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "gx/setting_rows.h"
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

// The installation's setting that names the key file, read when an engine's
// connection manager starts (and by tas).
inline constexpr char kKeyFileKey[] = "SOFTWARE\\Brevanta\\Application Server\\CONN";
inline constexpr GXSettingRow kKeyFileRow{
    .path = kKeyFileKey,
    .name = "KeyFile",
    .type = GXSettingType::Text,
    .description =
        "the installation key file the engines prove themselves to each other with (empty: gx.key "
        "beside the configuration file); one its group or others may read is refused",
    .defaultText = "",
};

// The key file: the "KeyFile" setting, or DefaultKeyFilePath().
std::string ConfiguredKeyFilePath();

// HMAC-SHA256 of `text` under the key: what one engine vouches for and
// another checks (with the same key) without anyone else being able to.
inline constexpr size_t kKeyedDigestBytes = 32;
void KeyedDigest(const std::vector<uint8_t>& key, std::string_view text, uint8_t* out);
// True when `digest` (`size` bytes, at most kKeyedDigestBytes) is the start
// of the text's digest; compared in constant time.
bool KeyedDigestMatches(const std::vector<uint8_t>& key, std::string_view text, const uint8_t* digest,
                        size_t size);

}  // namespace gx::conn
