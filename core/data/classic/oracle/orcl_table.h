// GXDSORCLTable: a table's or a result's columns as the Oracle driver
// describes them (odescr through DSORCLDescribeColumn), found by position or
// by name in any case; GXDSORCLColumn is the IGXColumn of one of them.
//
// A column is held by its table; a caller holding a column holds its table
// as well (the column takes a reference to the table while anyone but the
// table holds it).
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "gx/basic.h"
#include "gx/dataaccess.h"
#include "gx/module_glue.h"
#include "orcl_error.h"

class GXDSORCLModule;
class GXDSORCLConn;
class GXDSORCLTable;

// Messages of tables and columns.
constexpr uint32_t GXM_ORCL_NOTABLE = 0x8029001F;
constexpr uint32_t GXM_ORCL_BADTYPE = 0x80290025;
constexpr uint32_t GXM_ORCL_NOCOLUMNMEMORY = 0x80290029;
constexpr uint32_t GXM_ORCL_DUPLICATE = 0x8029002A;
constexpr uint32_t GXM_ORCL_NOCTYPE = 0x8029002B;

// One column as described: its Oracle type normalised (1 text, 4 number,
// 8 LONG, 12 DATE, 23 RAW, 24 LONG RAW, other internal codes unchanged), its
// size (texts count a terminator), precision, scale and nullability.
struct GXDSORCLColumnDesc {
  unsigned long position = 0;
  int16_t type = 0;
  unsigned long size = 0;
  std::string name;  // case as described
  unsigned long precision = 0;
  long scale = 0;
  int16_t nullsAllowed = 0;
};

class GXDSORCLColumn final : public IGXColumn {
 public:
  GXDSORCLColumn(GXDSORCLColumnDesc desc, GXDSORCLTable* table) : m_desc(std::move(desc)), m_table(table) {}
  GXDSORCLColumn(const GXDSORCLColumn&) = delete;
  GXDSORCLColumn& operator=(const GXDSORCLColumn&) = delete;

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  unsigned long AddRef() override;
  unsigned long Release() override;
  HRESULT GetTable(IGXTable** out) override;
  HRESULT GetName(char* buffer, unsigned long size) override;
  // The value kind of the Oracle type; a number of scale 0 and precision up
  // to 38 is an integer (6). 0 for a type without one (logged).
  HRESULT GetType(unsigned long* out) override;
  // Texts without their terminator, DATE 16.
  HRESULT GetSize(unsigned long* out) override;
  HRESULT GetScale(unsigned long* out) override;
  // Texts their size, DATE 19, RAW(1) 1.
  HRESULT GetPrecision(unsigned long* out) override;
  HRESULT GetNullsAllowed(char* out) override;

  const GXDSORCLColumnDesc& Desc() const { return m_desc; }
  // The value kind, without a log for a type that has none.
  unsigned long DBType() const;
  bool IsLong() const { return m_desc.type == 8 || m_desc.type == 24; }

 private:
  ~GXDSORCLColumn() = default;
  GXDSORCLColumnDesc m_desc;
  std::mutex m_mutex;
  unsigned long m_count = 1;  // the table's reference
  GXDllLock m_lock;
  GXDSORCLTable* m_table;  // counted while a caller holds the column
};

class GXDSORCLTable final : public IGXTable, public GXDSORCLErrorFace {
 public:
  // connection, module: counted, either may be null.
  GXDSORCLTable(GXDSORCLConn* connection, GXDSORCLModule* module);

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  unsigned long AddRef() override { return m_ref.IncrRefCount(); }
  unsigned long Release() override;

  // The table's connection; 0x8024000D for a table without one (those of
  // GetTable and of result sets).
  HRESULT GetDataConn(IGXDataConn** out) override;
  HRESULT GetName(char* buffer, unsigned long size) override;
  HRESULT EnumColumns(IGXColumn** out) override;
  HRESULT EnumColumnReset() override;
  HRESULT GetNumColumns(unsigned long* out) override;
  HRESULT GetColumn(const char* name, IGXColumn** out) override;
  HRESULT GetColumnByOrd(unsigned long ordinal, IGXColumn** out) override;
  HRESULT GetColumnOrdinal(const char* name, unsigned long* out) override;
  // 1 table, 2 view, 0 other.
  HRESULT GetType(unsigned long* out) override;

  // The row operations answer 0x8024000D: the driver writes no rows yet.
  HRESULT SetValByOrd(unsigned long ordinal, const char* value, unsigned long length) override;
  HRESULT SetVal(const char* name, const char* value, unsigned long length) override;
  HRESULT SetValPieceByOrd(unsigned long ordinal, IGXBuffer* piece, unsigned long length) override;
  HRESULT AllocRow() override;
  HRESULT AddRow(unsigned long flags, IGXTrans* trans) override;
  HRESULT UpdateRow(unsigned long flags, const char* condition, IGXTrans* trans) override;
  HRESULT DeleteRow(unsigned long flags, const char* condition, IGXTrans* trans) override;
  HRESULT SetValueString(unsigned long ordinal, const char* text) override;
  HRESULT SetValueInt(unsigned long ordinal, unsigned long value) override;
  HRESULT SetValueDouble(unsigned long ordinal, double value) override;
  HRESULT SetValueDateString(unsigned long ordinal, const char* text) override;
  HRESULT SetValueText(unsigned long ordinal, const char* text, unsigned long offset, unsigned long length) override;
  HRESULT SetValueTextPiece(unsigned long ordinal, const char* text, unsigned long offset,
                            unsigned long length) override;
  HRESULT SetValueBinary(unsigned long ordinal, const unsigned char* bytes, unsigned long offset,
                         unsigned long length) override;
  HRESULT SetValueBinaryPiece(unsigned long ordinal, const unsigned char* bytes, unsigned long offset,
                              unsigned long length) override;

  // Filling. A second column of one name (in any case) stays at its
  // position but is not found by name (0x80240011, logged).
  HRESULT AddColumn(GXDSORCLColumnDesc desc);
  void SetTableName(std::string name) { m_name = std::move(name); }
  void SetTableType(unsigned long type) { m_type = type; }

  // The column at a position (not counted), or null.
  GXDSORCLColumn* Column(unsigned long position) const {
    return position >= 1 && position <= m_columns.size() ? m_columns[position - 1] : nullptr;
  }
  unsigned long ColumnCount() const { return static_cast<unsigned long>(m_columns.size()); }
  // The OCI external type of a column's Oracle type; 0 when there is none
  // (logged).
  int ColumnCType(unsigned long position);
  unsigned long ColumnSize(unsigned long position) const;
  GXDSORCLModule* Module() const { return m_module; }
  const std::string& Name() const { return m_name; }

 private:
  friend class GXDSORCLColumn;
  ~GXDSORCLTable();

  GXBasic m_ref;
  GXDllLock m_lock;
  GXDSORCLModule* m_module;    // counted, or null
  GXDSORCLConn* m_connection;  // counted, or null
  std::unordered_map<std::string, unsigned long> m_byName;  // upper-cased name -> position
  std::vector<GXDSORCLColumn*> m_columns;  // by position - 1; each holds one reference of the table's
  std::string m_name;
  unsigned long m_type = 0;
  unsigned long m_enum = 1;
};
