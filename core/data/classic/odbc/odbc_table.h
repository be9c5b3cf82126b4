// GXDSODBCTable: the columns of a table (from the catalogue, or of a result
// set) and one row that the caller fills column by column and writes with a
// generated INSERT, UPDATE or DELETE. GXDSODBCTableOps makes the same writes
// on a connection the caller chooses; GXDSODBCColumn describes one column.
//
// Every value of a row travels as a bound parameter, never as text in the
// statement: the statement holds only the table's and columns' names (each
// checked as an identifier) and a "?" per value. Long columns (LONGVARCHAR,
// LONGVARBINARY) are sent at execution, piece by piece with SQLPutData.
//
// A column is held by its table; a caller holding a column holds its table
// as well (the column takes a reference to the table while anyone but the
// table holds it).
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "driver_kit/row_values.h"
#include "gx/basic.h"
#include "gx/dataaccess.h"
#include "gx/module_glue.h"
#include "gx/ptr.h"
#include "gx/value.h"
#include "odbc_api.h"
#include "odbc_conn.h"
#include "odbc_error.h"

class GXDSODBCModule;
class GXDSODBCTable;
class GXDSODBCTableOps;

// Messages of the table.
constexpr uint32_t GXM_ODBC_TABLE_NOTRANS = 0x801B0020;
constexpr uint32_t GXM_ODBC_TABLE_INSERT_NOROW = 0x801B0024;
constexpr uint32_t GXM_ODBC_TABLE_BADTYPE = 0x801B0025;
constexpr uint32_t GXM_ODBC_TABLE_NOCOLUMN = 0x801B0026;
constexpr uint32_t GXM_ODBC_TABLE_UPDATE_NOROW = 0x801B0027;
constexpr uint32_t GXM_ODBC_TABLE_VALUE_NOROW = 0x801B0028;
constexpr uint32_t GXM_ODBC_TABLE_NOMEMORY = 0x801B0029;
constexpr uint32_t GXM_ODBC_TABLE_DUPLICATE = 0x801B002A;
constexpr uint32_t GXM_ODBC_TABLE_NOCTYPE = 0x801B002B;
constexpr uint32_t GXM_ODBC_TABLE_NOTLONG = 0x801B0041;
constexpr uint32_t GXM_ODBC_TABLE_BADDATE = 0x801B0056;
constexpr uint32_t GXM_ODBC_TABLE_BADNAME = 0x801B005B;
constexpr uint32_t GXM_ODBC_TABLE_TOOLONG = 0x801B005C;

// Long data is kept for this many columns (ordinals 1 to 64).
constexpr unsigned long GX_ODBC_LONG_COLUMNS = 64;
// Pieces of one long value, and the bytes of all pieces of a row.
constexpr unsigned long GX_ODBC_MAX_PIECES = 1u << 16;

struct GXDSODBCColumnDesc {
  unsigned long ordinal = 0;
  SQLSMALLINT sqlType = 0;
  unsigned long width = 0;
  std::string name;  // case as given
  unsigned long precision = 0;
  unsigned long scale = 0;
  SQLSMALLINT nullable = 0;  // 0 no nulls, 1 nullable, 2 unknown
};

class GXDSODBCColumn final : public IGXColumn {
 public:
  GXDSODBCColumn(GXDSODBCColumnDesc desc, GXDSODBCTable* table);
  HRESULT QueryInterface(const GUID& iid, void** out) override;
  unsigned long AddRef() override;
  unsigned long Release() override;
  HRESULT GetTable(IGXTable** out) override;
  HRESULT GetName(char* buffer, unsigned long size) override;
  HRESULT GetType(unsigned long* out) override;
  HRESULT GetSize(unsigned long* out) override;
  HRESULT GetScale(unsigned long* out) override;
  HRESULT GetPrecision(unsigned long* out) override;
  HRESULT GetNullsAllowed(char* out) override;

  const GXDSODBCColumnDesc& Desc() const { return m_desc; }
  const std::string& Name() const { return m_desc.name; }
  SQLSMALLINT SqlType() const { return m_desc.sqlType; }
  unsigned long Size() const { return m_desc.width; }
  unsigned long Scale() const { return m_desc.scale; }
  unsigned long Precision() const { return m_desc.precision; }
  bool IsLong() const;
  // Whether the name may stand in a statement (checked once).
  bool NameIsIdentifier() const { return m_nameIsIdentifier; }

 private:
  friend class GXDSODBCTable;
  ~GXDSODBCColumn() = default;
  bool m_nameIsIdentifier;
  std::mutex m_mutex;
  unsigned long m_count = 1;  // the table's reference
  GXDllLock m_lock;
  GXDSODBCColumnDesc m_desc;
  GXDSODBCTable* m_table;  // counted while a caller holds the column
};

class GXDSODBCTable final : public GXRowSetters<GXDSODBCTable>, public GXDSODBCErrorFace {
 public:
  // connection, module: counted, either may be null. withTableOps: answer
  // IGXTableOps with an object of this table.
  GXDSODBCTable(GXDSODBCConn* connection, GXDSODBCModule* module, bool withTableOps, int32_t driver);

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  unsigned long AddRef() override { return m_ref.IncrRefCount(); }
  unsigned long Release() override;

  HRESULT GetDataConn(IGXDataConn** out) override;
  HRESULT GetName(char* buffer, unsigned long size) override;
  HRESULT EnumColumns(IGXColumn** out) override;
  HRESULT EnumColumnReset() override;
  HRESULT GetNumColumns(unsigned long* out) override;
  HRESULT GetColumn(const char* name, IGXColumn** out) override;
  HRESULT GetColumnByOrd(unsigned long ordinal, IGXColumn** out) override;
  HRESULT GetColumnOrdinal(const char* name, unsigned long* out) override;
  HRESULT SetValByOrd(unsigned long ordinal, const char* value, unsigned long length) override;
  HRESULT SetVal(const char* name, const char* value, unsigned long length) override;
  HRESULT SetValPieceByOrd(unsigned long ordinal, IGXBuffer* piece, unsigned long length) override;
  HRESULT AllocRow() override;
  HRESULT AddRow(unsigned long flags, IGXTrans* trans) override;
  HRESULT UpdateRow(unsigned long flags, const char* condition, IGXTrans* trans) override;
  HRESULT DeleteRow(unsigned long flags, const char* condition, IGXTrans* trans) override;
  HRESULT GetType(unsigned long* out) override;
  // The typed setters are the kit's (GXRowSetters), on these three.
  HRESULT ColumnDBType(unsigned long ordinal, unsigned long* type) const;
  void LogBadDate(const char* text);
  static constexpr bool kTextSetsBinary = false;

  // Filling.
  HRESULT AddColumn(const char* name, SQLSMALLINT sqlType, unsigned long width, unsigned long precision,
                    unsigned long scale, SQLSMALLINT nullable, unsigned long ordinal);
  void SetTableName(const char* name);
  void SetTableType(unsigned long type) { m_type = type; }
  // The column at an ordinal (not counted), or null.
  GXDSODBCColumn* Column(unsigned long ordinal) const;
  unsigned long ColumnCount() const { return m_count; }
  SQLSMALLINT ColumnCType(unsigned long ordinal);
  unsigned long ColumnSize(unsigned long ordinal) const;
  GXDSODBCModule* Module() const { return m_module; }
  int32_t Driver() const { return m_driver; }

  // The writes on a connection of this driver.
  HRESULT AddRowExec(unsigned long flags, IGXTrans* trans, GXDSODBCConn* connection);
  HRESULT UpdateRowExec(unsigned long flags, const char* condition, IGXTrans* trans, GXDSODBCConn* connection);
  HRESULT DeleteRowExec(unsigned long flags, const char* condition, IGXTrans* trans, GXDSODBCConn* connection);
  // Releases every piece of every long column.
  HRESULT ClearLongData();

  // The statement text of the last write.
  const std::string& LastStatement() const { return m_lastSql; }

 private:
  friend class GXDSODBCTableOps;
  friend class GXDSODBCColumn;
  ~GXDSODBCTable();

  using Value = GXRowValue;
  enum : long { kNotSet = Value::kNotSet, kNull = Value::kNull, kEmpty = Value::kEmpty, kPieces = Value::kPieces };
  class Binder;

  HRESULT CheckName(GXDSODBCConn* connection, const std::string& name);
  // The statement of a write of the columns `taken` (their nulls written as
  // NULL), made again only when the columns or the null ones change.
  const std::string& WriteStatement(bool insert, const char* condition, const std::vector<unsigned long>& taken);
  HRESULT Register(IGXTrans* trans, GXDSODBCConn* connection, const char* operation);
  // Column and value lists of the set columns; the values go to the binder.
  HRESULT TakeColumns(GXDSODBCConn* connection, Binder* binder, std::vector<unsigned long>* taken);
  HRESULT WriteRow(bool insert, const char* condition, IGXTrans* trans, GXDSODBCConn* connection);
  HRESULT Run(GXDSODBCConn* connection, const std::string& sql, Binder* binder);
  void ConsumeRow();

  GXBasic m_ref;
  GXDllLock m_lock;
  GXDSODBCModule* m_module;     // counted, or null
  GXDSODBCConn* m_connection;   // counted, or null
  GXDSODBCTableOps* m_ops = nullptr;  // owned, or null
  std::unordered_map<std::string, unsigned long> m_byName;  // upper-cased name -> ordinal
  std::vector<GXDSODBCColumn*> m_columns;  // by ordinal - 1; each holds one reference of the table's
  unsigned long m_count = 0;
  std::string m_name;
  unsigned long m_type = 0;
  GXRowValues m_row;
  unsigned long m_enum = 1;
  int32_t m_driver;
  std::string m_lastSql;
  bool m_nameIsIdentifier = false;
  // What m_lastSql was made for: insert or update, the condition, and each
  // column written (its ordinal, negated for a NULL).
  struct Shape {
    bool insert = false;
    std::string condition;
    std::vector<long> columns;
    bool operator==(const Shape&) const = default;
  } m_lastShape;
};

class GXDSODBCTableOps final : public IGXTableOps, public GXDSODBCErrorFace {
 public:
  explicit GXDSODBCTableOps(GXDSODBCTable* table) : m_table(table) {}
  HRESULT QueryInterface(const GUID& iid, void** out) override;
  unsigned long AddRef() override { return m_ref.IncrRefCount(); }
  unsigned long Release() override;
  HRESULT AddRow(unsigned long flags, IGXTrans* trans, IGXDataConn* connection) override;
  HRESULT UpdateRow(unsigned long flags, const char* condition, IGXTrans* trans, IGXDataConn* connection) override;
  HRESULT DeleteRow(unsigned long flags, const char* condition, IGXTrans* trans, IGXDataConn* connection) override;

 private:
  friend class GXDSODBCTable;
  ~GXDSODBCTableOps() = default;
  // The table's end: later writes answer GXE_NOTAVAILABLE.
  void Detach() {
    std::lock_guard hold(m_mutex);
    m_table = nullptr;
  }
  GXBasic m_ref;
  GXDllLock m_lock;
  std::mutex m_mutex;
  GXDSODBCTable* m_table;  // not counted
};

// The connection's GetTable: the table's type and columns from the
// catalogue, in a table without connection that answers IGXTableOps.
HRESULT GXDSODBCGetTable(GXDSODBCConn* connection, const char* name, IGXTable** out);
// The code and message of one error object copied into another.
void GXDSODBCCopyError(IGXError* from, GXDSODBCError* to);
