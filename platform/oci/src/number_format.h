// The variable-length number format of external type 2: an exponent byte
// (base 100) and up to 20 base-100 digits, negative numbers complemented and
// ended by the byte 102; zero is the single byte 0x80.
#pragma once

#include <cstddef>
#include <cstdint>

namespace gxoci {

constexpr size_t kNumberBytes = 22;

// Encodes; returns the byte count (1 to 21). Digits beyond 20 base-100 places
// are cut.
size_t encode_number(int64_t value, uint8_t out[kNumberBytes]);
size_t encode_number(double value, uint8_t out[kNumberBytes]);

// Decodes `n` bytes. Returns false for bytes that are not a number. Sets
// `is_integer` (and `integer`) when the value is whole and fits 64 bits.
bool decode_number(const uint8_t* bytes, size_t n, double& value, bool& is_integer, int64_t& integer);

}  // namespace gxoci
