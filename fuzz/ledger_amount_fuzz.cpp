// Amounts of the Ledger's form: one is taken exactly when it is digits with
// at most one '.' and two decimals, within the bounds, and then its cents
// are the digits' value.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "ledger_amount.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  int64_t cents = -1;
  const bool taken = LedgerParseAmount(text, &cents);
  // The form the parser must take, read independently.
  bool plain = !text.empty() && text.size() <= 20;
  size_t dots = 0, digits = 0, decimals = 0;
  long double value = 0;
  for (const char c : text) {
    if (c == '.') {
      ++dots;
    } else if (c >= '0' && c <= '9') {
      ++digits;
      value = value * 10 + (c - '0');
      if (dots) ++decimals;
    } else {
      plain = false;
    }
  }
  plain = plain && dots <= 1 && digits > 0 && decimals <= 2;
  for (size_t d = decimals; d < 2; ++d) value *= 10;
  const bool inBounds = value > 0 && value <= static_cast<long double>(kLedgerMaxCents);
  if (taken != (plain && inBounds)) std::abort();
  if (taken && static_cast<long double>(cents) != value) std::abort();
  return 0;
}
