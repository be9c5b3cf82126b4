// GXDSSYBTable: a table's or a result's columns as the server describes
// them (ct_describe), found by position or by their exact name;
// GXDSSYBColumnDesc keeps a column's three formats (as described, as held in
// the program, as reported to callers) and GXDSSYBColumn is its IGXColumn.
//
// GetTable leaves an identity column out of a table's description (the
// server fills it): the columns after it move down one place. A column
// without a name is named by its position.
//
// A column is held by its table; a caller holding a column holds its table
// as well (the column takes a reference to the table while anyone but the
// table holds it).
//
// A table of GetTable also writes rows: the caller fills one row (the kit's
// GXRowValues and typed setters) and AddRow or UpdateRow writes it with a
// generated statement, DeleteRow deletes with the caller's condition;
// GXDSSYBTableOps makes the same writes on a connection the caller names.
// Every value travels as a parameter of a dynamic statement ("?"), never as
// text in the statement, which holds only checked names, "?" and NULL.
// TEXT and IMAGE values are not written yet (GXE_NOTAVAILABLE).
#pragma once

#include <ctpublic.h>

#include <cstdint>
#include <string>
#include <unordered_map>

#include "driver_kit/column_table.h"
#include "driver_kit/conn_table.h"
#include "gx/basic.h"
#include "gx/dataaccess.h"
#include "gx/module_glue.h"
#include "syb_error.h"
#include "syb_params.h"

class GXDSSYBModule;
class GXDSSYBConn;
class GXDSSYBTable;
class GXDSSYBColumn;


// Messages of tables and columns.
constexpr uint32_t GXM_SYB_TABLE_NOTRANS = 0x80310020;
constexpr uint32_t GXM_SYB_INSERT_NOROW = 0x80310024;
constexpr uint32_t GXM_SYB_NOVALUES = 0x80310026;
constexpr uint32_t GXM_SYB_UPDATE_NOROW = 0x80310027;
constexpr uint32_t GXM_SYB_VALUE_NOROW = 0x80310028;
constexpr uint32_t GXM_SYB_NOTLONG = 0x80310041;
constexpr uint32_t GXM_SYB_NOTABLE = 0x8031001F;
constexpr uint32_t GXM_SYB_BADTYPE = 0x80310025;
constexpr uint32_t GXM_SYB_NOCOLUMNMEMORY = 0x80310029;
constexpr uint32_t GXM_SYB_DUPLICATE = 0x8031002A;
constexpr uint32_t GXM_SYB_NOCTYPE = 0x8031002B;

// Status bits of a described column.
constexpr CS_INT GX_SYB_NULLABLE = 0x20;
constexpr CS_INT GX_SYB_IDENTITY = 0x8000;

class GXDSSYBColumnDesc {
 public:
  GXDSSYBColumnDesc(const CS_DATAFMT& format, unsigned long position, const std::string& name);

  unsigned long Position() const { return m_position; }
  const std::string& Name() const { return m_name; }
  const CS_DATAFMT& SQLFormat() const { return m_sql; }
  const CS_DATAFMT& CFormat() const { return m_c; }
  const CS_DATAFMT& DBFormat() const { return m_db; }
  // The format a value of the column is bound with (one row; the caller
  // sets the count).
  void GetFormat(CS_DATAFMT* out) const;

  CS_INT SQLType() const { return m_sql.datatype; }
  CS_INT CType() const { return m_c.datatype; }
  CS_INT CSize() const { return m_c.maxlength; }
  // The value kind (tagGXDBTYPE).
  unsigned long DBType() const { return static_cast<unsigned long>(m_db.datatype); }
  // Texts their precision (characters), else the reported length.
  unsigned long DBSize() const;
  bool IsNullable() const { return (m_sql.status & GX_SYB_NULLABLE) != 0; }
  bool IsIdentity() const { return (m_sql.status & GX_SYB_IDENTITY) != 0; }
  // TEXT, IMAGE and long character columns: read in pieces, never bound.
  bool IsALongColumn() const {
    return m_sql.datatype == CS_LONGCHAR_TYPE || m_sql.datatype == CS_TEXT_TYPE || m_sql.datatype == CS_IMAGE_TYPE;
  }
  bool IsADateColumn() const { return m_sql.datatype == CS_DATETIME_TYPE || m_sql.datatype == CS_DATETIME4_TYPE; }
  // Whether the type has a held form (false: a type outside the list).
  bool Known() const { return m_known; }

 private:
  unsigned long m_position;
  std::string m_name;
  CS_DATAFMT m_sql{}, m_c{}, m_db{};
  bool m_known = true;
};

class GXDSSYBColumn final : public IGXColumn {
 public:
  GXDSSYBColumn(GXDSSYBColumnDesc desc, GXDSSYBTable* table) : m_desc(std::move(desc)), m_hold(table) {}
  GXDSSYBColumn(const GXDSSYBColumn&) = delete;
  GXDSSYBColumn& operator=(const GXDSSYBColumn&) = delete;

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  unsigned long AddRef() override { return m_hold.Up(); }
  unsigned long Release() override;
  HRESULT GetTable(IGXTable** out) override { return m_hold.GetTable(out); }
  HRESULT GetName(char* buffer, unsigned long size) override;
  // The value kind; a type without one answers 0 (logged 0x80310025).
  HRESULT GetType(unsigned long* out) override;
  HRESULT GetSize(unsigned long* out) override;
  HRESULT GetScale(unsigned long* out) override;
  HRESULT GetPrecision(unsigned long* out) override;
  HRESULT GetNullsAllowed(char* out) override;

  const GXDSSYBColumnDesc& Desc() const { return m_desc; }

 private:
  ~GXDSSYBColumn() = default;
  GXDSSYBColumnDesc m_desc;
  GXTableColumnRef<GXDSSYBTable> m_hold;
  GXDllLock m_lock;
};

class GXDSSYBTable final : public GXConnTable<GXDSSYBTable, GXDSSYBColumn, GXDSSYBModule, GXDSSYBConn, GXDSSYBErrorFace> {
 public:
  // connection, module: counted, either may be null. withTableOps: answer
  // IGXTableOps with an object of this table.
  GXDSSYBTable(GXDSSYBConn* connection, GXDSSYBModule* module, bool withTableOps = false)
      : GXConnTable(connection, module, withTableOps) {}

  // By the exact name, letter case included.
  HRESULT GetColumnOrdinal(const char* name, unsigned long* out) override;

  // The row. A setter before AllocRow answers 0x80240011 (logged
  // 0x80310028); pieces only for TEXT and IMAGE (0x80310041, GXE_NOTAVAILABLE).
  HRESULT SetValByOrd(unsigned long ordinal, const char* value, unsigned long length) override;
  HRESULT SetVal(const char* name, const char* value, unsigned long length) override;
  HRESULT SetValPieceByOrd(unsigned long ordinal, IGXBuffer* piece, unsigned long length) override;
  HRESULT AllocRow() override;
  HRESULT AddRow(unsigned long flags, IGXTrans* trans) override;
  HRESULT UpdateRow(unsigned long flags, const char* condition, IGXTrans* trans) override;
  HRESULT DeleteRow(unsigned long flags, const char* condition, IGXTrans* trans) override;
  // What the kit's typed setters ask.
  HRESULT ColumnDBType(unsigned long ordinal, unsigned long* type) const;
  void LogBadDate(const char*) {}
  static constexpr bool kTextSetsBinary = false;
  HRESULT ClearLongData();

  // The writes on a connection of this driver. An insert or update uses the
  // row up (the next one needs AllocRow); a value that cannot be sent stops
  // the write before anything runs (0x80310025, 0x80240011).
  HRESULT AddRowExec(unsigned long flags, IGXTrans* trans, GXDSSYBConn* connection);
  HRESULT UpdateRowExec(unsigned long flags, const char* condition, IGXTrans* trans, GXDSSYBConn* connection);
  // A null condition 0x80240011; an empty one deletes every row.
  HRESULT DeleteRowExec(unsigned long flags, const char* condition, IGXTrans* trans, GXDSSYBConn* connection);

  // A described column at `position` (1 on); a column without a name takes
  // the text of its place. A second column of one name stays reachable by
  // position only (0x80240011, logged 0x8031002A).
  HRESULT AddColumn(const CS_DATAFMT& format, unsigned long position);
  // The same, but an identity column is left out and the columns after it
  // move down one place.
  HRESULT AddColumnWithoutIdentity(const CS_DATAFMT& format, unsigned long position);
  void SetTableName(std::string name) { m_name = std::move(name); }

  // The held type of a column; -1 (logged 0x8031002B) for a type without one.
  int ColumnCType(unsigned long position);
  // Position of the identity column left out (0: none).
  unsigned long IdentityPosition() const { return m_identityPosition; }

 private:
  friend class GXDSSYBColumn;
  friend class GXConnTable;
  ~GXDSSYBTable() = default;

  std::unordered_map<std::string, unsigned long> m_byName;  // exact name -> position
  long m_identityOffset = 0;  // -1 once the identity column was left out
  unsigned long m_identityPosition = 0;
  GXRowValues m_row;

  HRESULT WriteRow(bool insert, const char* condition, IGXTrans* trans, GXDSSYBConn* connection);
  // The statement run on the connection with the parameters (a dynamic
  // statement kept by the connection), its failure logged; `rows` (when
  // given) the rows it changed.
  HRESULT Run(GXDSSYBConn* connection, const std::string& sql, std::vector<GXSYBParam>* params,
              CS_INT* rows = nullptr);

  // A TEXT or IMAGE value of the row, written after the row's statement
  // (which left it NULL) through the column's I/O descriptor.
  struct LongWrite {
    std::string column;
    const GXRowValue* value;
  };
  // The row's statement and its long values in one server transaction: a
  // savepoint before the statement, rolled back to when any step fails.
  // `selection` finds the rows written again (`selectionParams` its
  // values); `expected` rows must be found (-1: the statement's count).
  HRESULT WriteWithLongData(GXDSSYBConn* connection, const std::string& sql, std::vector<GXSYBParam>* params,
                            const std::vector<LongWrite>& longs, bool insert, std::string selection,
                            std::vector<GXSYBParam>* selectionParams);
  // The long values sent to every row `selection` finds; GXE_NOTAVAILABLE when
  // a step fails or the rows found are not `expected`.
  HRESULT SendLongData(GXDSSYBConn* connection, const std::vector<LongWrite>& longs, const std::string& selection,
                       std::vector<GXSYBParam>* params, CS_INT expected);
  HRESULT LongFailure(GXDSSYBConn* connection, const std::string& what);
};

using GXDSSYBTableOps = GXDSSYBTable::Ops;
