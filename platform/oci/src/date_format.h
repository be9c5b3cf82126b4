// Dates: the 7-byte form of external type 12 and the stored text
// "YYYY-MM-DD HH:MM:SS".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace gxoci {

struct DateFields {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

bool valid_date(const DateFields& d);
// Reads "YYYY-MM-DD", "YYYY-MM-DD HH:MM", "YYYY-MM-DD HH:MM:SS" (also with a
// 'T' and with fractions of seconds, which are dropped).
bool parse_date_text(const char* p, size_t n, DateFields& out);
// The stored form exactly, "YYYY-MM-DD HH:MM:SS", read quickly.
bool parse_date_text_exact(const char* p, size_t n, DateFields& out);
std::string date_text(const DateFields& d);
// The same into `out`, reusing its room.
void write_date_text(const DateFields& d, std::string& out);
void date_to_bytes(const DateFields& d, uint8_t out[7]);
bool date_from_bytes(const uint8_t in[7], DateFields& out);

// TO_DATE: reads `text` by the format model `format` (YYYY, YY, RRRR, RR,
// MM, MON, MONTH, DD, HH24, HH, HH12, MI, SS, AM, PM and punctuation, case
// ignored). Fields the model lacks take the current year and month and day 1.
// Returns 0 or the code of the failure.
int to_date(const std::string& text, const std::string& format, DateFields& out);

}  // namespace gxoci
