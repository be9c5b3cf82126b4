#include "syb2_types.h"

#include <algorithm>

namespace syb2 {

namespace {

constexpr CS_INT kFormatNullTerminated = 1;
constexpr CS_INT kFormatPadded = 2;

}  // namespace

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

}  // namespace syb2
