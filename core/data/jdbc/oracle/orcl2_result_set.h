// GXORCL2ResultSet: the rows of one executed query cursor, as the front end
// pages them. It does not move by itself (its positioning operations are
// empty successes): the front end's result set gives it a page
// (SetBuffer), has it define the columns into the page (BindBuffer) and
// fetch the next block of rows into it (FetchData, one ofen), and chooses
// the row the getters read (SetRow). A forward-only result set has its own
// page, defined at construction.
//
// The page, for R rows per block: the value blocks of the columns in order
// (R elements of the column's width; none for a LONG or LONG RAW column),
// then one block of 16-bit returned lengths per column, then one of 16-bit
// indicators per column, every block starting on 8 bytes. A returned length
// of 0 is a null. LONG and LONG RAW columns are fetched in pieces
// (GetNextBuffer, the streams), and a result with one fetches a row a block;
// an updatable one does too.
//
// NUMBER and CHAR columns are described as VARCHAR2 and read as their
// text. The column and name tables outlive Close, for the metadata.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "gx/basic.h"
#include "gx/data2.h"
#include "gx/module_glue.h"
#include "gx/ptr.h"
#include "jdbc/common/driver_result_set.h"
#include "jdbc/common/jdbc_error.h"
#include "jdbc/front/jdbc_result_set.h"
#include "orcl2_connection.h"
#include "orcl_values.h"

// Messages of the result set and its metadata.
enum : uint32_t {
  GXM_ORCL2_NOCOLUMN = 0x80290029,
  GXM_ORCL2_DUPLICATECOLUMN = 0x8029002A,
  GXM_ORCL2_CONVERSION = 0x8029002B,
  GXM_ORCL2_NOPAGE = 0x80290035,
  GXM_ORCL2_NOPIECE = 0x80290049,
  GXM_ORCL2_NODATE = 0x8029004B,
  GXM_ORCL2_NOMEMORY = 0x802900C9,
  GXM_ORCL2_BADARGUMENT = 0x802900CA,
  GXM_ORCL2_NORECORD = 0x802900CB,
  GXM_ORCL2_NOBYTES = 0x802900CC,
  GXM_ORCL2_NOTYPECODE = 0x802900D0,
  GXM_ORCL2_NOTHINGREAD = 0x802900DA,
};

// One select-list column as described.
struct GXORCL2Column {
  uint32_t position = 0;
  int16_t type = 0;  // Oracle's internal type; NUMBER and CHAR as 1
  uint32_t width = 0;
  uint32_t displaySize = 0;
  std::string name;  // as the server reported it
  int32_t precision = 0;
  int32_t scale = 0;
  int16_t nullable = 0;
};

// Where a result set without a statement takes its settings.
// Where a result set without a statement takes its settings: the
// maximum field size 32,768.
struct GXORCL2ResultSetOptions : GXDriverResultSetOptions {
  GXORCL2ResultSetOptions() { maxFieldSize = 32768; }
};

class GXORCL2ResultSet final : public GXDriverResultSet {
 public:
  // `statement` (null: `options`, else the defaults) gives the fetch size,
  // type, concurrency, direction and maximum field size. The query has run
  // on `cda`. A failed describe leaves 0 columns and its reason in the chain.
  GXORCL2ResultSet(GXORCL2Connection* connection, IGXDBStatement* statement, GXCda* cda,
                   const std::string& tableName, const std::string& cursorName,
                   const GXORCL2ResultSetOptions* options = nullptr);

  // Next: nothing done, 0 (the front end moves over the pages).
  GX_DRIVER_RESULT_SET_GETTERS
  // FetchData: the rows the block brought (1 while a long column's pieces wait); 0 at
  // the end (1403) and after an out-of-sequence fetch (1002).
  GX_RESULT_SET_PAGING_OVERRIDES
  // Row changes of an updatable result set (orcl2_rs_update.cpp): each
  // setter stores the column's new value and marks it changed. The date
  // setters take the year from 1900 and the month from 0; a field out of
  // range is refused (0x80240011). UpdateBytes takes the bytes up to the
  // first zero (it carries no length). The streams announce a LONG
  // (UpdateAsciiStream) or LONG RAW (UpdateBinaryStream) value sent in
  // pieces after InsertRow or UpdateRow: another column type 0x802900D1 or
  // D2 and GXE_NOTAVAILABLE.
  // GetBlobColumn: the column whose piece the running statement wants (0: none).
  // UpdateBlobPiece: a piece of it; length -1 sends the last.
  // InsertRow, UpdateRow, DeleteRow: "INSERT INTO t (a,b) VALUES (:2,:3)", "UPDATE t SET a=:2  WHERE ROWID
  // = :1" (the ROWID the query's cursor fetched last) and "DELETE t WHERE
  // ROWID = :1", on a second cursor of the login, every value bound (a
  // column's placeholder is its index + 2). Nothing changed: nothing runs.
  // *needData: 1 when a stream waits for its pieces; UpdateRow sets 2 first.
  // CancelRowUpdates: the changed marks cleared (the values stay);
  // MoveToInsertRow and MoveToCurrentRow do the same.
  GX_RESULT_SET_CHANGE_OVERRIDES

  // The current row's value of `column` as the page holds it (a DATE as a
  // tagGXDATETIME, at least 16 bytes; a text terminated within `size`).
  HRESULT GetValueByOrd(unsigned long column, char* buffer, unsigned long size);
  HRESULT GetValueDateTime(unsigned long column, tagGXDATETIME* out);
  HRESULT DateTime(unsigned long column, tagGXDATETIME* out) override { return GetValueDateTime(column, out); }
  HRESULT WasNull(unsigned long column, char* out);

  // The described columns (index 0 unused); they outlive Close.
  const std::vector<GXORCL2Column>& Columns() const { return m_columns; }
  unsigned long ColumnCount() const override { return static_cast<unsigned long>(m_columns.size() - 1); }
  GXORCL2Module* Module() const { return m_module.get(); }

 private:
  ~GXORCL2ResultSet() override;
  HRESULT BadArgument(const char* function) override;

  // A message of "gxorcl" into the chain (kind 2, or `kind`), with the
  // function's name when given.
  HRESULT Refuse(uint32_t id, HRESULT result, const char* function = nullptr, unsigned long kind = 2);
  HRESULT OracleFailed(const char* label);
  HRESULT GetTableDescription();
  void AddColumn(const GXORCLColumnDesc& desc, uint32_t position);
  void InitSize();
  void Layout();
  void PointInto(unsigned char* page);
  HRESULT FlushLongData();
  bool Valid(unsigned long column) const { return column >= 1 && column < m_columns.size(); }
  size_t RowInBlock() const {
    return m_row > 0 ? static_cast<size_t>(m_row - 1) % static_cast<size_t>(m_fetchSize) : 0;
  }
  uint16_t Length(unsigned long column) const {
    return m_page ? reinterpret_cast<const uint16_t*>(m_page + m_lengthAt[column])[RowInBlock()] : 0;
  }
  const unsigned char* Value(unsigned long column) const {
    return m_page + m_valueAt[column] + RowInBlock() * m_widths[column];
  }
  bool IsLongColumn(unsigned long column) const { return m_columns[column].type == 8 || m_columns[column].type == 24; }
  HRESULT Long(unsigned long column, int64_t* out);
  HRESULT ValueText(unsigned long column, std::string_view* out);
  HRESULT RawBuffer(unsigned long column, IGXBuffer** out);

  // One column's new value and the buffer it is bound from.
  struct Change {
    enum Kind { kNone, kNull, kInteger, kDouble, kText, kBytes, kDate, kStream };
    Kind kind = kNone;
    bool changed = false;
    int64_t integer = 0;
    double real = 0;
    std::string bytes;  // a text (terminated when bound) or a byte block
    uint8_t date[7] = {};
    uint32_t streamLength = 0;
    int16_t indicator = 0;
  };
  HRESULT Set(unsigned long column, Change change);
  HRESULT SetDate(unsigned long column, int year, int month, int day, int hour, int minute, int second);
  // The statement of `verb` ("INSERT", "UPDATE", "DELETE") from the changed
  // columns; false when nothing changed (INSERT, UPDATE) or a name cannot
  // stand in SQL (then *refused).
  bool ChangeText(const char* verb, std::string* text, bool* refused);
  bool MakeChangeText(const char* verb, std::string* text, bool* refused) const;
  // Opens the second cursor when it is not open, parses `text` when it is
  // not the one parsed last, binds the ROWID (`rowid`) and the changed
  // values, and runs it: 0, or GXE_NOTAVAILABLE (logged under `op`).
  HRESULT RunChange(const char* op, const std::string& text, bool rowid, unsigned long* needData);

  std::vector<Change> m_changes;  // by column position - 1
  std::unique_ptr<cda_def> m_writer;
  bool m_writerOpen = false;
  std::string m_writerText;
  // The last statement made and the changed columns it was made for: a row
  // like the one before reuses it (and its parse).
  std::string m_textVerb;
  std::vector<bool> m_textMask;
  std::string m_text;
  // How each value is bound on the writer since its last parse (rebound
  // when its buffer, length or type moved).
  struct BoundAs {
    const void* data = nullptr;
    int32_t length = -1;
    int32_t type = 0;
  };
  std::vector<BoundAs> m_boundAs;
  bool m_rowidBound = false;
  bool m_piecePending = false;
  uint8_t m_pieceType = 0;

  GXDllLock m_lock;
  GXPtr<GXORCL2Connection> m_conn;
  GXPtr<GXORCL2Module> m_module;
  GXPtr<IGXDBStatement> m_statement;
  GXPtr<GXCda> m_cda;

  std::vector<GXORCL2Column> m_columns{1};
  std::unordered_map<std::string, unsigned long> m_names;  // upper case to position

  std::vector<uint32_t> m_widths;  // per column, 0 for a long one
  std::vector<size_t> m_valueAt, m_lengthAt, m_indicatorAt;
  size_t m_pageSize = 0;
  std::vector<unsigned char> m_ownPage;
  unsigned char* m_page = nullptr;  // the page the getters read

  int m_row = 0;
  long m_lastRead = -1;
  unsigned long m_longRead = 0;
  std::string m_tableName;
  std::string m_cursorName;
};
