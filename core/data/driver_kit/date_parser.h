// GXParseDate: a date, a time or both read out of a text into a
// tagGXDATETIME. Forms, tried in this order after leading blanks:
//   {d 'yyyy-mm-dd'}   {ts 'yyyy-mm-dd hh:mm:ss[.fff]'}   {t 'hh:mm:ss'}
//   yyyy-mm-dd[ hh:mm:ss[.fff]]   (or a "T" before the time)
//   [Wkd ]Mon dd hh:mm:ss[.fff] [ZONE ][yyyy]     (names in any case, blanks in runs)
// A field the text does not give keeps the value it had; the caller clears
// the record first. The digits after the point are a fraction of a second
// (".5" is 500 milliseconds, ".25" 250, ".005" 5; digits past the third are
// dropped). A zone name is matched against the zone table as it stands at
// the cursor, the single-letter zones one letter after another.
#pragma once

#include "gx/dataaccess.h"

// 0; GXE_POINTER for a null record; GXE_NOTAVAILABLE for a null text, a date or
// time that lacks a part, a field out of its range (year 0-9999, month
// 1-12, day 1-31, hour 0-23, minute and second 0-59), or a free form
// without its month name, day or time (the fields read before the fault
// stay stored).
// `length` is not read: the text ends at its terminating zero.
HRESULT GXParseDate(tagGXDATETIME* out, const char* text, unsigned long length);
HRESULT ParseDateInDate(const char** cursor, tagGXDATETIME* out);
HRESULT ParseTimeInDate(const char** cursor, tagGXDATETIME* out);
