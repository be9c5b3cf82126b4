// The opening of a connection by a client that holds no installation key
// (an administration client): it sends this 4-byte mark where a key holder
// sends its hello, and a listener that takes clients (MakeClientAccept)
// answers with the same mark. From then on frames go in clear. An engine's
// listener refuses the mark and closes the connection.
#pragma once

#include <cstddef>
#include <cstdint>

namespace gx::conn {

inline constexpr uint8_t kClientHelloMark[4] = {'G', 'X', 'C', 'L'};
inline constexpr size_t kClientHelloBytes = sizeof kClientHelloMark;

}  // namespace gx::conn
