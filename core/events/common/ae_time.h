// Time specifications of application events: when an event fires.
//
// A specification is six fields, hour:minute:second weekday/day/month:
//   [blanks] hour:minute:second blanks weekday/day/month [blank anything]
// Each field is '*' or a comma list of numbers and ranges a-b (decimal,
// leading zeros allowed, no blanks inside). Values: hour 0-23, minute and
// second 0-59, weekday 0-6 (0 = Sunday), day 1-31, month 1-12. A day matches
// when both day and weekday are '*'; when one of them is '*', by the other
// list; when both are lists, by either. A day that does not exist in a month
// never matches in it.
//
// Times are local wall-clock times. A wall-clock time repeated when summer
// time ends fires once, at its summer-time occurrence; one inside the hour
// skipped when summer time begins does not fire that day.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>

#include "gx/appevents.h"
#include "gx/results.h"

// The values each field allows, one bit per value.
struct GXAETimeMasks {
  uint64_t second = 0;  // bits 0-59
  uint64_t minute = 0;  // bits 0-59
  uint32_t hour = 0;    // bits 0-23
  uint32_t day = 0;     // bits 1-31
  uint16_t month = 0;   // bits 1-12
  uint8_t weekday = 0;  // bits 0-6
  bool dayAll = false;      // the day field is '*'
  bool weekdayAll = false;  // the weekday field is '*'
};

// The six fields in the order they are written.
enum GXAETimeField : int {
  GXAE_HOUR = 0,
  GXAE_MINUTE,
  GXAE_SECOND,
  GXAE_WEEKDAY,
  GXAE_DAY,
  GXAE_MONTH,
  GXAE_FIELDS
};

// The value of the decimal digits at the start of text (0 when there are
// none; a value past 99,999,999 stays there); *end, when not null, is the
// first character after the digits.
unsigned long ScanNumber(const char* text, const char** end);

// Checks one field at *cursor: '*' or a list whose numbers lie in low..high,
// each range's end not below its start. On success *cursor is the character
// that ends the field and the result is the field's start; null when the
// field is empty or wrong.
const char* CheckEntry(const char** cursor, int low, int high);

// The value itself when the field (a '*' or a list, ended by any character
// that is neither a digit, ',' nor '-') is '*' or contains it; else the
// smallest item start above the value; else the field's smallest item start
// (the wrap into the next cycle).
int NextVal(int value, const char* field);

// Days of month 0-11 in year (years since 1900, as the calendar breakdown
// counts them), with the Gregorian leap rule.
int MonthDays(int month, int year);

// Whole days strictly between month1/day1/year1 and the next occurrence of
// month2/day2 on or after it (months 0-11, years since 1900); 0 for the same
// date. year2 only tells the same date from the same day a year later.
int DiffDays(int month1, int day1, int year1, int month2, int day2, int year2);

// A checked specification of the second generation.
class GXAETime {
 public:
  // Checks the whole text and keeps a copy cut into its six fields: 0, or
  // GXE_NOTAVAILABLE for a malformed text, one longer than GXAE_TIME_MAX
  // bytes, or one whose days never exist in its months. After a failure the
  // object fires never.
  HRESULT ValidateTime(const char* text);

  // The first second after `now` (seconds since the epoch) that the
  // specification names, in the local time zone; 0 when it names none (an
  // object that did not pass ValidateTime).
  time_t CalcNextTimeout(time_t now) const;

  // A field's text ('*' or its list), empty before a successful check.
  const char* Field(GXAETimeField field) const { return m_fields[field]; }
  const GXAETimeMasks& Masks() const { return m_masks; }

 private:
  char m_text[GXAE_TIME_MAX + 1] = {};
  const char* m_fields[GXAE_FIELDS] = {"", "", "", "", "", ""};
  GXAETimeMasks m_masks;
  bool m_valid = false;
};

// The first generation's record of a checked specification: the six field
// texts, pointing into the text that was checked.
struct AETime {
  char* hour;
  char* minute;
  char* second;
  char* weekday;
  char* day;
  char* month;
};

// The first generation's check: the same rules as GXAETime::ValidateTime.
// On success the text is cut at its separators and, when record is not
// null, the fields are stored in it. 0 or GXE_NOTAVAILABLE.
HRESULT ValidateTime(char* text, AETime* record);

// The first generation's next firing time for a record that ValidateTime
// filled; 0 when the record holds no valid specification.
time_t GXAECalcNextTimeout(const AETime& record, time_t now);

// The next firing time for checked masks (what both generations compute).
time_t GXAENextFiring(const GXAETimeMasks& masks, time_t now);
