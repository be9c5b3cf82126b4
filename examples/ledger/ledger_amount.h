// The amount of a Ledger transfer as the form gives it.
#pragma once

#include <cstdint>
#include <string>

inline constexpr int64_t kLedgerMaxCents = 100000000000;  // 1e9 in cents

// Digits with at most one '.' and at most two decimals after it, above 0
// and at most 1e9, in at most 20 bytes: true and the amount in *cents.
// Anything else (a sign, a blank, an exponent, a hexadecimal form) is false.
bool LedgerParseAmount(const std::string& text, int64_t* cents);
