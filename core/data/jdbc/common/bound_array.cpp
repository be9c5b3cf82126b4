// The column-wise parameter values of the drivers' prepared and callable
// statements.
#include "jdbc/common/bound_array.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "gx/value.h"

namespace {

constexpr const char* kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Copies instead of casting the pointer, because a value inside a byte column need not be aligned
// for T.
template <class T>
T ReadAs(const uint8_t* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// The text formats of a date, time and timestamp by format code.
struct DateFormats {
  const char* date;
  bool dateMonthFirst;  // month, day, year instead of year, month, day
  const char* timestamp;
  bool timestampMonthFirst;
};
// Dates and timestamps carry separate month-first flags because one format can differ between
// them: for 5 March 2024 Informix gets the date "03/05/2024" but a timestamp starting
// "2024-03-05". ReadServerDate is given the same flags, so that text is read back in the order it
// was written.
DateFormats FormatsOf(unsigned short format) {
  switch (format) {
    case GX_BOUND_FORMAT_DB2:
      return {"%4.4d-%2.2d-%2.2d", false, "%4.4d-%2.2d-%2.2d-%2.2d.%2.2d.%2.2d.%3.3d", false};
    case GX_BOUND_FORMAT_INFORMIX:
      return {"%2.2d/%2.2d/%4.4d", true, "%4.4d-%2.2d-%2.2d %2.2d:%2.2d:%2.2d.%3.3d", false};
    case GX_BOUND_FORMAT_SYBASE:
      return {"%2.2d-%2.2d-%4.4d", true, "%2.2d-%2.2d-%4.4d %2.2d:%2.2d:%2.2d.%3.3d", true};
    default:  // 50 and any other
      return {"%4.4d-%2.2d-%2.2d", false, "%4.4d-%2.2d-%2.2d %2.2d:%2.2d:%2.2d.%3.3d", false};
  }
}

// snprintf into a date slot; false when the text would not fit (it is then
// refused rather than cut).
template <class... Args>
bool FormatSlot(char (&out)[GX_BOUND_DATE_SLOT], const char* format, Args... args) {
  // snprintf returns the length the whole text would need, so a result equal to the slot size
  // already means that the last character was lost to the terminator.
  const int n = std::snprintf(out, sizeof out, format, args...);
  return n >= 0 && static_cast<size_t>(n) < sizeof out;
}

// The nanoseconds of a timestamp as the milliseconds its text carries, and back.
int MillisOf(int32_t nanoseconds) { return nanoseconds / 1000000; }
int32_t NanosOf(int milliseconds) {
  // Multiplied in 64 bits because the milliseconds come from parsed text: 250 gives 250000000,
  // while 3000 would pass INT32_MAX and gives 0.
  const long long n = static_cast<long long>(milliseconds) * 1000000;
  return n > INT32_MAX || n < INT32_MIN ? 0 : static_cast<int32_t>(n);
}

// The hour of a "10:30PM" form: P or p before the M adds 12 to an hour below 12.
int AfternoonHour(int hour, char letter) { return (letter == 'P' || letter == 'p') && hour < 12 ? hour + 12 : hour; }

// The fields of a date text of format 50 or 56.
struct TextFields {
  int y, m, d, h, mi, s, ms;
};

// Reads a format-50/56 date text into `f`: the server's form "Mon dd yyyy
// hh:mm[:ss[:mmm]]AM" (seconds and milliseconds 0 when it has none), or
// the form the setters write ("MM-DD-YYYY[ HH:MM:SS[.mmm]]" for 56,
// "YYYY-MM-DD[ ...]" for 50, a time alone "HH:MM:SS[.mmm]"; a date alone
// is midnight). Fields a text does not give keep what `f` held.
void ReadServerDate(const char* text, bool monthFirst, TextFields* f) {
  const size_t length = std::strlen(text);
  // The first character tells the forms apart: the setters' texts begin with a digit, the server's
  // with a month name.
  if (length > 0 && text[0] >= '0' && text[0] <= '9') {
    int a = 0, b = 0, c = 0, n = 0;
    if (std::strchr(text, '-')) {
      // %n records how far the scan came and does not count as a field. For "03-05-2024 10:20:30"
      // it is 10, and the time scan goes on from there. A dash that does not belong to a full date
      // leaves the fields untouched.
      if (std::sscanf(text, "%d-%d-%d%n", &a, &b, &c, &n) < 3) return;
      if (monthFirst) *f = {c, a, b, 0, 0, 0, 0};
      else *f = {a, b, c, 0, 0, 0, 0};
      text += n;
    }
    int h = 0, mi = 0, s = 0, ms = 0;
    // %d skips the blank after the date. The fraction is read as a whole number of milliseconds,
    // which suits the three digits the setters write: ".050" gives 50.
    const int got = std::sscanf(text, "%d:%d:%d.%d", &h, &mi, &s, &ms);
    // Hour and minute are enough for a time. With fewer, the midnight set above stays after a
    // date, and the caller's values stay without one.
    if (got >= 2) {
      f->h = h;
      f->mi = mi;
      f->s = got >= 3 ? s : 0;
      f->ms = got >= 4 ? ms : 0;
    }
    return;
  }
  // Only the first three characters are looked up, fewer if the text is shorter. An unknown name
  // makes the month 0.
  const std::string name(text, length < 3 ? length : 3);
  f->m = GetMonth(name.c_str());
  f->s = 0;
  f->ms = 0;
  if (length <= 4) return;
  int n = 0;
  // Skips the month name and its blank. In "Jan 15 1999 10:30PM" this reads 15 and 1999 with n at
  // 7, so the next scan starts at " 10:30PM".
  if (std::sscanf(text + 4, "%d %d%n", &f->d, &f->y, &n) < 2) return;
  const char* at = text + 4 + n;
  int h = 0, mi = 0;
  if (std::sscanf(at, "%d:%d%n", &h, &mi, &n) < 2) return;
  at += n;
  int s = 0, ms = 0;
  // Seconds are optional. For "10:30PM" the scan stops at the P without moving, and the seconds
  // keep the 0 set above.
  if (std::sscanf(at, ":%d%n", &s, &n) == 1) {
    f->s = s;
    at += n;
    if (std::sscanf(at, ":%d%n", &ms, &n) == 1 || std::sscanf(at, ".%d%n", &ms, &n) == 1) {
      f->ms = ms;
      at += n;
    }
  }
  f->h = h;
  f->mi = mi;
  while (*at == ' ') ++at;
  // Needs a letter followed by M, so a text without the suffix keeps its hour. 10:30PM becomes
  // 22:30, and 12PM stays 12.
  if (at[0] && (at[1] == 'M' || at[1] == 'm')) f->h = AfternoonHour(h, at[0]);
}

}  // namespace

// Gives 1 for "Jan" up to 12 for "Dec". The match is exact, case included; null or any other text
// gives 0.
int GetMonth(const char* name) {
  if (!name) return 0;
  for (int m = 0; m < 12; ++m)
    if (std::strcmp(name, kMonths[m]) == 0) return m + 1;
  return 0;
}

// A length width other than 2 or 8 becomes 4, so the rest of the class deals with three widths
// only. Directions are tracked only when callable is exactly 1.
GXBoundArray::GXBoundArray(unsigned long count, GXJDBCDataError* error, char callable, unsigned short lengthWidth)
    : m_params(count),
      m_error(error),
      m_lengthWidth(lengthWidth == 2 || lengthWidth == 8 ? lengthWidth : 4),
      m_callable(callable == 1) {
  // The reference lasts until the destructor. The error object may be null, in which case Reason
  // does nothing.
  if (m_error) m_error->AddRef();
}

GXBoundArray::~GXBoundArray() {
  if (m_error) m_error->Release();
}

// Indexes count from 1. The pointer leads into the array itself, so a caller can change the
// columns directly; Store checks their sizes before it cuts a row off them.
GXBoundVal* GXBoundArray::GetVal(unsigned long index) { return ValidIndex(index) ? &m_params[index - 1] : nullptr; }

void GXBoundArray::Reason(unsigned long reason) {
  if (m_error) m_error->SetReasonCode(reason);
}

bool GXBoundArray::LengthFits(uint64_t length) const {
  if (m_lengthWidth == 2) return length <= UINT16_MAX;
  if (m_lengthWidth == 4) return length <= UINT32_MAX;
  // Entries of 8 bytes are signed, hence the lower limit. With 2 bytes 65535 still fits and 65536
  // does not.
  return length <= static_cast<uint64_t>(INT64_MAX);
}

// Rows count from 0, unlike parameter indexes. A row beyond the column has length 0. The 2 and 4
// byte entries are read unsigned.
int64_t GXBoundArray::LengthAt(const GXBoundVal& value, uint32_t row) const {
  const size_t at = static_cast<size_t>(row) * m_lengthWidth;
  if (at + m_lengthWidth > value.lengths.size()) return 0;
  const uint8_t* p = value.lengths.data() + at;
  if (m_lengthWidth == 2) return ReadAs<uint16_t>(p);
  if (m_lengthWidth == 4) return ReadAs<uint32_t>(p);
  return ReadAs<int64_t>(p);
}

// An invalid index or a row beyond the column counts as not null.
bool GXBoundArray::NullAt(unsigned long index, uint32_t row) const {
  if (!ValidIndex(index)) return false;
  const GXBoundVal& v = m_params[index - 1];
  const size_t at = static_cast<size_t>(row) * 2;
  return at + 2 <= v.indicators.size() && ReadAs<int16_t>(v.indicators.data() + at) < 0;
}

// The gate each setter passes before it stores. The index is checked here first so that the caller
// decides whether a bad one sets a reason code; a type conflict gets its reason from
// SetParameterType. For a callable statement this can already change the direction, so setters do
// their own checks before calling it.
HRESULT GXBoundArray::Admit(unsigned long index, uint32_t valueType, bool reasonOnIndex) {
  if (!ValidIndex(index)) {
    if (reasonOnIndex) Reason(GX_JDBC_REASON_INDEX);
    return GXE_NOTAVAILABLE;
  }
  return SetParameterType(index, valueType) == GX_OK ? GX_OK : GXE_NOTAVAILABLE;
}

// Writes one value into the three parallel columns: the element, its length and its null
// indicator. The index must already have been admitted, as it is not checked again. It first works
// out how much of each column stays, then reserves room, and only then cuts and appends.
template <class Fill>
HRESULT GXBoundArray::Store(unsigned long index, uint32_t valueType, size_t size, int64_t length, bool null,
                            Fill&& fill) {
  GXBoundVal& v = m_params[index - 1];
  const int16_t indicator = null ? -1 : 0;
  // A value in the current row already: it is replaced. With another value
  // type (possible only before the first batch row, so it is the only row)
  // the columns start again.
  const bool replace = v.rows > m_batchRows;
  const bool restart = replace && v.valueType != valueType;
  if (replace && !restart &&
      (v.values.size() < v.lastSize || v.lengths.size() < m_lengthWidth || v.indicators.size() < 2))
    return GXE_NOTAVAILABLE;  // columns changed behind the array's back
  // With two batch rows of 4-byte integers the first setter keeps 8 bytes and appends 4. A second
  // setter for the same row finds 12, takes off lastSize and again keeps 8.
  const size_t keepValues = restart ? 0 : replace ? v.values.size() - v.lastSize : v.values.size();
  const size_t keepLengths = restart ? 0 : replace ? v.lengths.size() - m_lengthWidth : v.lengths.size();
  const size_t keepIndicators = restart ? 0 : replace ? v.indicators.size() - 2 : v.indicators.size();
  // Room grows by doubling: a column grown by one row at a time would be
  // copied whole for every row of a batch.
  auto room = [](std::vector<uint8_t>& column, size_t needed) {
    if (needed > column.capacity()) column.reserve(std::max(needed, column.capacity() * 2));
  };
  try {
    // Room is made in all three columns before any is changed, so running out of memory leaves
    // sizes and contents as they were.
    room(v.values, keepValues + size);
    room(v.lengths, keepLengths + m_lengthWidth);
    room(v.indicators, keepIndicators + 2);
  } catch (const std::bad_alloc&) {
    return GXE_OUTOFMEMORY;
  }
  // Within the room reserved: nothing below allocates or throws. Small
  // entries are appended byte by byte (inline, within the capacity), large
  // values by one zero-filling resize: a setter runs for every value of
  // every batch row.
  auto append = [](std::vector<uint8_t>& column, size_t keep, const uint8_t* bytes, size_t n) {
    // Shrinks the column only when a value is replaced or the columns start again; otherwise keep
    // is already its size.
    if (column.size() != keep) column.resize(keep);
    for (size_t i = 0; i < n; ++i) column.push_back(bytes[i]);
  };
  constexpr size_t kSmall = 16;
  // Both branches hand fill zeroed memory. SetString and StoreDate copy no terminator and depend
  // on this for the end of their text.
  if (size <= kSmall) {
    uint8_t element[kSmall] = {};
    fill(element);
    append(v.values, keepValues, element, size);
  } else {
    if (v.values.size() != keepValues) v.values.resize(keepValues);
    v.values.insert(v.values.end(), size, uint8_t{0});
    fill(v.values.data() + keepValues);
  }
  // Length entries are kept in the machine's own byte order, as LengthAt reads them back with a
  // plain copy.
  uint8_t entry[8];
  if (m_lengthWidth == 2) {
    const uint16_t n = static_cast<uint16_t>(length);
    std::memcpy(entry, &n, 2);
  } else if (m_lengthWidth == 4) {
    const uint32_t n = static_cast<uint32_t>(length);
    std::memcpy(entry, &n, 4);
  } else {
    std::memcpy(entry, &length, 8);
  }
  append(v.lengths, keepLengths, entry, m_lengthWidth);
  append(v.indicators, keepIndicators, reinterpret_cast<const uint8_t*>(&indicator), 2);
  // Remembered so that another setter for the same row knows how many bytes to take off.
  v.lastSize = static_cast<uint32_t>(size);
  v.valueType = valueType;
  // A plain replacement leaves the count alone. Otherwise the parameter now has one row more than
  // the batch, which is what AddBatch asks for.
  if (!replace || restart) v.rows = m_batchRows + 1;
  return GX_OK;
}

HRESULT GXBoundArray::StoreBytes(unsigned long index, uint32_t valueType, const void* element, size_t size,
                                 int64_t length, bool null) {
  return Store(index, valueType, size, length, null, [&](uint8_t* to) {
    // SetBytes may pass a null pointer with size 0, which must not reach memcpy.
    if (size) std::memcpy(to, element, size);
  });
}

// Goes through the typed setter with the null flag set, so a null gets a length entry and the
// indicator -1 and counts as a row for AddBatch. The value passed along is a mere filler; the
// character types store the text "null". A type not listed is refused.
HRESULT GXBoundArray::SetNull(unsigned long index, unsigned long jdbcType) {
  switch (jdbcType) {
    case GX_JDBC_CHAR:
    case GX_JDBC_VARCHAR:
    case GX_JDBC_LONGVARCHAR: return SetString(index, "null", 1);
    case GX_JDBC_NUMERIC:
    case GX_JDBC_DECIMAL:
    case GX_JDBC_FLOAT:
    case GX_JDBC_DOUBLE: return SetDouble(index, 0.0, 1);
    case GX_JDBC_INTEGER: return SetInt(index, 0, 1);
    case GX_JDBC_SMALLINT: return SetShort(index, 0, 1);
    case GX_JDBC_REAL: return SetFloat(index, 0.0f, 1);
    case GX_JDBC_TINYINT: return SetByte(index, 0, 1);
    case GX_JDBC_BIT: return SetBoolean(index, 0, 1);
    case GX_JDBC_BINARY:
    case GX_JDBC_VARBINARY:
    case GX_JDBC_LONGVARBINARY: return SetBytes(index, nullptr, 0, 1);
    case GX_JDBC_DATE: return SetDate(index, nullptr, 1, GX_BOUND_FORMAT_DB2);
    case GX_JDBC_TIME: return SetTime(index, nullptr, 1, GX_BOUND_FORMAT_DB2);
    case GX_JDBC_TIMESTAMP: return SetTimestamp(index, nullptr, 1, GX_BOUND_FORMAT_DB2);
    default: return GXE_NOTAVAILABLE;
  }
}

HRESULT GXBoundArray::SetBoolean(unsigned long index, char value, char nullFlag) {
  if (HRESULT hr = Admit(index, GX_BOUND_BOOLEAN); hr != GX_OK) return hr;
  return StoreBytes(index, GX_BOUND_BOOLEAN, &value, 1, 1, nullFlag == 1);
}

HRESULT GXBoundArray::SetByte(unsigned long index, unsigned char value, char nullFlag) {
  if (HRESULT hr = Admit(index, GX_BOUND_BYTE); hr != GX_OK) return hr;
  return StoreBytes(index, GX_BOUND_BYTE, &value, 1, 1, nullFlag == 1);
}

HRESULT GXBoundArray::SetShort(unsigned long index, unsigned short value, char nullFlag) {
  if (HRESULT hr = Admit(index, GX_BOUND_SHORT); hr != GX_OK) return hr;
  return StoreBytes(index, GX_BOUND_SHORT, &value, 2, 2, nullFlag == 1);
}

HRESULT GXBoundArray::SetInt(unsigned long index, unsigned long value, char nullFlag) {
  if (HRESULT hr = Admit(index, GX_BOUND_INT); hr != GX_OK) return hr;
  // unsigned long may be 8 bytes wide, so the value is brought to the 4 bytes of the element
  // before its address is taken.
  const uint32_t v = static_cast<uint32_t>(value);
  return StoreBytes(index, GX_BOUND_INT, &v, 4, 4, nullFlag == 1);
}

HRESULT GXBoundArray::SetLong(unsigned long index, long value, char nullFlag) {
  if (!ValidIndex(index)) return GXE_NOTAVAILABLE;
  // The element has 4 bytes, so 2147483648 is refused rather than cut. This comes before Admit so
  // that a refused value does not alter the parameter's direction.
  if (value < INT32_MIN || value > INT32_MAX) return GXE_NOTAVAILABLE;
  if (HRESULT hr = Admit(index, GX_BOUND_INT); hr != GX_OK) return hr;
  const int32_t v = static_cast<int32_t>(value);
  return StoreBytes(index, GX_BOUND_INT, &v, 4, 4, nullFlag == 1);
}

HRESULT GXBoundArray::SetFloat(unsigned long index, float value, char nullFlag) {
  if (HRESULT hr = Admit(index, GX_BOUND_FLOAT); hr != GX_OK) return hr;
  return StoreBytes(index, GX_BOUND_FLOAT, &value, 4, 4, nullFlag == 1);
}

HRESULT GXBoundArray::SetDouble(unsigned long index, double value, char nullFlag) {
  if (HRESULT hr = Admit(index, GX_BOUND_DOUBLE); hr != GX_OK) return hr;
  return StoreBytes(index, GX_BOUND_DOUBLE, &value, 8, 8, nullFlag == 1);
}

HRESULT GXBoundArray::SetString(unsigned long index, const char* text, char nullFlag) {
  if (!ValidIndex(index)) return GXE_NOTAVAILABLE;
  if (!text && nullFlag != 1) return GXE_POINTER;
  // Looks at no more than one slot of the caller's text, even if that has no terminator. The
  // longest text accepted is one character shorter than the slot.
  const size_t n = text ? ::strnlen(text, GX_BOUND_TEXT_SLOT) : 0;
  if (n >= GX_BOUND_TEXT_SLOT) return GXE_NOTAVAILABLE;  // never cut, never past its slot
  if (HRESULT hr = Admit(index, GX_BOUND_TEXT); hr != GX_OK) return hr;
  // Lengths of 2 bytes count the terminator, the wider ones do not: "abc" is entered as 4 or as 3.
  const int64_t length = m_lengthWidth == 2 ? static_cast<int64_t>(n) + 1 : static_cast<int64_t>(n);
  // Each row takes a whole slot whatever the text's length, so row r starts at r times the slot
  // size.
  return Store(index, GX_BOUND_TEXT, GX_BOUND_TEXT_SLOT, length, nullFlag == 1, [&](uint8_t* to) {
    if (n) std::memcpy(to, text, n);
  });
}

HRESULT GXBoundArray::SetBytes(unsigned long index, const unsigned char* bytes, unsigned long length,
                               char nullFlag) {
  if (!ValidIndex(index)) return GXE_NOTAVAILABLE;
  if (!bytes && length != 0 && nullFlag != 1) return GXE_POINTER;
  const size_t size = bytes ? length : 0;
  // The second limit is there because Store keeps the size of the last element in 32 bits.
  if (!LengthFits(size) || size > UINT32_MAX) return GXE_NOTAVAILABLE;
  if (HRESULT hr = Admit(index, GX_BOUND_BYTES); hr != GX_OK) return hr;
  const HRESULT hr = StoreBytes(index, GX_BOUND_BYTES, bytes, size, static_cast<int64_t>(size), nullFlag == 1);
  // GetFloat looks at dataLength to tell a double from a float.
  if (hr == GX_OK) m_params[index - 1].dataLength = static_cast<uint32_t>(length);
  return hr;
}

// The common end of the date, time and timestamp setters. The format decides which source is read:
// the Oracle bytes or the text. A null source leaves the element zeroed.
HRESULT GXBoundArray::StoreDate(unsigned long index, uint32_t valueType, unsigned short format, const char* text,
                                const unsigned char* oracle, bool null) {
  if (HRESULT hr = Admit(index, valueType); hr != GX_OK) return hr;
  if (format == GX_BOUND_FORMAT_ORACLE) {
    return Store(index, valueType, GX_BOUND_ORACLE_DATE, GX_BOUND_ORACLE_DATE, null, [&](uint8_t* to) {
      if (oracle) std::memcpy(to, oracle, GX_BOUND_ORACLE_DATE);
    });
  }
  const size_t n = text ? std::strlen(text) : 0;
  // With 2-byte lengths the entry is a constant, whatever the text; otherwise it is the text's
  // length, 0 for a null.
  const int64_t length = m_lengthWidth == 2 ? static_cast<int64_t>(GX_BOUND_ORACLE_DATE) : static_cast<int64_t>(n);
  return Store(index, valueType, GX_BOUND_DATE_SLOT, length, null, [&](uint8_t* to) {
    if (n) std::memcpy(to, text, n);
  });
}

HRESULT GXBoundArray::SetDate(unsigned long index, const tagGXDate* date, char nullFlag, unsigned short format) {
  if (!ValidIndex(index)) {
    Reason(GX_JDBC_REASON_INDEX);
    return GXE_NOTAVAILABLE;
  }
  if (!date && nullFlag != 1) return GXE_POINTER;
  unsigned char oracle[GX_BOUND_ORACLE_DATE];
  char text[GX_BOUND_DATE_SLOT];
  if (date && format == GX_BOUND_FORMAT_ORACLE) {
    // An Oracle date always has a time part, so a plain date is stored as midnight.
    SetORCLDate(date->year, date->month, date->day, 0, 0, 0, oracle);
  } else if (date) {
    const DateFormats f = FormatsOf(format);
    const bool fits = f.dateMonthFirst ? FormatSlot(text, f.date, date->month, date->day, date->year)
                                       : FormatSlot(text, f.date, date->year, date->month, date->day);
    if (!fits) return GXE_NOTAVAILABLE;
  }
  // Only one of the two local buffers has been filled, though both are passed. That works because
  // StoreDate picks by the same format and never reads the other.
  return StoreDate(index, GX_BOUND_DATE, format, date ? text : nullptr, date ? oracle : nullptr, nullFlag == 1);
}

HRESULT GXBoundArray::SetTime(unsigned long index, const tagGXTime* time, char nullFlag, unsigned short format) {
  if (!ValidIndex(index)) return GXE_NOTAVAILABLE;
  if (!time && nullFlag != 1) return GXE_POINTER;
  unsigned char oracle[GX_BOUND_ORACLE_DATE];
  char text[GX_BOUND_DATE_SLOT];
  if (time && format == GX_BOUND_FORMAT_ORACLE)
    SetORCLDate(0, 0, 0, time->hour, time->minute, time->second, oracle);
  else if (time && !FormatSlot(text, "%2.2d:%2.2d:%2.2d", time->hour, time->minute, time->second))
    return GXE_NOTAVAILABLE;
  return StoreDate(index, GX_BOUND_TIME, format, time ? text : nullptr, time ? oracle : nullptr, nullFlag == 1);
}

HRESULT GXBoundArray::SetTimestamp(unsigned long index, const tagGXTimestamp* ts, char nullFlag,
                                   unsigned short format) {
  if (!ValidIndex(index)) return GXE_NOTAVAILABLE;
  if (!ts && nullFlag != 1) return GXE_POINTER;
  unsigned char oracle[GX_BOUND_ORACLE_DATE];
  char text[GX_BOUND_DATE_SLOT];
  if (ts && format == GX_BOUND_FORMAT_ORACLE) {
    SetORCLDate(ts->year, ts->month, ts->day, ts->hour, ts->minute, ts->second, oracle);
  } else if (ts) {
    const DateFormats f = FormatsOf(format);
    // The text carries three digits of fraction, so 123456789 nanoseconds become 123 and the rest
    // is dropped.
    const int ms = MillisOf(ts->fraction);
    const bool fits = f.timestampMonthFirst
                          ? FormatSlot(text, f.timestamp, ts->month, ts->day, ts->year, ts->hour, ts->minute,
                                       ts->second, ms)
                          : FormatSlot(text, f.timestamp, ts->year, ts->month, ts->day, ts->hour, ts->minute,
                                       ts->second, ms);
    if (!fits) return GXE_NOTAVAILABLE;
  }
  return StoreDate(index, GX_BOUND_TIMESTAMP, format, ts ? text : nullptr, ts ? oracle : nullptr, nullFlag == 1);
}

// Leaves the bound values in place. A later setter replaces the value of the current row;
// ClearBatch is what empties the columns.
HRESULT GXBoundArray::ClearParameters() { return GX_OK; }

// Empties the columns but leaves their capacity, so the next batch need not grow them again. Value
// types and directions stay, and a callable's later setters are still checked against them.
HRESULT GXBoundArray::ClearBatch() {
  for (GXBoundVal& v : m_params) {
    v.values.clear();
    v.lengths.clear();
    v.indicators.clear();
    v.rows = 0;
    v.lastSize = 0;
  }
  m_batchRows = 0;
  m_batchUsed = false;
  return GX_OK;
}

// Gives the first row's element, also when a batch holds more rows. The indicator is not
// consulted, so a null reads as its filler and NullAt has to tell. The pointer lasts only until
// the columns change.
const uint8_t* GXBoundArray::First(unsigned long index, size_t size, bool reasonOnIndex) {
  if (!ValidIndex(index)) {
    if (reasonOnIndex) Reason(GX_JDBC_REASON_INDEX);
    return nullptr;
  }
  const GXBoundVal& v = m_params[index - 1];
  if (v.rows == 0 || v.values.size() < size || size == 0) return nullptr;
  return v.values.data();
}

bool GXBoundArray::FirstText(unsigned long index, size_t limit, std::vector<char>* text, bool reasonOnIndex) {
  const uint8_t* p = First(index, 1, reasonOnIndex);
  if (!p) return false;
  const GXBoundVal& v = m_params[index - 1];
  // The search for the terminator ends at the limit or the column's end, whichever is nearer. For
  // date texts the limit is one slot, which keeps it out of the second row.
  const size_t room = v.values.size() < limit ? v.values.size() : limit;
  const size_t n = ::strnlen(reinterpret_cast<const char*>(p), room);
  text->assign(p, p + n);
  // Ends the copy itself, so that sscanf can run on it even if the slot had no terminator.
  text->push_back('\0');
  return true;
}

HRESULT GXBoundArray::GetString(unsigned long index, char* buffer, unsigned long size) {
  if (!buffer || size == 0) return GXE_POINTER;
  std::vector<char> text;
  if (!FirstText(index, SIZE_MAX, &text)) return GXE_NOTAVAILABLE;
  size_t n = text.size() - 1;
  // A longer text is cut and still gives GX_OK: "abcdef" into 4 bytes comes back as "abc".
  if (n > size - 1) n = size - 1;
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return GX_OK;
}

HRESULT GXBoundArray::GetBoolean(unsigned long index, char* out) {
  if (!out) return GXE_POINTER;
  const uint8_t* p = First(index, 1);
  if (!p) return GXE_NOTAVAILABLE;
  *out = static_cast<char>(*p);
  return GX_OK;
}

HRESULT GXBoundArray::GetByte(unsigned long index, unsigned char* out) {
  if (!out) return GXE_POINTER;
  const uint8_t* p = First(index, 1);
  if (!p) return GXE_NOTAVAILABLE;
  *out = *p;
  return GX_OK;
}

HRESULT GXBoundArray::GetShort(unsigned long index, short* out) {
  if (!out) return GXE_POINTER;
  const uint8_t* p = First(index, 2);
  if (!p) return GXE_NOTAVAILABLE;
  *out = ReadAs<int16_t>(p);
  return GX_OK;
}

HRESULT GXBoundArray::GetInt(unsigned long index, unsigned long* out) {
  if (!out) return GXE_POINTER;
  const uint8_t* p = First(index, 4);
  if (!p) return GXE_NOTAVAILABLE;
  *out = ReadAs<uint32_t>(p);
  return GX_OK;
}

// Reads the same 4 bytes as GetInt, but signed: a stored -1 is -1 here and 4294967295 there.
HRESULT GXBoundArray::GetLong(unsigned long index, long* out) {
  if (!out) return GXE_POINTER;
  const uint8_t* p = First(index, 4);
  if (!p) return GXE_NOTAVAILABLE;
  *out = ReadAs<int32_t>(p);
  return GX_OK;
}

HRESULT GXBoundArray::GetFloat(unsigned long index, float* out) {
  if (!out) return GXE_POINTER;
  // An element described as 8 bytes long is taken as a double and narrowed; any other is read as a
  // 4-byte float.
  const bool asDouble = ValidIndex(index) && m_params[index - 1].dataLength == 8;
  const uint8_t* p = First(index, asDouble ? 8 : 4);
  if (!p) return GXE_NOTAVAILABLE;
  *out = asDouble ? static_cast<float>(ReadAs<double>(p)) : ReadAs<float>(p);
  return GX_OK;
}

HRESULT GXBoundArray::GetDouble(unsigned long index, double* out) {
  if (!out) return GXE_POINTER;
  const uint8_t* p = First(index, 8);
  if (!p) return GXE_NOTAVAILABLE;
  *out = ReadAs<double>(p);
  return GX_OK;
}

HRESULT GXBoundArray::GetBytes(unsigned long index, IGXBuffer** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  if (!ValidIndex(index)) {
    Reason(GX_JDBC_REASON_INDEX);
    return GXE_NOTAVAILABLE;
  }
  const GXBoundVal& v = m_params[index - 1];
  if (v.rows == 0) return GXE_NOTAVAILABLE;
  int64_t length = LengthAt(v, 0);
  if (m_lengthWidth == 2) length = static_cast<int16_t>(length);
  if (length < 0) length = 0;
  // Keeps the copy below within the column, whatever the length entry says.
  if (static_cast<uint64_t>(length) > v.values.size()) length = static_cast<int64_t>(v.values.size());
  IGXBuffer* buffer = GXCreateBuffer();
  // Without memory for the buffer the call still returns GX_OK and leaves *out null, so a caller
  // has to test the pointer. On success the buffer's reference passes to the caller.
  if (!buffer) return GX_OK;
  if (buffer->Alloc(static_cast<unsigned long>(length)) != GX_OK) {
    buffer->Release();
    return GX_OK;
  }
  if (length) std::memcpy(buffer->GetAddress(), v.values.data(), static_cast<size_t>(length));
  *out = buffer;
  return GX_OK;
}

HRESULT GXBoundArray::GetDate(unsigned long index, tagGXDate* date, unsigned short format) {
  if (!date) return GXE_POINTER;
  if (format == GX_BOUND_FORMAT_ORACLE) {
    const uint8_t* p = First(index, GX_BOUND_ORACLE_DATE);
    if (!p) return GXE_NOTAVAILABLE;
    int y, m, d;
    GetORCLDate(&y, &m, &d, nullptr, nullptr, nullptr, p);
    *date = {y, m, d};
    return GX_OK;
  }
  // With a format outside the known ones the element is taken to be the structure itself and
  // copied as it is.
  if (format != GX_BOUND_FORMAT_DB2 && format != GX_BOUND_FORMAT_SQLSERVER && format != GX_BOUND_FORMAT_INFORMIX &&
      format != GX_BOUND_FORMAT_SYBASE) {
    const uint8_t* p = First(index, sizeof(tagGXDate));
    if (!p) return GXE_NOTAVAILABLE;
    std::memcpy(date, p, sizeof(tagGXDate));
    return GX_OK;
  }
  std::vector<char> text;
  if (!FirstText(index, GX_BOUND_DATE_SLOT, &text)) return GXE_NOTAVAILABLE;
  // Started from the caller's values because sscanf leaves a field it cannot read alone, so
  // whatever the text lacks stays as it was.
  int y = date->year, m = date->month, d = date->day;
  if (format == GX_BOUND_FORMAT_DB2) {
    std::sscanf(text.data(), "%d/%d/%d", &m, &d, &y);
  } else if (format == GX_BOUND_FORMAT_INFORMIX) {
    std::sscanf(text.data(), "{d '%d-%d-%d'}", &y, &m, &d);
  } else {
    TextFields f{y, m, d, 0, 0, 0, 0};
    ReadServerDate(text.data(), FormatsOf(format).dateMonthFirst, &f);
    y = f.y;
    m = f.m;
    d = f.d;
  }
  *date = {y, m, d};
  return GX_OK;
}

HRESULT GXBoundArray::GetTime(unsigned long index, tagGXTime* time, unsigned short format) {
  if (!time) return GXE_POINTER;
  if (format == GX_BOUND_FORMAT_ORACLE) {
    // Unlike GetDate and GetTimestamp, a bad index sets no reason code here.
    const uint8_t* p = First(index, GX_BOUND_ORACLE_DATE, false);
    if (!p) return GXE_NOTAVAILABLE;
    int h, mi, s;
    GetORCLDate(nullptr, nullptr, nullptr, &h, &mi, &s, p);
    *time = {h, mi, s};
    return GX_OK;
  }
  std::vector<char> text;
  if (!FirstText(index, GX_BOUND_DATE_SLOT, &text, false)) return GXE_NOTAVAILABLE;
  int h = time->hour, mi = time->minute, s = time->second;
  if (format == GX_BOUND_FORMAT_DB2 || format == GX_BOUND_FORMAT_INFORMIX) {
    std::sscanf(text.data(), "%d:%d:%d", &h, &mi, &s);
  } else {  // 50, 56 and any other: "Jan 15 1999 10:30PM", or the setters' forms
    // The date fields are only scratch; a time the text does not give falls back on the caller's
    // hour and minute.
    TextFields f{0, 0, 0, h, mi, s, 0};
    ReadServerDate(text.data(), FormatsOf(format).dateMonthFirst, &f);
    h = f.h;
    mi = f.mi;
    s = f.s;
  }
  *time = {h, mi, s};
  return GX_OK;
}

HRESULT GXBoundArray::GetTimestamp(unsigned long index, tagGXTimestamp* ts, unsigned short format) {
  if (!ts) return GXE_POINTER;
  if (format == GX_BOUND_FORMAT_ORACLE) {
    const uint8_t* p = First(index, GX_BOUND_ORACLE_DATE);
    if (!p) return GXE_NOTAVAILABLE;
    int y, m, d, h, mi, s;
    GetORCLDate(&y, &m, &d, &h, &mi, &s, p);
    *ts = {y, m, d, h, mi, s, 0};
    return GX_OK;
  }
  if (format != GX_BOUND_FORMAT_DB2 && format != GX_BOUND_FORMAT_SQLSERVER && format != GX_BOUND_FORMAT_INFORMIX &&
      format != GX_BOUND_FORMAT_SYBASE) {
    const uint8_t* p = First(index, sizeof(tagGXTimestamp));
    if (!p) return GXE_NOTAVAILABLE;
    std::memcpy(ts, p, sizeof(tagGXTimestamp));
    return GX_OK;
  }
  std::vector<char> text;
  if (!FirstText(index, GX_BOUND_DATE_SLOT, &text)) return GXE_NOTAVAILABLE;
  int y = ts->year, m = ts->month, d = ts->day, h = ts->hour, mi = ts->minute, s = ts->second;
  int ms = ts->fraction / 1000000;
  bool millis = false;
  if (format == GX_BOUND_FORMAT_DB2) {
    millis = std::sscanf(text.data(), "%d-%d-%d-%d.%d.%d.%d", &y, &m, &d, &h, &mi, &s, &ms) == 7;
  } else if (format == GX_BOUND_FORMAT_INFORMIX) {
    millis = std::sscanf(text.data(), "%d-%d-%d:%d:%d:%d.%d", &y, &m, &d, &h, &mi, &s, &ms) == 7;
  } else {
    TextFields f{y, m, d, h, mi, s, ms};
    ReadServerDate(text.data(), FormatsOf(format).timestampMonthFirst, &f);
    y = f.y;
    m = f.m;
    d = f.d;
    h = f.h;
    mi = f.mi;
    s = f.s;
    ms = f.ms;
    millis = true;
  }
  *ts = {y, m, d, h, mi, s, millis ? NanosOf(ms) : ts->fraction};
  return GX_OK;
}

// Closes the current row. Each parameter must have exactly one row more than the batch, so with
// two rows added each needs three; if one lacks its value, nothing changes. Once the count has
// moved up, the next setter appends instead of replacing.
HRESULT GXBoundArray::AddBatch() {
  for (const GXBoundVal& v : m_params) {
    if (v.rows != m_batchRows + 1) {
      Reason(GX_JDBC_REASON_BATCH_ROW);
      return GXE_NOTAVAILABLE;
    }
  }
  ++m_batchRows;
  m_batchUsed = true;
  return GX_OK;
}

// Checks a value type against what is already bound and, for a callable statement, moves the
// direction on: unset becomes in, out becomes in-out. The type itself is not recorded here; Store
// does that with the value.
HRESULT GXBoundArray::SetParameterType(unsigned long index, unsigned long valueType) {
  if (!ValidIndex(index)) {
    Reason(GX_JDBC_REASON_INDEX);
    return GXE_NOTAVAILABLE;
  }
  GXBoundVal& v = m_params[index - 1];
  if (m_callable) {
    switch (v.direction) {
      case GX_BOUND_DIR_UNSET: v.direction = GX_BOUND_DIR_IN; break;
      case GX_BOUND_DIR_OUT:
        // A parameter registered as output may also be set with the same type. GX_BOUND_NULL on
        // either side goes with any type.
        if (valueType != v.valueType && valueType != GX_BOUND_NULL && v.valueType != GX_BOUND_NULL) {
          Reason(GX_JDBC_REASON_TYPE);
          return GXE_NOTAVAILABLE;
        }
        v.direction = GX_BOUND_DIR_INOUT;
        break;
      default:
        if (valueType != v.valueType) {
          Reason(GX_JDBC_REASON_TYPE);
          return GXE_NOTAVAILABLE;
        }
    }
  }
  // A column holds one type for all its rows, so the type is fixed once a batch row exists. Before
  // that, Store can start the columns again with another type.
  if (m_batchRows > 0 && valueType != v.valueType) {
    Reason(GX_JDBC_REASON_TYPE);
    return GXE_NOTAVAILABLE;
  }
  return GX_OK;
}

// Packs a date into Oracle's seven bytes: century and year of the century each offset by 100, then
// month and day as they are, then hour, minute and second plus 1. The year 1999 becomes 119 and
// 199, and midnight is 1, 1, 1.
HRESULT GXBoundArray::SetORCLDate(int year, int month, int day, int hour, int minute, int second,
                                  unsigned char* out) {
  if (!out) return GXE_POINTER;
  if (year > 0) {
    out[0] = static_cast<unsigned char>(year / 100 + 100);
    out[1] = static_cast<unsigned char>(year % 100 + 100);
  } else {
    // Years up to 0 count down from 100: -44 gives 100 and 56, which GetORCLDate turns back into
    // 56 - 100.
    const long m = -static_cast<long>(year);
    out[0] = static_cast<unsigned char>(100 - m / 100);
    out[1] = static_cast<unsigned char>(100 - m % 100);
  }
  out[2] = static_cast<unsigned char>(month);
  out[3] = static_cast<unsigned char>(day);
  out[4] = static_cast<unsigned char>(hour + 1);
  out[5] = static_cast<unsigned char>(minute + 1);
  out[6] = static_cast<unsigned char>(second + 1);
  return GX_OK;
}

// The reverse of SetORCLDate. Any output pointer may be null, which lets GetDate and GetTime ask
// for their half only.
HRESULT GXBoundArray::GetORCLDate(int* year, int* month, int* day, int* hour, int* minute, int* second,
                                  const unsigned char* in) {
  if (!in) return GXE_POINTER;
  // 119 and 199 give 19 * 100 + 99 = 1999. A zero first byte, as in an element stored for a null,
  // gives year 0.
  if (year) *year = in[0] >= 1 ? (in[0] - 100) * 100 + in[1] - 100 : 0;
  if (month) *month = in[2];
  if (day) *day = in[3];
  // A zero byte, which SetORCLDate does not write for a valid time, reads as 0 instead of -1.
  if (hour) *hour = in[4] ? in[4] - 1 : 0;
  if (minute) *minute = in[5] ? in[5] - 1 : 0;
  if (second) *second = in[6] ? in[6] - 1 : 0;
  return GX_OK;
}
