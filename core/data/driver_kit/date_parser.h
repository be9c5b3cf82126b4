// GXParseDate: a date, a time or both read out of a text into a
// tagGXDATETIME. Forms, tried in this order:
//   {d 'yyyy-mm-dd'}   {ts 'yyyy-mm-dd hh:mm:ss[.fff]'}   {t 'hh:mm:ss'}
//   yyyy-mm-dd[ hh:mm:ss[.fff]]
//   [Wkd ][Mon ]dd hh:mm:ss[.fff] [ZONE ]yyyy     (names case-sensitive)
// A field the text does not give, or gives out of its range, keeps the value
// it had; the caller clears the record first. The digits after the point are
// milliseconds as a whole number (".5" is 5, ".500" is 500).
#pragma once

#include "gx/dataaccess.h"

// 0; 0x80240002 for a null record; 0x8024000D for a null text, or a date
// or time that lacks its '-' or ':' (the fields read before it stay stored).
// `length` is not read: the text ends at its terminating zero.
HRESULT GXParseDate(tagGXDATETIME* out, const char* text, unsigned long length);
HRESULT ParseDateInDate(const char** cursor, tagGXDATETIME* out);
HRESULT ParseTimeInDate(const char** cursor, tagGXDATETIME* out);
