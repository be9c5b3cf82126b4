// Recording fakes of a result set (with its error) and of a table, for the
// tests of the natives' shape: what each operation received, scripted codes,
// and counted out objects.
#pragma once

#include <cstring>
#include <string>

#include "gx/basic.h"
#include "gx/dataaccess.h"
#include "gx/iids.h"
#include "gx/value.h"
#include "recording_fake.h"

namespace jbdatatest {

// Recorded arguments are decimal text of the unsigned value, so a Java -1 that arrives
// zero-extended reads 4294967295 and not -1.
inline std::string N(unsigned long v) { return std::to_string(v); }

// A column of a given size.
class FakeColumn final : public IGXColumn, public GXCounted {
 public:
  explicit FakeColumn(unsigned long size = 0) : m_size(size) {}
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    *out = nullptr;
    // The out pointer is already null here, so a caller that ignores the code still finds no
    // object.
    if (iid != IID_IUnknown && iid != IID_IGXObject && iid != IID_IGXColumn) return GXE_CF_NOINTERFACE;
    AddRef();
    *out = static_cast<IGXColumn*>(this);
    return GX_OK;
  }
  unsigned long AddRef() override { return ++refs; }
  // Release only counts and never deletes, so the count can still be read after the last reference
  // is given back.
  unsigned long Release() override { return --refs; }
  HRESULT GetTable(IGXTable**) override { return GXE_NOTAVAILABLE; }
  HRESULT GetName(char* b, unsigned long n) override {
    std::strncpy(b, "column", n);
    return GX_OK;
  }
  // The comma form writes the out first and then yields GX_OK as the result.
  HRESULT GetType(unsigned long* o) override { return *o = GXDT_BINARY, GX_OK; }
  // GetValueBinarynative reads this figure to size its buffer, so it decides the length of the
  // Java array.
  HRESULT GetSize(unsigned long* o) override { return *o = m_size, GX_OK; }
  HRESULT GetScale(unsigned long* o) override { return *o = 0, GX_OK; }
  HRESULT GetPrecision(unsigned long* o) override { return *o = 0, GX_OK; }
  HRESULT GetNullsAllowed(char* o) override { return *o = 1, GX_OK; }

 private:
  unsigned long m_size;
};

// Fills a text buffer the way a driver does, recording the size it got and
// whether the buffer came cleared.
inline std::string Filled(char* buffer, unsigned long size, const char* text) {
  // The check has to come before the text is written, since the write destroys what the native
  // left in the buffer. It stops at the first byte that is not 0.
  bool cleared = true;
  for (unsigned long i = 0; i < size && cleared; ++i) cleared = buffer[i] == 0;
  // At most size - 1 characters are copied and the last byte is set to 0, so a long text is cut
  // and still terminated. strncpy also fills the rest with zeros, which means the whole buffer is
  // overwritten. With size 0 nothing is touched and the answer is "cleared".
  if (size) {
    std::strncpy(buffer, text, size - 1);
    buffer[size - 1] = 0;
  }
  return cleared ? "cleared" : "uncleared";
}

// One object stands for the result set and its error, told apart by the interface asked for. An
// operation writes its outs first and then returns what Record gives for its name, so a test can
// script a failure and still have a value in the out. Natives that must drop the out on failure
// are caught by this if they pass it on.
class FakeResultSet final : public IGXResultSet, public IGXError, public RecordingFake {
 public:
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    *out = nullptr;
    // Both bases lead to IUnknown, so the plain identities are always answered through the
    // IGXResultSet side; a caller comparing IUnknown pointers sees one object.
    if (iid == IID_IUnknown || iid == IID_IGXObject || iid == IID_IGXResultSet)
      *out = static_cast<IGXResultSet*>(this);
    else if (iid == IID_IGXError)
      *out = static_cast<IGXError*>(this);
    else
      return GXE_CF_NOINTERFACE;
    // Reached only when an interface was found, so a refused request leaves the count as it was.
    AddRef();
    return GX_OK;
  }
  unsigned long AddRef() override { return ++refs; }
  unsigned long Release() override { return --refs; }

  HRESULT GetOrder(IGXOrder**) override { return Record("GetOrder"); }
  HRESULT CancelOrder(IGXOrder* o) override { return Record("CancelOrder", {o ? "order" : "null"}); }
  // The outs of these operations are small fixed numbers, 7 here and 5, 3 and 2 below, different
  // enough to tell which operation a native really called.
  HRESULT GetStatus(unsigned long* o) override { return *o = 7, Record("GetStatus"); }
  HRESULT GetRowNumber(unsigned long* o) override { return *o = 5, Record("GetRowNumber"); }
  HRESULT FetchNext() override { return Record("FetchNext"); }
  HRESULT MoveTo(unsigned long row) override { return Record("MoveTo", {N(row)}); }
  HRESULT RowCount(unsigned long* o) override { return *o = 3, Record("RowCount"); }
  HRESULT GetNumColumns(unsigned long* o) override { return *o = 2, Record("GetNumColumns"); }
  // The recorded list ends with the size and then the cleared state. The tests count on that order
  // and read the size as the last argument but one.
  HRESULT GetValue(const char* c, char* b, unsigned long n) override {
    return Record("GetValue", {c ? c : "null", N(n), Filled(b, n, "value")});
  }
  HRESULT GetValueBuff(const char*, IGXBuffer** o) override { return Buffer("GetValueBuff", o); }
  HRESULT GetValueByOrd(unsigned long i, char* b, unsigned long n) override {
    return Record("GetValueByOrd", {N(i), N(n), Filled(b, n, "value")});
  }
  HRESULT GetValueBuffByOrd(unsigned long i, IGXBuffer** o) override { return Buffer("GetValueBuffByOrd", o, N(i)); }
  // The column and the piece are recorded as one argument joined by a comma, such as "2,100",
  // because Buffer takes a single text. The length is 9 whatever was asked.
  HRESULT GetValuePieceByOrd(unsigned long i, IGXBuffer** o, unsigned long piece, unsigned long* length) override {
    *length = 9;
    return Buffer("GetValuePieceByOrd", o, N(i) + "," + N(piece));
  }
  HRESULT EnumColumns(IGXColumn**) override { return Record("EnumColumns"); }
  HRESULT EnumColumnReset() override { return Record("EnumColumnReset"); }
  HRESULT GetColumn(const char*, IGXColumn**) override { return Record("GetColumn"); }
  HRESULT GetColumnByOrd(unsigned long i, IGXColumn** o) override {
    // A column is handed out only on GX_OK; a scripted failure leaves null, and the binary native
    // then falls back to its largest size.
    const HRESULT hr = Record("GetColumnByOrd", {N(i)});
    *o = hr == GX_OK ? Out<FakeColumn>(columnSize) : nullptr;
    return hr;
  }
  HRESULT GetColumnOrdinal(const char*, unsigned long* o) override { return *o = 1, Record("GetColumnOrdinal"); }
  HRESULT GetValueSize(unsigned long, unsigned long* o) override { return *o = 4, Record("GetValueSize"); }
  HRESULT Close(unsigned long f) override { return Record("Close", {N(f)}); }
  // All 32 bits are set, which shows how the unsigned out turns into a Java int: it comes out as
  // -1.
  HRESULT GetValueInt(unsigned long i, unsigned long* o) override { return *o = 0xFFFFFFFF, Record("GetValueInt", {N(i)}); }
  HRESULT GetValueDouble(unsigned long, double* o) override { return *o = 2.5, Record("GetValueDouble"); }
  HRESULT GetValueString(unsigned long i, char* b, unsigned long n) override {
    return Record("GetValueString", {N(i), N(n), Filled(b, n, "string")});
  }
  HRESULT GetValueDateString(unsigned long i, char* b, unsigned long n) override {
    return Record("GetValueDateString", {N(i), N(n), Filled(b, n, "2024-01-02")});
  }
  HRESULT GetValueText(unsigned long i, char* b, unsigned long n) override {
    return Record("GetValueText", {N(i), N(n), Filled(b, n, "text")});
  }
  HRESULT GetValueTextPiece(unsigned long i, unsigned long piece, char* b, unsigned long n) override {
    return Record("GetValueTextPiece", {N(i), N(piece), N(n), Filled(b, n, "piece")});
  }
  // Filled with an empty text records the cleared state and then zeroes the whole buffer, so it
  // must run before the three bytes are copied in. Below 3 bytes nothing is copied: a column of
  // size 0 gives an empty value. The zeros after "abc" come from here too, so it is the recorded
  // "cleared" that proves what the native did.
  HRESULT GetValueBinary(unsigned long i, unsigned char* b, unsigned long n) override {
    const std::string got = Filled(reinterpret_cast<char*>(b), n, "");
    if (n >= 3) std::memcpy(b, "abc", 3);
    return Record("GetValueBinary", {N(i), N(n), got});
  }
  // The bytes differ from those of GetValueBinary, so a native that called the wrong operation
  // would show in the result as well as in the record.
  HRESULT GetValueBinaryPiece(unsigned long i, unsigned long piece, unsigned char* b, unsigned long n) override {
    const std::string got = Filled(reinterpret_cast<char*>(b), n, "");
    if (n >= 3) std::memcpy(b, "xyz", 3);
    return Record("GetValueBinaryPiece", {N(i), N(piece), N(n), got});
  }
  HRESULT WasNull(unsigned long, char* o) override { return *o = 1, Record("WasNull"); }
  HRESULT Flush() override { return Record("Flush"); }

  // The size is the first argument, so a test can tell the ResultSet native, which gives 256, from
  // the Error native, which gives 512.
  HRESULT GetErrorCode(char* b, unsigned long n) override { return Record("GetErrorCode", {N(n), Filled(b, n, "S1000")}); }
  HRESULT GetErrorCodeNum(unsigned long* o) override { return *o = 42, Record("GetErrorCodeNum"); }
  // The first parameter is text coming in and the buffer follows it; null is recorded as the word
  // "null".
  HRESULT GetErrorMessage(char* c, char* b, unsigned long n) override {
    return Record("GetErrorMessage", {c ? c : "null", N(n), Filled(b, n, "it failed")});
  }
  HRESULT GetErrorFacility(char* b, unsigned long n) override {
    return Record("GetErrorFacility", {N(n), Filled(b, n, "fake")});
  }

  // The column GetColumnByOrd gives; whether the buffer operations hand out
  // no object even when they succeed.
  unsigned long columnSize = 0;
  bool nullOut = false;
  // The count starts at 1 for the fixture that owns the fake. Back at 1 after a test means that
  // each reference taken was released.
  std::atomic<long> refs{1};

 private:
  // Shared by the operations that return a Buffer. Unlike GetColumnByOrd it hands out an object
  // even when the scripted code is a failure, so a native that returns null without releasing the
  // out leaves a count behind. With nullOut set, success comes with a null pointer instead. The
  // object is only an IGXObject under the cast: it can be held, wrapped and released, but
  // IGXBuffer's own operations must not be called on it.
  HRESULT Buffer(const char* op, IGXBuffer** o, std::string arg = {}) {
    const HRESULT hr = Record(op, {std::move(arg)});
    *o = nullOut ? nullptr : reinterpret_cast<IGXBuffer*>(static_cast<IGXObject*>(Out()));
    return hr;
  }
};

// A table that records the row operations whose lengths the natives check.
class FakeTable final : public IGXTable, public RecordingFake {
 public:
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    *out = nullptr;
    // No IGXError is answered here, unlike in FakeResultSet.
    if (iid != IID_IUnknown && iid != IID_IGXObject && iid != IID_IGXTable) return GXE_CF_NOINTERFACE;
    AddRef();
    *out = static_cast<IGXTable*>(this);
    return GX_OK;
  }
  unsigned long AddRef() override { return ++refs; }
  unsigned long Release() override { return --refs; }
  HRESULT GetDataConn(IGXDataConn**) override { return Record("GetDataConn"); }
  HRESULT GetName(char* b, unsigned long n) override { return Record("GetName", {N(n), Filled(b, n, "t")}); }
  HRESULT EnumColumns(IGXColumn**) override { return Record("EnumColumns"); }
  HRESULT EnumColumnReset() override { return Record("EnumColumnReset"); }
  HRESULT GetNumColumns(unsigned long* o) override { return *o = 3, Record("GetNumColumns"); }
  HRESULT GetColumn(const char*, IGXColumn**) override { return Record("GetColumn"); }
  HRESULT GetColumnByOrd(unsigned long, IGXColumn**) override { return Record("GetColumnByOrd"); }
  HRESULT GetColumnOrdinal(const char*, unsigned long* o) override { return *o = 1, Record("GetColumnOrdinal"); }
  // The text is recorded whole, next to the length as it arrived, since the length may be 0 for
  // the entire text and cannot be used to cut it.
  HRESULT SetValByOrd(unsigned long i, const char* v, unsigned long n) override {
    return Record("SetValByOrd", {N(i), v ? v : "null", N(n)});
  }
  HRESULT SetVal(const char* c, const char* v, unsigned long n) override {
    return Record("SetVal", {c ? c : "null", v ? v : "null", N(n)});
  }
  HRESULT SetValPieceByOrd(unsigned long, IGXBuffer*, unsigned long) override { return Record("SetValPieceByOrd"); }
  HRESULT AllocRow() override { return Record("AllocRow"); }
  HRESULT AddRow(unsigned long, IGXTrans* t) override { return Record("AddRow", {t ? "trans" : "null"}); }
  HRESULT UpdateRow(unsigned long, const char*, IGXTrans*) override { return Record("UpdateRow"); }
  HRESULT DeleteRow(unsigned long, const char*, IGXTrans*) override { return Record("DeleteRow"); }
  HRESULT GetType(unsigned long* o) override { return *o = 0, Record("GetType"); }
  HRESULT SetValueString(unsigned long, const char*) override { return Record("SetValueString"); }
  // Both numbers are recorded, so a test can see how a negative Java int was widened.
  HRESULT SetValueInt(unsigned long i, unsigned long v) override { return Record("SetValueInt", {N(i), N(v)}); }
  HRESULT SetValueDouble(unsigned long, double) override { return Record("SetValueDouble"); }
  HRESULT SetValueDateString(unsigned long, const char*) override { return Record("SetValueDateString"); }
  // Just the slice named by offset and length is recorded: "abcdefghijkl" with 2 and 10 gives
  // "cdefghijkl". The slice is read without a check, so the native must have refused a range
  // outside the text before calling. For null text the offset and length are not applied.
  HRESULT SetValueText(unsigned long i, const char* t, unsigned long off, unsigned long n) override {
    return Record("SetValueText", {N(i), t ? std::string(t + off, n) : "null", N(off), N(n)});
  }
  HRESULT SetValueTextPiece(unsigned long i, const char* t, unsigned long off, unsigned long n) override {
    return Record("SetValueTextPiece", {N(i), t ? std::string(t + off, n) : "null", N(off), N(n)});
  }
  // The byte form of SetValueText. The length is given to the string explicitly, so bytes of value
  // 0 inside the data are kept.
  HRESULT SetValueBinary(unsigned long i, const unsigned char* b, unsigned long off, unsigned long n) override {
    return Record("SetValueBinary",
                  {N(i), b ? std::string(reinterpret_cast<const char*>(b) + off, n) : "null", N(off), N(n)});
  }
  HRESULT SetValueBinaryPiece(unsigned long i, const unsigned char* b, unsigned long off, unsigned long n) override {
    return Record("SetValueBinaryPiece",
                  {N(i), b ? std::string(reinterpret_cast<const char*>(b) + off, n) : "null", N(off), N(n)});
  }
  // Starts at 1 for the same reason as in FakeResultSet; the fixture compares against it at the
  // end.
  std::atomic<long> refs{1};
};

}  // namespace jbdatatest
