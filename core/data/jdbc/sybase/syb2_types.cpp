/*
 * Turns server column formats into the formats the driver binds, and civil dates into CS_DATETIME.
 * DescribeColumns asks the command for each column of the current result, names it and hands its
 * server format to SQLFmtToCFmt, which picks the bind format; a type refused there goes through it
 * a second time as text. MakeDateTime stands apart: it checks the fields, then packs them with the
 * help of the two calendar functions. No state is kept between calls.
 */
#include "syb2_types.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "syb_cda.h"
#include "syb_types.h"

namespace syb2 {

namespace {

constexpr CS_INT kFormatNullTerminated = 1;
constexpr CS_INT kFormatPadded = 2;

// Days from 1900-01-01 of a civil date (the proleptic Gregorian calendar).
int32_t DaysFrom1900(int y, int m, int d) {
  // Years are counted from March, so a leap day is the last day of its year and the month formula
  // needs no leap case. 1900-01-01 becomes day 306 (from 0) of year 1899 and gives 0.
  y -= m <= 2;
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = y - era * 400;
  const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468 - (-25567);  // 1970-01-01 is day 25,567 after 1900-01-01
}

int DaysInMonth(int y, int m) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return m == 2 && leap ? 29 : kDays[m - 1];
}

}  // namespace

bool MakeDateTime(int year, int month, int day, int hour, int minute, int second, int millisecond,
                  CS_DATETIME* out) {
  // The month is tested before the day because DaysInMonth indexes its table with it.
  if (year < 1753 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) ||
      hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || millisecond < 0 ||
      millisecond > 999)
    return false;
  out->dtdays = DaysFrom1900(year, month, day);
  out->dttime =
      static_cast<CS_INT>((static_cast<int64_t>((hour * 60 + minute) * 60 + second) * 1000 + millisecond) * 3 / 10);
  return true;
}

int SQLFmtToCFmt(const CS_DATAFMT& from, CS_DATAFMT* to) {
  to->scale = from.scale;
  to->precision = from.precision;
  to->maxlength = std::min<CS_INT>(from.maxlength, 65535);
  to->status = 0;
  to->format = 0;
  to->locale = nullptr;
  switch (from.datatype) {
    case CS_CHAR_TYPE: case CS_LONGCHAR_TYPE: case CS_TEXT_TYPE: case CS_VARCHAR_TYPE:
      to->datatype = CS_CHAR_TYPE;
      to->format = kFormatNullTerminated;
      // The precision must be taken before the terminator is added: a length of 30 gives precision
      // 30 and maxlength 31.
      to->precision = to->maxlength;
      to->maxlength += 1;
      return 0;
    case CS_BINARY_TYPE: case CS_LONGBINARY_TYPE: case CS_IMAGE_TYPE: case CS_VARBINARY_TYPE:
      to->datatype = CS_BINARY_TYPE;
      to->format = kFormatPadded;
      return 0;
    case CS_TINYINT_TYPE: case CS_SMALLINT_TYPE: case CS_INT_TYPE: case CS_BIT_TYPE:
      to->datatype = CS_INT_TYPE;
      to->maxlength = 4;
      return 0;
    case CS_REAL_TYPE: case CS_FLOAT_TYPE: case CS_MONEY_TYPE: case CS_MONEY4_TYPE: case CS_NUMERIC_TYPE:
    case CS_DECIMAL_TYPE:
      to->datatype = CS_FLOAT_TYPE;
      to->maxlength = 8;
      return 0;
    case CS_DATETIME_TYPE: case CS_DATETIME4_TYPE: to->datatype = CS_DATETIME_TYPE; return 0;
    default: return 13;
  }
}

HRESULT DescribeColumns(gxsyb::GXCda& cda, std::vector<GXSYB2Column>* columns, std::string* duplicate) {
  columns->clear();
  CS_INT count = 0;
  if (cda.getNumColumns(&count) != GX_OK || count < 0) return GXE_NOTAVAILABLE;
  columns->reserve(static_cast<size_t>(count));
  std::set<std::string> names;
  for (CS_INT i = 1; i <= count; ++i) {
    GXSYB2Column c;
    if (cda.describe(i, &c.server) != GX_OK) return GXE_NOTAVAILABLE;
    // A length of 0 or less is sorted out before the unsigned comparison, where a negative one
    // would turn huge; the array size bounds the rest.
    const size_t n = c.server.namelen > 0 ? strnlen(c.server.name, std::min<size_t>(c.server.namelen,
                                                                                    sizeof c.server.name))
                                          : 0;
    c.name = n ? std::string(c.server.name, n) : std::to_string(i);
    // Only the first repeated name is reported, and a string already filled by the caller is left
    // alone.
    if (!names.insert(c.name).second && duplicate && duplicate->empty()) *duplicate = c.name;
    c.identity = (c.server.status & 0x8000) != 0;
    c.longData = c.server.datatype == CS_TEXT_TYPE || c.server.datatype == CS_IMAGE_TYPE;
    c.kind = SQLTypeToDBType(c.server.datatype);
    if (SQLFmtToCFmt(c.server, &c.bind) != 0) {
      // No bind format of its own: read as text of its length.
      CS_DATAFMT asText = c.server;
      // The copy keeps c.server as described; the second call overwrites the fields the refused
      // one set.
      asText.datatype = CS_CHAR_TYPE;
      SQLFmtToCFmt(asText, &c.bind);
      c.kind = 7;
    }
    columns->push_back(c);
  }
  return GX_OK;
}

}  // namespace syb2
