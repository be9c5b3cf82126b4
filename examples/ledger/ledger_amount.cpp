/*
 * Turns a decimal text into whole cents in integer arithmetic, so no rounding occurs; *cents is
 * written only on success.
 */
#include "ledger_amount.h"

bool LedgerParseAmount(const std::string& text, int64_t* cents) {
  if (text.empty() || text.size() > 20) return false;
  int64_t value = 0;
  int decimals = -1;  // digits after the '.', -1 before it
  bool digits = false;
  for (const char c : text) {
    if (c == '.') {
      if (decimals >= 0) return false;
      decimals = 0;
      continue;
    }
    if (c < '0' || c > '9' || decimals == 2) return false;
    digits = true;
    value = value * 10 + (c - '0');
    if (decimals >= 0) ++decimals;
    if (value > kLedgerMaxCents * 10) return false;  // past the bound whatever decimals follow
  }
  if (!digits) return false;
  // Scales to cents: "1.5" arrives as 15 with one decimal and becomes 150; "7" becomes 700.
  for (int d = decimals < 0 ? 0 : decimals; d < 2; ++d) value *= 10;
  if (value <= 0 || value > kLedgerMaxCents) return false;
  *cents = value;
  return true;
}
