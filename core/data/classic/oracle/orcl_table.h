// GXDSORCLTable: a table's or a result's columns as the Oracle driver
// describes them (odescr through DSORCLDescribeColumn), found by position or
// by name in any case; GXDSORCLColumn is the IGXColumn of one of them.
//
// A table of GetTable also writes rows: the caller fills one row (the kit's
// GXRowValues and typed setters) and AddRow or UpdateRow writes it with a
// generated statement; DeleteRow deletes with the caller's condition.
// GXDSORCLTableOps makes the same writes on a connection the caller names.
// Every value travels as a bound value (":n" through obndrn), never as text
// in the statement, which holds only checked names, placeholders and NULL.
// LONG and LONG RAW values are bound by name (":LONGn") piecewise and handed
// to the client library piece by piece while the statement runs.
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

#include "driver_kit/column_table.h"
#include "driver_kit/row_values.h"
#include "driver_kit/conn_table.h"
#include "gx/basic.h"
#include "gx/dataaccess.h"
#include "gx/module_glue.h"
#include "driver_kit/query_text.h"
#include "oci7.h"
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
constexpr uint32_t GXM_ORCL_INSERT_NOROW = 0x80290024;
constexpr uint32_t GXM_ORCL_NOVALUES = 0x80290026;
constexpr uint32_t GXM_ORCL_UPDATE_NOROW = 0x80290027;
constexpr uint32_t GXM_ORCL_VALUE_NOROW = 0x80290028;
constexpr uint32_t GXM_ORCL_NOTLONG = 0x80290041;
constexpr uint32_t GXM_ORCL_BADDATE = 0x8029004D;
constexpr uint32_t GXM_ORCL_BADNAME = 0x80290050;

// Pieces are kept for the LONG columns at positions 1 to 256, at most this
// many pieces a value.
constexpr unsigned long GX_ORCL_LONG_COLUMNS = 256;
constexpr size_t GX_ORCL_MAX_PIECES = 1u << 16;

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
  GXDSORCLColumn(GXDSORCLColumnDesc desc, GXDSORCLTable* table) : m_desc(std::move(desc)), m_hold(table) {}
  GXDSORCLColumn(const GXDSORCLColumn&) = delete;
  GXDSORCLColumn& operator=(const GXDSORCLColumn&) = delete;

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  unsigned long AddRef() override { return m_hold.Up(); }
  unsigned long Release() override;
  HRESULT GetTable(IGXTable** out) override { return m_hold.GetTable(out); }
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
  GXTableColumnRef<GXDSORCLTable> m_hold;
  GXDllLock m_lock;
};

class GXDSORCLTable final : public GXConnTable<GXDSORCLTable, GXDSORCLColumn, GXDSORCLModule, GXDSORCLConn, GXDSORCLErrorFace> {
 public:
  // connection, module: counted, either may be null. withTableOps: answer
  // IGXTableOps with an object of this table.
  GXDSORCLTable(GXDSORCLConn* connection, GXDSORCLModule* module, bool withTableOps = false)
      : GXConnTable(connection, module, withTableOps) {}

  HRESULT GetColumnOrdinal(const char* name, unsigned long* out) override;

  // The row. A setter before AllocRow answers 0x80240011 (logged
  // 0x80290028); pieces only for LONG and LONG RAW (0x80290041, GXE_NOTAVAILABLE).
  HRESULT SetValByOrd(unsigned long ordinal, const char* value, unsigned long length) override;
  HRESULT SetVal(const char* name, const char* value, unsigned long length) override;
  HRESULT SetValPieceByOrd(unsigned long ordinal, IGXBuffer* piece, unsigned long length) override;
  HRESULT AllocRow() override;
  // On the table's connection; GXE_NOTAVAILABLE without one (those of GetTable).
  HRESULT AddRow(unsigned long flags, IGXTrans* trans) override;
  HRESULT UpdateRow(unsigned long flags, const char* condition, IGXTrans* trans) override;
  HRESULT DeleteRow(unsigned long flags, const char* condition, IGXTrans* trans) override;
  // The typed setters are the kit's (GXRowSetters), on these three.
  HRESULT ColumnDBType(unsigned long ordinal, unsigned long* type) const;
  void LogBadDate(const char* text);
  static constexpr bool kTextSetsBinary = true;

  // The writes on a connection of this driver. An insert or update uses
  // the row up (the next one needs AllocRow); a value that cannot be bound
  // stops the write before anything runs (0x80290025, 0x80240011).
  HRESULT AddRowExec(unsigned long flags, IGXTrans* trans, GXDSORCLConn* connection);
  HRESULT UpdateRowExec(unsigned long flags, const char* condition, IGXTrans* trans, GXDSORCLConn* connection);
  // A null condition 0x80240011; an empty one deletes every row.
  HRESULT DeleteRowExec(unsigned long flags, const char* condition, IGXTrans* trans, GXDSORCLConn* connection);
  // The connection's Execute around its oexec: the row's values bound to
  // the parsed statement, then the pieces of its LONG values while oexec
  // asks for them (3129). 0, or GXE_NOTAVAILABLE (logged).
  HRESULT BindValues(cda_def* cursor);
  HRESULT PutLongData(cda_def* cursor);
  HRESULT ClearLongData();
  // The statement text of the last write.
  const std::string& LastStatement() const { return m_lastSql; }

  // Filling. A second column of one name (in any case) stays at its
  // position but is not found by name (0x80240011, logged).
  HRESULT AddColumn(GXDSORCLColumnDesc desc);
  void SetTableName(std::string name) {
    m_name = std::move(name);
    m_nameIsIdentifier = GXIsIdentifier(m_name.c_str());
  }

  // The OCI external type of a column's Oracle type; 0 when there is none
  // (logged).
  int ColumnCType(unsigned long position);
  unsigned long ColumnSize(unsigned long position) const;

 private:
  friend class GXDSORCLColumn;
  friend class GXConnTable;
  ~GXDSORCLTable() = default;
  // One bound value: where its bytes are, their external type and length.
  struct Bind {
    unsigned long position = 0;
    const void* data = nullptr;  // the row's bytes, or `scalar`
    int32_t length = 0;
    int32_t type = 0;
    alignas(8) uint8_t scalar[8] = {};
  };
  // The bind of a set, non-null value; false when its type cannot be bound.
  bool MakeBind(unsigned long position, Bind* out) const;
  HRESULT CheckName(const std::string& name);
  HRESULT Register(IGXTrans* trans, GXDSORCLConn* connection, const char* operation);
  HRESULT WriteRow(bool insert, const char* condition, IGXTrans* trans, GXDSORCLConn* connection);
  HRESULT Run(GXDSORCLConn* connection, const std::string& sql);
  HRESULT LogCursor(cda_def* cursor, const char* context);

  std::unordered_map<std::string, unsigned long> m_byName;  // upper-cased name -> position
  bool m_nameIsIdentifier = false;
  GXRowValues m_row;
  std::vector<Bind> m_binds;  // the write being run; stable while it runs
  bool m_bindRow = false;     // the write binds the row (not a delete)
  GXDSORCLConn* m_binding = nullptr;  // the connection of the write being run
  std::string m_lastSql;
};

using GXDSORCLTableOps = GXDSORCLTable::Ops;

