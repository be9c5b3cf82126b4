/*
 * Turns bytes into hex digest text by forwarding to GXSha256.
 */
#include "sha256.h"

#include "gx/sha256.h"

namespace gxct {

std::string Sha256Hex(std::string_view data) { return GXSha256::HexDigest(data); }

}  // namespace gxct
