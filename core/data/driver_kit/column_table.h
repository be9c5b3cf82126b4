// The columns of a classic driver's table, written once for the drivers:
//
// GXTableColumnRef<Table>: the reference count of a column its table holds.
// The table keeps one reference; while anyone else holds the column, the
// column holds its table, so a caller with a column keeps the table alive.
//
// GXColumnTable<Derived, Col>: the table's columns by position (from 1) and
// the IGXTable operations that only read them; the derived table gives
// GetColumnOrdinal (its own rule for names) and fills the columns with
// PlaceColumn.
#pragma once

#include <mutex>
#include <vector>

#include "driver_kit/row_values.h"
#include "gx/dataaccess.h"

template <class Table>
class GXTableColumnRef {
 public:
  explicit GXTableColumnRef(Table* table) : m_table(table) {}

  unsigned long Up() {
    std::lock_guard hold(m_mutex);
    if (++m_count == 2 && m_table) m_table->AddRef();
    return m_count;
  }
  // The count left; the column deletes itself at 0. The table's reference
  // goes when only the table holds the column again.
  unsigned long Down() {
    Table* drop = nullptr;
    unsigned long n;
    {
      std::lock_guard hold(m_mutex);
      n = --m_count;
      if (n == 1) drop = m_table;
    }
    if (drop) drop->Release();
    return n;
  }
  HRESULT GetTable(IGXTable** out) const {
    if (!out) return GXE_CF_POINTER;
    *out = nullptr;
    if (!m_table) return GXE_CF_FAIL;
    m_table->AddRef();
    *out = m_table;
    return GX_OK;
  }
  Table* TableOf() const { return m_table; }

 private:
  std::mutex m_mutex;
  unsigned long m_count = 1;  // the table's reference
  Table* m_table;             // counted while a caller holds the column
};

template <class Derived, class Col>
class GXColumnTable : public GXRowSetters<Derived> {
 public:
  HRESULT GetNumColumns(unsigned long* out) override {
    if (!out) return GXE_CF_FAIL;
    *out = ColumnCount();
    return GX_OK;
  }
  HRESULT EnumColumns(IGXColumn** out) override {
    if (!out) return GXE_CF_FAIL;
    *out = nullptr;
    Col* c = Column(m_enum);
    if (!c) return GXE_CF_FAIL;
    ++m_enum;
    c->AddRef();
    *out = c;
    return GX_OK;
  }
  HRESULT EnumColumnReset() override {
    m_enum = 1;
    return GX_OK;
  }
  HRESULT GetColumn(const char* name, IGXColumn** out) override {
    if (!out) return GXE_CF_FAIL;
    *out = nullptr;
    unsigned long position = 0;
    if (!name || Self().GetColumnOrdinal(name, &position) != GX_OK) return GXE_CF_FAIL;
    return GetColumnByOrd(position, out);
  }
  HRESULT GetColumnByOrd(unsigned long position, IGXColumn** out) override {
    if (!out) return GXE_CF_POINTER;
    *out = nullptr;
    Col* c = Column(position);
    if (!c) return GXE_CF_FAIL;
    c->AddRef();
    *out = c;
    return GX_OK;
  }

  // The column at a position (not counted), or null.
  Col* Column(unsigned long position) const {
    return position >= 1 && position <= m_columns.size() ? m_columns[position - 1] : nullptr;
  }
  unsigned long ColumnCount() const { return static_cast<unsigned long>(m_columns.size()); }

 protected:
  ~GXColumnTable() {
    for (Col* c : m_columns)
      if (c) c->Release();
  }
  // Puts `column` (its one reference the table's) at `position` from 1,
  // releasing a column that stood there.
  void PlaceColumn(unsigned long position, Col* column) {
    if (position > m_columns.size()) m_columns.resize(position, nullptr);
    if (Col* old = m_columns[position - 1]) old->Release();
    m_columns[position - 1] = column;
  }

  std::vector<Col*> m_columns;  // by position - 1

 private:
  Derived& Self() { return static_cast<Derived&>(*this); }
  unsigned long m_enum = 1;
};
