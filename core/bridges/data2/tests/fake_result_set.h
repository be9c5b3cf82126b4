// A recording fake of a result set (IGXDBResultSet), made from the
// interface: each operation records its name and arguments (byte pointers as
// the hex of their first five bytes), writes the scripted outs and answers
// the scripted code.
#pragma once

#include <atomic>
#include <cstring>
#include <string>

#include "gx/data2.h"
#include "gx/iids.h"
#include "recording_fake.h"

namespace jbdata2test {

// Stands in for a database result set, so that a test can see which operation a call reached and
// with which arguments. An operation first writes its out parameter, if it has one, from outs or
// as a fixed zero, null or "text"; then it passes its own name and its arguments as strings to
// Record and returns the code that gives. N and Hex make those strings, so tests compare plain
// text. A test fills outs and the script before the call and reads the recorded calls afterwards,
// while refs shows whether references were given back.
inline std::string N(long v) { return std::to_string(v); }
// Writes two digits per byte, high half first, so 0x61 becomes "61". Exactly n bytes are read and
// no terminator is looked for, so the caller must know that many are readable. A null pointer
// gives "null", while n = 0 gives an empty string, which keeps the two apart.
inline std::string Hex(const unsigned char* b, size_t n) {
  if (!b) return "null";
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < n; ++i) out += std::string{digits[b[i] >> 4], digits[b[i] & 15]};
  return out;
}

// The values the fakes' getters write: scripted per test; a failing getter
// (script) still writes them, which Java must not see.
struct FakeOuts {
  // The order of these fields matters: shape_test.cpp fills the struct by position, as in {200,
  // 0x7FFF, 1, 5, 1.5f, 2.5}, and leaves the date at its default.
  unsigned char byte = 0;
  short shortValue = 0;
  // One value serves every flag that the fakes take from here, such as WasNull, GetBoolean and
  // IsFirst. It is a char and not a bool so that a test can script 2 and check that Java still
  // gets a proper true.
  char flag = 0;
  long longValue = 0;
  float floatValue = 0;
  double doubleValue = 0;
  // Read by the callable statement's GetDate; the result set's GetDate writes an empty date
  // whatever is set here.
  tagGXDate date{};
};

// The test that declares the object owns it. Reference counts are kept only to be checked and do
// not end its life.
class FakeResultSet final : public IGXDBResultSet, public RecordingFake {
 public:
  // Answers three interface ids with the same pointer. The out pointer is cleared first, so a
  // refused id leaves null behind and the count unchanged.
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    *out = nullptr;
    if (iid != IID_IUnknown && iid != IID_IGXObject && iid != IID_IGXDBResultSet) return GXE_CF_NOINTERFACE;
    // The pointer handed out carries its own reference, which the caller must release, or the
    // count will not return to 1.
    AddRef();
    *out = static_cast<IGXDBResultSet*>(this);
    return GX_OK;
  }
  unsigned long AddRef() override { return ++refs; }
  // Gives back the new count and deletes nothing, even at zero, because the object is a plain
  // member of a fixture.
  unsigned long Release() override { return --refs; }

  // The flag is written before Record picks the answer, so a scripted failure still leaves a value
  // behind. The same order holds in the getters below.
  HRESULT Next(char* hasRow) override { *hasRow = outs.flag; return Record("Next"); }
  HRESULT Close() override { return Record("Close"); }
  HRESULT WasNull(char* out) override { *out = outs.flag; return Record("WasNull"); }
  // strncpy fills the rest of the buffer with zeros, so a size of 2000 writes all 2000 bytes and
  // the buffer must really be that large. A size of 4 or less would leave no terminator.
  HRESULT GetString(unsigned long column, char* buffer, unsigned long size) override { std::strncpy(buffer, "text", size); return Record("GetString", {N(column), N(size)}); }
  HRESULT GetBoolean(unsigned long column, char* out) override { *out = outs.flag; return Record("GetBoolean", {N(column)}); }
  HRESULT GetByte(unsigned long column, unsigned char* out) override { *out = outs.byte; return Record("GetByte", {N(column)}); }
  HRESULT GetShort(unsigned long column, short* out) override { *out = outs.shortValue; return Record("GetShort", {N(column)}); }
  // Writes zero whatever the test scripted, since FakeOuts has no int field.
  HRESULT GetInt(unsigned long column, int* out) override { *out = 0; return Record("GetInt", {N(column)}); }
  HRESULT GetLong(unsigned long column, long* out) override { *out = outs.longValue; return Record("GetLong", {N(column)}); }
  HRESULT GetFloat(unsigned long column, float* out) override { *out = outs.floatValue; return Record("GetFloat", {N(column)}); }
  HRESULT GetDouble(unsigned long column, double* out) override { *out = outs.doubleValue; return Record("GetDouble", {N(column)}); }
  HRESULT GetDate(unsigned long column, tagGXDate* out) override { *out = {}; return Record("GetDate", {N(column)}); }
  // The out pointer is null even when the answer is success, so there is no buffer for the caller
  // to release. The stream, metadata and GetNextBuffer operations do the same.
  HRESULT GetBytes(unsigned long column, IGXBuffer** out) override { *out = nullptr; return Record("GetBytes", {N(column)}); }
  HRESULT GetTime(unsigned long column, tagGXTime* out) override { *out = {}; return Record("GetTime", {N(column)}); }
  HRESULT GetTimestamp(unsigned long column, tagGXTimestamp* out) override { *out = {}; return Record("GetTimestamp", {N(column)}); }
  HRESULT GetAsciiStream(unsigned long column, IGXDBStream** out) override { *out = nullptr; return Record("GetAsciiStream", {N(column)}); }
  HRESULT GetBinaryStream(unsigned long column, IGXDBStream** out) override { *out = nullptr; return Record("GetBinaryStream", {N(column)}); }
  HRESULT GetCursorName(char* buffer, unsigned long size) override { std::strncpy(buffer, "text", size); return Record("GetCursorName", {N(size)}); }
  HRESULT GetMetaData(IGXDBResultSetMetaData** out) override { *out = nullptr; return Record("GetMetaData"); }
  // A null name is recorded as "null", because a std::string must not be built from a null
  // pointer.
  HRESULT FindColumn(const char* name, unsigned long* column) override { *column = 0; return Record("FindColumn", {name ? name : "null"}); }
  HRESULT GetNextBuffer(unsigned long column, unsigned long size, IGXBuffer** out) override { *out = nullptr; return Record("GetNextBuffer", {N(column), N(size)}); }
  HRESULT GetCurBufferSize(unsigned long* out) override { *out = 0; return Record("GetCurBufferSize"); }
  HRESULT IsBeforeFirst(char* out) override { *out = outs.flag; return Record("IsBeforeFirst"); }
  HRESULT IsAfterLast(char* out) override { *out = outs.flag; return Record("IsAfterLast"); }
  HRESULT IsFirst(char* out) override { *out = outs.flag; return Record("IsFirst"); }
  HRESULT IsLast(char* out) override { *out = outs.flag; return Record("IsLast"); }
  HRESULT BeforeFirst() override { return Record("BeforeFirst"); }
  HRESULT AfterLast() override { return Record("AfterLast"); }
  HRESULT First(char* out) override { *out = outs.flag; return Record("First"); }
  HRESULT Last(char* out) override { *out = outs.flag; return Record("Last"); }
  HRESULT GetRow(unsigned long* out) override { *out = 0; return Record("GetRow"); }
  HRESULT Absolute(int row, char* out) override { *out = outs.flag; return Record("Absolute", {N(row)}); }
  HRESULT Relative(int rows, char* out) override { *out = outs.flag; return Record("Relative", {N(rows)}); }
  HRESULT Previous(char* out) override { *out = outs.flag; return Record("Previous"); }
  HRESULT GetPageSize(unsigned long* out) override { *out = 0; return Record("GetPageSize"); }
  HRESULT FetchData(int* rows) override { *rows = 0; return Record("FetchData"); }
  HRESULT BindBuffer() override { return Record("BindBuffer"); }
  // No length comes with the page, so four bytes are always read from a non-null one and a test
  // must supply at least that many. The flag goes through N to be recorded as a digit and not as a
  // raw character.
  HRESULT SetBuffer(unsigned char* page, char copy) override { return Record("SetBuffer", {Hex(page, 4), N(copy)}); }
  HRESULT SetRow(int row) override { return Record("SetRow", {N(row)}); }
  HRESULT GetColumnCount(unsigned long* out) override { *out = 0; return Record("GetColumnCount"); }
  HRESULT SetFetchDirection(int direction) override { return Record("SetFetchDirection", {N(direction)}); }
  HRESULT GetFetchDirection(int* out) override { *out = 0; return Record("GetFetchDirection"); }
  HRESULT SetFetchSize(int rows) override { return Record("SetFetchSize", {N(rows)}); }
  HRESULT GetFetchSize(int* out) override { *out = 0; return Record("GetFetchSize"); }
  HRESULT GetType(int* out) override { *out = 0; return Record("GetType"); }
  HRESULT GetConcurrency(int* out) override { *out = 0; return Record("GetConcurrency"); }
  HRESULT RowUpdated(char* out) override { *out = outs.flag; return Record("RowUpdated"); }
  HRESULT RowInserted(char* out) override { *out = outs.flag; return Record("RowInserted"); }
  HRESULT RowDeleted(char* out) override { *out = outs.flag; return Record("RowDeleted"); }
  HRESULT UpdateNull(unsigned long column) override { return Record("UpdateNull", {N(column)}); }
  HRESULT UpdateBoolean(unsigned long column, char value) override { return Record("UpdateBoolean", {N(column), N(value)}); }
  HRESULT UpdateByte(unsigned long column, unsigned char value) override { return Record("UpdateByte", {N(column), N(value)}); }
  // The value is signed here, so -2 is recorded as "-2"; the callable statement's SetShort takes
  // an unsigned short and records the same bits as "65534".
  HRESULT UpdateShort(unsigned long column, short value) override { return Record("UpdateShort", {N(column), N(value)}); }
  HRESULT UpdateInt(unsigned long column, int value) override { return Record("UpdateInt", {N(column), N(value)}); }
  HRESULT UpdateLong(unsigned long column, long value) override { return Record("UpdateLong", {N(column), N(value)}); }
  // std::to_string prints six decimals, so 1.5 is recorded as "1.500000".
  HRESULT UpdateFloat(unsigned long column, float value) override { return Record("UpdateFloat", {N(column), std::to_string(value)}); }
  HRESULT UpdateDouble(unsigned long column, double value) override { return Record("UpdateDouble", {N(column), std::to_string(value)}); }
  HRESULT UpdateString(unsigned long column, const char* value) override { return Record("UpdateString", {N(column), value ? value : "null"}); }
  // Five bytes are read because no length is passed: for a four-byte array the fifth shows the
  // zero that must follow the copy, as in "6162636400". Non-null bytes must therefore be readable
  // up to five.
  HRESULT UpdateBytes(unsigned long column, const unsigned char* bytes) override { return Record("UpdateBytes", {N(column), Hex(bytes, 5)}); }
  // Only the presence of a date is recorded, not its fields; the time and timestamp forms below do
  // the same.
  HRESULT UpdateDate(unsigned long column, tagGXDate* value) override { return Record("UpdateDate", {N(column), value ? "value" : "null"}); }
  HRESULT UpdateTime(unsigned long column, tagGXTime* value) override { return Record("UpdateTime", {N(column), value ? "value" : "null"}); }
  HRESULT UpdateTimestamp(unsigned long column, tagGXTimestamp* value) override { return Record("UpdateTimestamp", {N(column), value ? "value" : "null"}); }
  HRESULT UpdateAsciiStream(unsigned long column, unsigned long length) override { return Record("UpdateAsciiStream", {N(column), N(length)}); }
  HRESULT UpdateBinaryStream(unsigned long column, unsigned long length) override { return Record("UpdateBinaryStream", {N(column), N(length)}); }
  HRESULT GetBlobColumn(unsigned long* out) override { *out = 0; return Record("GetBlobColumn"); }
  // A negative length is turned into 0 before the cast, which would otherwise make it a huge
  // size_t and read far past the bytes. The length itself is recorded unchanged, so -1 with a
  // non-null pointer gives an empty string and "-1".
  HRESULT UpdateBlobPiece(const unsigned char* bytes, int length) override { return Record("UpdateBlobPiece", {Hex(bytes, length > 0 ? static_cast<size_t>(length) : 0), N(length)}); }
  HRESULT InsertRow(unsigned long* pendingLongData) override { *pendingLongData = 0; return Record("InsertRow"); }
  HRESULT UpdateRow(unsigned long* pendingLongData) override { *pendingLongData = 0; return Record("UpdateRow"); }
  HRESULT DeleteRow() override { return Record("DeleteRow"); }
  HRESULT RefreshRow() override { return Record("RefreshRow"); }
  HRESULT CancelRowUpdates() override { return Record("CancelRowUpdates"); }
  HRESULT MoveToInsertRow() override { return Record("MoveToInsertRow"); }
  HRESULT MoveToCurrentRow() override { return Record("MoveToCurrentRow"); }

  // Starts at 1 for the test's own hold, so a balanced run ends at 1 again and not at 0.
  std::atomic<long> refs{1};
  // Read at the moment of each call, so a test may change it between two calls.
  FakeOuts outs;
};

}  // namespace jbdata2test
