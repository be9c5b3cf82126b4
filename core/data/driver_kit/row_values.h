// The one row a classic driver's table builds, column by column, before it
// writes it with a generated INSERT or UPDATE:
//
// GXRowValues: each column's value (not set, null, an empty text, its bytes,
// or pieces of a long value), kept from AllocRow to the next write.
//
// GXRowSetters<Derived>: the typed setters of IGXTable in terms of the
// table's own SetValByOrd and SetValPieceByOrd. The table gives
//   HRESULT ColumnDBType(unsigned long ordinal, unsigned long* type);  // 0, or no such column
//   void LogBadDate(const char* text);     // a date text that cannot be read
//   static constexpr bool kTextSetsBinary;  // SetValueText also fills binary columns
// A setter of a column whose value type does not fit answers GXE_NOTAVAILABLE and
// leaves the row as it was.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include "driver_kit/date_parser.h"
#include "gx/dataaccess.h"
#include "gx/ptr.h"
#include "gx/value.h"

struct GXRowValue {
  enum : long { kNotSet = 0, kNull = -1, kEmpty = -2, kPieces = 1 };
  std::vector<uint8_t> bytes;  // its room stays from row to row
  long length = kNotSet;       // kNotSet, kNull, kEmpty, the byte count, or kPieces with pieces
  std::vector<GXPtr<IGXBuffer>> pieces;
  std::vector<unsigned long> pieceLengths;

  // The bytes a long value sends: its pieces', else its own.
  uint64_t LongLength() const {
    if (pieces.empty()) return length > 0 ? static_cast<uint64_t>(length) : 0;
    uint64_t total = 0;
    for (unsigned long l : pieceLengths) total += l;
    return total;
  }
};

class GXRowValues {
 public:
  // Every value unset again (the room of its bytes stays for the next row);
  // pieces stay until the next write consumes them.
  void Alloc(size_t columns) {
    m_values.resize(columns);
    for (GXRowValue& v : m_values) {
      v.bytes.clear();
      v.length = v.pieces.empty() ? GXRowValue::kNotSet : GXRowValue::kPieces;
    }
    m_allocated = true;
  }
  bool Allocated() const { return m_allocated; }
  // Whether AllocRow ever ran (pieces need the values).
  bool Made() const { return !m_values.empty(); }
  // After a write: the next row needs AllocRow, the pieces are gone.
  void Consume() {
    m_allocated = false;
    ClearPieces();
  }
  void ClearPieces() {
    for (GXRowValue& v : m_values) {
      v.pieces.clear();
      v.pieceLengths.clear();
      if (v.length == GXRowValue::kPieces) v.length = GXRowValue::kNotSet;
    }
  }
  // Columns added after the first AllocRow get their values.
  void Grow(size_t columns) {
    if (!m_values.empty() && m_values.size() < columns) m_values.resize(columns);
  }
  size_t size() const { return m_values.size(); }
  // Value of column `ordinal` (from 1); the caller checks the range.
  GXRowValue& operator[](unsigned long ordinal) { return m_values[ordinal - 1]; }
  const GXRowValue& operator[](unsigned long ordinal) const { return m_values[ordinal - 1]; }

  // A whole value: null for a null pointer, the empty text for length 0.
  // It takes the place of pieces given before.
  HRESULT Set(unsigned long ordinal, const char* value, unsigned long length) {
    GXRowValue& v = m_values[ordinal - 1];
    v.bytes.clear();
    v.pieces.clear();
    v.pieceLengths.clear();
    if (!value) {
      v.length = GXRowValue::kNull;
    } else if (length == 0) {
      v.length = GXRowValue::kEmpty;
    } else {
      if (length > static_cast<unsigned long>(std::numeric_limits<int32_t>::max())) return GXE_CF_FAIL;
      try {
        v.bytes.assign(reinterpret_cast<const uint8_t*>(value), reinterpret_cast<const uint8_t*>(value) + length);
      } catch (const std::bad_alloc&) {
        v.length = GXRowValue::kNotSet;
        return GXE_OUTOFMEMORY;
      }
      v.length = static_cast<long>(length);
    }
    return GX_OK;
  }

  // One more piece of a long value (a null piece adds nothing). Pieces
  // after a whole value go on from it: the whole value becomes the first.
  HRESULT AddPiece(unsigned long ordinal, IGXBuffer* piece, unsigned long length, size_t maxPieces) {
    if (!piece) return GX_OK;
    GXRowValue& v = m_values[ordinal - 1];
    if (v.pieces.size() >= maxPieces || length > piece->GetSize()) return GXE_NOTAVAILABLE;
    if (v.pieces.empty() && !v.bytes.empty() && v.length > 0) {
      GXPtr<IGXBuffer> first = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
      if (!first || first->Alloc(static_cast<unsigned long>(v.length)) != GX_OK) return GXE_OUTOFMEMORY;
      std::memcpy(first->GetAddress(), v.bytes.data(), static_cast<size_t>(v.length));
      v.pieces.push_back(std::move(first));
      v.pieceLengths.push_back(static_cast<unsigned long>(v.length));
    }
    v.bytes.clear();
    v.pieces.push_back(GXPtr<IGXBuffer>::Share(piece));
    v.pieceLengths.push_back(length);
    v.length = GXRowValue::kPieces;
    return GX_OK;
  }

 private:
  std::vector<GXRowValue> m_values;  // by ordinal - 1, made by the first Alloc
  bool m_allocated = false;
};

template <class Derived>
class GXRowSetters : public IGXTable {
 public:
  HRESULT SetValueString(unsigned long ordinal, const char* text) override {
    unsigned long type = 0;
    if (Self().ColumnDBType(ordinal, &type) != GX_OK || type != GXDT_TEXT) return GXE_NOTAVAILABLE;
    return Self().SetValByOrd(ordinal, text, text ? static_cast<unsigned long>(std::strlen(text)) : 0);
  }
  // An integer column takes the 32 bits, a double column the value read as
  // unsigned.
  HRESULT SetValueInt(unsigned long ordinal, unsigned long value) override {
    unsigned long type = 0;
    if (Self().ColumnDBType(ordinal, &type) != GX_OK) return GXE_NOTAVAILABLE;
    if (type == GXDT_INT) {
      const uint32_t v = static_cast<uint32_t>(value);
      return Self().SetValByOrd(ordinal, reinterpret_cast<const char*>(&v), 4);
    }
    if (type == GXDT_DOUBLE) {
      const double d = static_cast<double>(static_cast<uint32_t>(value));
      return Self().SetValByOrd(ordinal, reinterpret_cast<const char*>(&d), 8);
    }
    return GXE_NOTAVAILABLE;
  }
  // An integer column takes the value toward zero, saturated (a NaN by its
  // sign).
  HRESULT SetValueDouble(unsigned long ordinal, double value) override {
    unsigned long type = 0;
    if (Self().ColumnDBType(ordinal, &type) != GX_OK) return GXE_NOTAVAILABLE;
    if (type == GXDT_DOUBLE) return Self().SetValByOrd(ordinal, reinterpret_cast<const char*>(&value), 8);
    if (type == GXDT_INT) {
      constexpr double lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
      int32_t v;
      if (std::isnan(value)) v = std::signbit(value) ? INT32_MIN : INT32_MAX;
      else if (value <= lo) v = INT32_MIN;
      else if (value >= hi) v = INT32_MAX;
      else v = static_cast<int32_t>(value);
      return Self().SetValByOrd(ordinal, reinterpret_cast<const char*>(&v), 4);
    }
    return GXE_NOTAVAILABLE;
  }
  HRESULT SetValueDateString(unsigned long ordinal, const char* text) override {
    unsigned long type = 0;
    if (HRESULT hr = Self().ColumnDBType(ordinal, &type); hr != GX_OK) return hr;
    if (type != GXDT_DATE && type != GXDT_TIME && type != GXDT_DATETIME) return GXE_NOTAVAILABLE;
    if (!text) return Self().SetValByOrd(ordinal, nullptr, 0);
    tagGXDATETIME t{};
    if (GXParseDate(&t, text, static_cast<unsigned long>(std::strlen(text))) != GX_OK) {
      Self().LogBadDate(text);
      return GXE_NOTAVAILABLE;
    }
    return Self().SetValByOrd(ordinal, reinterpret_cast<const char*>(&t), sizeof t);
  }
  HRESULT SetValueText(unsigned long ordinal, const char* text, unsigned long offset, unsigned long length) override {
    unsigned long type = 0;
    if (Self().ColumnDBType(ordinal, &type) != GX_OK) return GXE_NOTAVAILABLE;
    if (type != GXDT_TEXT && !(Derived::kTextSetsBinary && type == GXDT_BINARY)) return GXE_NOTAVAILABLE;
    return Self().SetValByOrd(ordinal, text ? text + offset : nullptr, length);
  }
  HRESULT SetValueTextPiece(unsigned long ordinal, const char* text, unsigned long offset,
                            unsigned long length) override {
    unsigned long type = 0;
    if (HRESULT hr = Self().ColumnDBType(ordinal, &type); hr != GX_OK) return hr;
    if (type != GXDT_TEXT) return GXE_NOTAVAILABLE;
    if (!text) return Self().SetValByOrd(ordinal, nullptr, 0);
    GXPtr<IGXBuffer> piece = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
    if (!piece || piece->Alloc(length + 1) != GX_OK) return GXE_NOTAVAILABLE;
    const char* from = text + offset;
    const size_t n = strnlen(from, length);
    std::memcpy(piece->GetAddress(), from, n);
    piece->GetAddress()[n] = 0;
    return Self().SetValPieceByOrd(ordinal, piece.get(), static_cast<unsigned long>(n));
  }
  HRESULT SetValueBinary(unsigned long ordinal, const unsigned char* bytes, unsigned long offset,
                         unsigned long length) override {
    unsigned long type = 0;
    if (HRESULT hr = Self().ColumnDBType(ordinal, &type); hr != GX_OK) return hr;
    if (type != GXDT_BINARY) return GXE_NOTAVAILABLE;
    return Self().SetValByOrd(ordinal, bytes ? reinterpret_cast<const char*>(bytes) + offset : nullptr, length);
  }
  HRESULT SetValueBinaryPiece(unsigned long ordinal, const unsigned char* bytes, unsigned long offset,
                              unsigned long length) override {
    unsigned long type = 0;
    if (HRESULT hr = Self().ColumnDBType(ordinal, &type); hr != GX_OK) return hr;
    if (type != GXDT_BINARY) return GXE_NOTAVAILABLE;
    if (!bytes) return Self().SetValByOrd(ordinal, nullptr, 0);
    GXPtr<IGXBuffer> piece = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
    if (!piece || piece->Alloc(std::max(length, 1ul)) != GX_OK) return GXE_NOTAVAILABLE;
    std::memcpy(piece->GetAddress(), bytes + offset, length);
    return Self().SetValPieceByOrd(ordinal, piece.get(), length);
  }

 private:
  Derived& Self() { return static_cast<Derived&>(*this); }
};
