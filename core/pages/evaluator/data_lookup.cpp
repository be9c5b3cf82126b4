/*
 * Finds the value behind a name by asking the data object which interfaces it has: a hierarchical
 * or plain result set first, then template data, then a value list. The first kind that fits
 * decides the answer. Each source fills a FetchedValue, with text in a buffer and numbers and
 * dates written straight into the caller's area. GXEvalGetData checks the arguments, zeroes the
 * outputs and copies the FetchedValue to them only after success.
 */
#include "data_lookup.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "eval_arg_text.h"
#include "gx/iids.h"
#include "gx/ptr.h"
#include "gx/template_data.h"

namespace {

// Reading a text column: pieces of at most this many bytes; a column this
// wide or wider is read as its first piece only.
constexpr unsigned long kTextPiece = 65536;

// Holds the buffer's reference until GXEvalGetData detaches it for the caller; on an early return
// the GXPtr releases it.
struct FetchedValue {
  GXPtr<IGXBuffer> buffer;
  tagGXDBTYPE type = 0;
  unsigned long precision = 0, scale = 0, size = 0;
};

// A column 65535 wide is read whole, one 65536 wide as a single piece. The piece's length is not
// passed on.
HRESULT ReadText(IGXResultSet* rs, unsigned long ordinal, unsigned long columnSize, FetchedValue& v) {
  if (columnSize >= kTextPiece) {
    unsigned long length = 0;
    return rs->GetValuePieceByOrd(ordinal, v.buffer.put(), kTextPiece, &length);
  }
  return rs->GetValueBuffByOrd(ordinal, v.buffer.put());
}

// Bytes a fixed-size column type fills in the area.
unsigned long FixedSize(tagGXDBTYPE type, unsigned long areaSize) {
  // A type not listed here gets the whole area, so an area of 100 bytes gives 100.
  switch (type) {
    case GXDT_INT: return 4;
    case GXDT_DOUBLE: return 8;
    case GXDT_DATETIME:
    case GXDT_DATE:
    case GXDT_TIME: return sizeof(tagGXDATETIME);
  }
  return areaSize;
}

HRESULT FromResultSet(IGXResultSet* rs, const std::string& columnName, unsigned char* area,
                      unsigned long areaSize, FetchedValue& v) {
  GXPtr<IGXColumn> column;
  unsigned long ordinal = 0;
  rs->GetColumn(columnName.c_str(), column.put());
  // The name has been tried first, so a column really called "2" wins over the second column. atoi
  // stops at the first character that is no digit, so "3rd" asks for ordinal 3. An ordinal left at
  // 0 means below that the column was found by name.
  if (!column && !columnName.empty() && columnName[0] >= '0' && columnName[0] <= '9') {
    ordinal = static_cast<unsigned long>(std::atoi(columnName.c_str()));
    rs->GetColumnByOrd(ordinal, column.put());
  }
  if (!column) return GXE_NOTAVAILABLE;
  unsigned long columnSize = 0;
  column->GetType(&v.type);
  column->GetSize(&columnSize);
  column->GetPrecision(&v.precision);
  column->GetScale(&v.scale);
  column.reset();

  if (v.type == GXDT_TEXT) {
    // The text reads used here take an ordinal only, so a column found by name needs its ordinal
    // looked up.
    if (!ordinal)
      if (HRESULT hr = rs->GetColumnOrdinal(columnName.c_str(), &ordinal); hr != GX_OK) return hr;
    // This is the column's declared size, not the length of the text that is read.
    v.size = columnSize;
    HRESULT hr = ReadText(rs, ordinal, columnSize, v);
    // Success without a buffer becomes GXE_NOTAVAILABLE, so that text reported with GX_OK has a
    // buffer.
    return hr == GX_OK && !v.buffer ? GXE_NOTAVAILABLE : hr;
  }
  v.size = std::min(FixedSize(v.type, areaSize), areaSize);
  return ordinal ? rs->GetValueByOrd(ordinal, reinterpret_cast<char*>(area), v.size)
                 : rs->GetValue(columnName.c_str(), reinterpret_cast<char*>(area), v.size);
}

// Null and empty text both count as no value. The text is copied, which lets FromValueList clear
// the source value afterwards; the size is one more than the length, so "abc" gives 4.
HRESULT TextBuffer(const char* text, FetchedValue& v) {
  const size_t length = text ? std::strlen(text) : 0;
  if (!length) return GXE_NOTAVAILABLE;
  v.buffer = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
  if (!v.buffer || v.buffer->Alloc(length + 1) != GX_OK || !v.buffer->GetAddress()) return GXE_OUTOFMEMORY;
  std::memcpy(v.buffer->GetAddress(), text, length);
  v.type = GXDT_TEXT;
  v.size = length + 1;
  return GX_OK;
}

// T decides how many bytes are written, which is why callers name it: Store<int32_t> widens a
// 16-bit value to 4 bytes. memcpy makes no demand on the area's alignment.
template <class T>
void Store(unsigned char* area, T value) {
  std::memcpy(area, &value, sizeof value);
}

// A value-list value mapped to a data type: integers to 6, floats to 5, text to 7.
HRESULT FromValue(const tagGXVAL& value, unsigned char* area, FetchedValue& v) {
  // The size reported is the width of the source value, not of what is stored: a GXVT_I2 puts 4
  // bytes in the area with size 2, a GXVT_R4 puts 8 with size 4.
  switch (value.vt & GXVT_TYPEMASK) {
    case GXVT_I2: Store<int32_t>(area, value.iVal); v.type = GXDT_INT; v.size = 2; return GX_OK;
    case GXVT_UI2: Store<int32_t>(area, value.uiVal); v.type = GXDT_INT; v.size = 2; return GX_OK;
    case GXVT_I4:
    case GXVT_ERROR: Store<int32_t>(area, value.lVal); v.type = GXDT_INT; v.size = 4; return GX_OK;
    case GXVT_UI4:
      // Above 2^31 an unsigned value has no 32-bit signed form: it goes on
      // as a double, which holds it exactly.
      if (value.ulVal <= static_cast<uint32_t>(INT32_MAX)) {
        Store<int32_t>(area, value.lVal);
        v.type = GXDT_INT;
      } else {
        Store<double>(area, value.ulVal);
        v.type = GXDT_DOUBLE;
      }
      // Holds for both branches: 3000000000 is stored as an 8-byte double and still reports 4.
      v.size = 4;
      return GX_OK;
    case GXVT_R4: Store<double>(area, value.fltVal); v.type = GXDT_DOUBLE; v.size = 4; return GX_OK;
    case GXVT_R8: Store<double>(area, value.dblVal); v.type = GXDT_DOUBLE; v.size = 8; return GX_OK;
    case GXVT_BOOL: Store<int32_t>(area, value.boolVal); v.type = GXDT_INT; v.size = 4; return GX_OK;
    case GXVT_STR: return TextBuffer(value.pstrVal, v);
  }
  return GXE_NOTAVAILABLE;
}

HRESULT FromValueList(IGXObject* data, const char* name, unsigned char* area, FetchedValue& v) {
  GXPtr<IGXValList> list;
  if (HRESULT hr = data->QueryInterface(IID_IGXValList, list.put_void()); hr != GX_OK) return hr;
  if (!list) return GXE_NOINTERFACE;
  tagGXVAL value{};
  if (HRESULT hr = list->GetVal(name, &value); hr != GX_OK) return hr;
  HRESULT hr = FromValue(value, area, v);
  // Clearing has to wait until FromValue has copied what it needs, text included.
  GXVALClear(&value);
  return hr;
}

// The result set the name reads from: the node's of a hierarchical result
// set, or the data object itself.
GXPtr<IGXResultSet> ResultSetOf(IGXObject* data, const std::string& node) {
  // A hierarchical result set without the asked node gives null; the object is not then tried as a
  // plain result set, and Fetch goes on to the other interfaces.
  GXPtr<IGXResultSet> rs;
  GXPtr<IGXHierResultSet> hier;
  if (data->QueryInterface(IID_IGXHierResultSet, hier.put_void()) == GX_OK && hier)
    hier->GetResultSet(node.c_str(), rs.put());
  else
    data->QueryInterface(IID_IGXResultSet, rs.put_void());
  return rs;
}

// `name` is a C string of `length` characters.
HRESULT Fetch(const char* name, size_t length, IGXObject* data, unsigned char* area, unsigned long areaSize,
              FetchedValue& v) {
  const std::string_view all(name, length);
  // The node ends at the first dot and the column starts after the last: "a.b.c" gives node "a"
  // and column "c", and "b" is ignored. On a plain result set the node is not used, so "a.c" reads
  // column "c".
  const size_t firstDot = all.find('.');
  const std::string node = firstDot == std::string_view::npos ? std::string() : std::string(all.substr(0, firstDot));
  const std::string column =
      firstDot == std::string_view::npos ? std::string(all) : std::string(all.substr(all.rfind('.') + 1));

  // Once there is a result set its answer is final, even when the column is missing.
  if (GXPtr<IGXResultSet> rs = ResultSetOf(data, node)) return FromResultSet(rs.get(), column, area, areaSize, v);

  GXPtr<IGXTemplateData> td;
  if (data->QueryInterface(IID_IGXTemplateData, td.put_void()) == GX_OK && td) {
    // Template data and value lists get the full name, dots included. Here the buffer, not the
    // returned code, tells whether there is a value.
    td->GetValue(name, v.buffer.put());
    if (!v.buffer) return GXE_NOTAVAILABLE;
    v.type = GXDT_TEXT;
    v.size = v.buffer->GetSize();
    return GX_OK;
  }
  return FromValueList(data, name, area, v);
}

}  // namespace

HRESULT GXEvalGetData(const tagGXVAL* name, IGXObject* data, IGXBuffer** buffer, unsigned char* area,
                      unsigned long areaSize, tagGXDBTYPE* type, unsigned long* precision,
                      unsigned long* scale, unsigned long* size) {
  if (!buffer || !area || !type || !precision || !scale || !size) return GXE_POINTER;
  *buffer = nullptr;
  *type = *precision = *scale = *size = 0;
  const std::optional<gx::eval::ArgChars> text = name ? gx::eval::ArgTextView(*name) : std::nullopt;
  if (!text || text->text.empty() || !data) return GXE_NOTAVAILABLE;
  // FromValueList is not told the area's size, so this check is the only one standing before its
  // writes.
  if (areaSize < sizeof(tagGXDATETIME)) return GXE_POINTER;

  // Declared outside the Fetch call so that a C string CStr builds in it stays valid throughout.
  std::string spare;
  FetchedValue v;
  if (HRESULT hr = Fetch(text->CStr(spare), text->text.size(), data, area, areaSize, v); hr != GX_OK) return hr;
  *buffer = v.buffer.detach();
  *type = v.type;
  *precision = v.precision;
  *scale = v.scale;
  *size = v.size;
  return GX_OK;
}
