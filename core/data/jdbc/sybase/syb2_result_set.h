// GXSYB2ResultSet: the rows of one result of a Client-Library command, as
// the front end pages them. It does not move by itself (its positioning
// operations are empty successes): the front end's result set gives it a
// page (SetBuffer), has it bind the columns into the page (BindBuffer) and
// fetch the next block of rows into it (FetchData, one ct_fetch of the
// fetch size), and chooses the row the getters read (SetRow). A
// forward-only result set has its own page, bound at construction.
//
// The page, for R rows a block: the value blocks of the columns in order
// (R elements of the bind format's length; none for TEXT and IMAGE), then
// one block of 32-bit copied lengths per column, then one of 16-bit
// indicators per column, every block starting on 8 bytes. An indicator of
// -1 is a null. TEXT and IMAGE columns are never bound: they are read in
// pieces (GetNextBuffer, the streams) and a result holding one fetches a
// row a block; an updatable one (a cursor) does too.
//
// Values come in their bind format (syb2::SQLFmtToCFmt): texts terminated,
// integers as 4 bytes, every decimal kind as an 8-byte double, datetimes
// as CS_DATETIME cracked into date records by the getters. The column and
// name tables outlive Close, for the metadata.
#pragma once

#include <ctpublic.h>

#include <cstring>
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
#include "syb2_connection.h"
#include "syb2_types.h"
#include "syb2_update_record.h"
#include "syb_cda.h"

// Messages of the result set and its metadata.
enum : uint32_t {
  GXM_SYB2_NOCOLUMN = 0x80310029,
  GXM_SYB2_DUPLICATECOLUMN = 0x8031002A,
  GXM_SYB2_CONVERSION = 0x8031002B,
  GXM_SYB2_NODATE = 0x8031004B,
  GXM_SYB2_NOMEMORY = 0x803100C9,
  GXM_SYB2_BADARGUMENT = 0x803100CA,
  GXM_SYB2_LONGCOLUMN = 0x803100CB,
  GXM_SYB2_NORECORD = 0x803100CB,
  GXM_SYB2_NOBYTES = 0x803100CC,
  GXM_SYB2_NOTYPECODE = 0x803100D0,
  GXM_SYB2_NOTHINGREAD = 0x803100D9,
};

using GXSYB2ResultSetOptions = GXDriverResultSetOptions;

class GXSYB2ResultSet final : public GXDriverResultSet {
 public:
  // `statement` (null: `options`, else the defaults) gives the fetch size
  // (0 or less: 10), type, concurrency, direction and maximum field size.
  // Concurrency 1008 needs a table and a cursor name (else it is 1007) and
  // fetches a row a block. The current result of `cda` holds the rows; a
  // failed describe or bind leaves its reason in the chain. `cancelCurrent`:
  // Close cancels only the current result (the statement reads the next
  // ones), else all of them.
  GXSYB2ResultSet(GXSYB2Connection* connection, IGXDBStatement* statement, gxsyb::GXCda* cda,
                  const std::string& tableName, const std::string& cursorName, bool cancelCurrent,
                  const GXSYB2ResultSetOptions* options = nullptr);

  // Next: the next row current (*more 1): the next of the block fetched last, or
  // the first of the next block (FetchData); at the end *more 0 and 38.
  // WasNull: whether the value read last was null: 0x803100D9 and GXE_NOTAVAILABLE before
  // any read. For TEXT and IMAGE: whether the value read held no bytes (the
  // server keeps no empty TEXT or IMAGE value).
  // GetString: integers as "%d", decimals as "%f", datetimes as "YYYY-MM-DD
  // HH:MM:SS.mmm", texts as held; a TEXT or IMAGE column is refused
  // (0x803100CB, GXE_NOTAVAILABLE): its stream reads it.
  // GetLong: integers as bound, doubles truncated, texts by their leading decimal
  // integer; then the column's conversion function (SetConvFunc).
  // GetDouble: from the bind type: doubles as bound, integers widened, texts read as
  // decimal numbers.
  // GetCursorName: fills the buffer with the cursor name and answers 0x80240004.
  // FindColumn: the whole name, then the part after its first dot, case kept;
  // 0x80240011 for none.
  // GetNextBuffer: the next piece of at most `size` bytes of a TEXT or IMAGE column of the
  // current row: 0 with no buffer once the value is read to its end,
  // 0x80240005 once the maximum field size is read.
  GX_DRIVER_RESULT_SET_GETTERS
  // FetchData: the rows the block brought; 0 at the end.
  GX_RESULT_SET_PAGING_OVERRIDES
  // Row changes (concurrency 1008; the front end refuses them on a
  // read-only result). The setters record a column's new value and mark it
  // changed; InsertRow writes the changed columns as a new row on a second
  // command, UpdateRow and DeleteRow act on the cursor's current row. The
  // date setters take the year from 1900 and the month from 0 (a field out
  // of range: 0x80240011); a null pointer is GXE_CF_POINTER. UpdateBytes takes
  // the bytes up to the first zero (the interface carries no length).
  // UpdateAsciiStream and UpdateBinaryStream announce a TEXT or IMAGE value
  // (another column: GXE_NOTAVAILABLE) whose pieces follow the statement.
  // GetBlobColumn, UpdateBlobPiece: after *needData 1: the next column whose bytes are due (0 once all are
  // written), its pieces, and a length below 1 ending it.
  // InsertRow, UpdateRow: *needData: InsertRow stores 2, then 1 when TEXT or IMAGE bytes are due;
  // UpdateRow stores 1 when they are, else leaves it. A row with such a
  // value is found again by its identity (a row just inserted) or its key
  // columns; a row with neither is refused (GXE_NOTAVAILABLE) before anything
  // runs.
  GX_RESULT_SET_CHANGE_OVERRIDES

  // The current row's value of `column` as the page holds it (a datetime as
  // a tagGXDATETIME, at least 16 bytes; a text terminated within `size`).
  HRESULT GetValueByOrd(unsigned long column, char* buffer, unsigned long size);
  HRESULT WasNull(unsigned long column, char* out);
  // `function` applied to every integer read of `column` (a catalog result
  // turns the server's type numbers into JDBC types with it).
  void SetConvFunc(unsigned long column, long (*function)(long));

  // The described columns (index 0 unused); they outlive Close.
  const std::vector<syb2::GXSYB2Column>& Columns() const { return m_columns; }
  unsigned long ColumnCount() const override { return static_cast<unsigned long>(m_columns.size() - 1); }
  bool HasIdentity() const { return m_identity; }
  GXSYB2Module* Module() const { return m_module.get(); }

 private:
  ~GXSYB2ResultSet() override;
  HRESULT BadArgument(const char* function) override;

  // A message of "gxsyb" into the chain (kind 2, or `kind`), with the
  // function's name when given.
  HRESULT Refuse(uint32_t id, HRESULT result, const char* function = nullptr, unsigned long kind = 2);
  HRESULT Conversion(unsigned long column);
  HRESULT ClientFailed(const char* label);
  HRESULT GetTableDescription();

  // Row changes (syb2_rs_update.cpp).
  // The record, made at the first change; false when out of memory.
  bool AllocUpdateBuffer();
  HRESULT Store(unsigned long column, syb2::UpdateValue value);
  HRESULT StoreDate(unsigned long column, int year, int month, int day, int hour, int minute, int second,
                    int millisecond);
  HRESULT StoreStream(unsigned long column, unsigned long length, bool text);
  // The second command (made at its first use), or null.
  gxsyb::GXCda* Second();
  // A language command with the parameters on the second command, its
  // results read: to its first row result when `rows`, else to the end.
  HRESULT RunSecond(const char* label, const std::string& text, const std::vector<syb2::UpdateParam>& params,
                    bool rows = false);
  // A cursor command built on the statement's command, sent, its results
  // read to their end (the cursor's rows go on after them).
  HRESULT SendCursorCommand(const char* label);
  // The table's (and with `cursor` the cursor's), the changed and the key
  // columns' names usable in a statement.
  HRESULT NamesUsable(const char* label, bool cursor);
  // Whether the row being written can be found again (FindRow).
  bool Findable() const;
  // " WHERE ..." finding the row written last, its values as parameters
  // appended to `params`: a row just inserted by "select @@identity",
  // else its key columns, else (an update) its identity column.
  HRESULT BuildWhereClause(std::string* clause, std::vector<syb2::UpdateParam>* params);
  HRESULT UpdateBlobToNull(const std::string& clause, const std::vector<syb2::UpdateParam>& params);
  HRESULT GetIODesc(const std::string& clause, const std::vector<syb2::UpdateParam>& params);
  // After the statement: the pending columns' descriptors read.
  HRESULT FindPending(bool nullFirst);
  void InitSize();
  void Layout();
  bool Valid(unsigned long column) const { return column >= 1 && column < m_columns.size(); }
  bool IsLong(unsigned long column) const { return m_widths[column] == 0; }
  size_t RowInBlock() const { return m_slot; }
  CS_INT Copied(unsigned long column) const {
    return m_page ? reinterpret_cast<const CS_INT*>(m_page + m_lengthAt[column])[RowInBlock()] : 0;
  }
  CS_SMALLINT Indicator(unsigned long column) const {
    return m_page ? reinterpret_cast<const CS_SMALLINT*>(m_page + m_indicatorAt[column])[RowInBlock()] : -1;
  }
  const unsigned char* Value(unsigned long column) const {
    return m_page + m_valueAt[column] + RowInBlock() * m_widths[column];
  }
  CS_INT BindType(unsigned long column) const { return m_columns[column].bind.datatype; }
  // The current row's bound value of `column` as a T (an integer or a
  // double): false for a null (`*out` 0) or no page; the column becomes
  // the one read last.
  template <class T>
  bool Scalar(unsigned long column, T* out) {
    *out = T{};
    if (!m_page) return false;
    m_lastRead = static_cast<long>(column);
    if (Indicator(column) == -1 || Copied(column) <= 0) return false;
    std::memcpy(out, Value(column), sizeof(T));
    return true;
  }
  HRESULT Long(unsigned long column, int64_t* out);
  HRESULT ValueText(unsigned long column, std::string_view* out);
  // The fraction's milliseconds in the record.
  HRESULT DateTime(unsigned long column, tagGXDATETIME* out) override;

  GXDllLock m_lock;
  GXPtr<GXSYB2Connection> m_conn;
  GXPtr<GXSYB2Module> m_module;
  GXPtr<IGXDBStatement> m_statement;
  GXPtr<gxsyb::GXCda> m_cda;

  std::vector<syb2::GXSYB2Column> m_columns{1};
  std::unordered_map<std::string, unsigned long> m_names;  // as the server gave them
  std::vector<long (*)(long)> m_convert;                   // by column; empty until SetConvFunc
  bool m_identity = false;

  std::vector<CS_INT> m_widths;  // per column, 0 for TEXT and IMAGE
  std::vector<size_t> m_valueAt, m_lengthAt, m_indicatorAt;
  size_t m_pageSize = 0;
  std::vector<unsigned char> m_ownPage;
  unsigned char* m_page = nullptr;  // the page the getters read

  bool m_cancelCurrent = false;
  bool m_ended = false;  // the rows are all read
  int m_row = 0;
  size_t m_slot = 0;  // the current row's place in the block: (row - 1) mod the fetch size
  int m_fetched = 0;  // rows fetched so far
  long m_lastRead = -1;
  // Per long column of the current row: read to its end, bytes read.
  std::vector<bool> m_longEnded;
  std::vector<unsigned long> m_longBytes;
  std::string m_tableName;
  std::string m_cursorName;

  // Row changes: the record, the insert-row flag, the second command, the
  // pending stream columns of the last InsertRow or UpdateRow with their
  // descriptors, and the one being written.
  std::unique_ptr<syb2::GXSYB2UpdateRecord> m_update;
  bool m_insertRow = false;
  GXPtr<gxsyb::GXCda> m_second;
  std::vector<unsigned long> m_pending;
  std::vector<CS_IODESC> m_descriptors;
  size_t m_piece = 0;
  std::vector<std::string> m_columnNames;  // by column, for the statements
  std::string m_text;                      // the statement being built
  std::vector<syb2::UpdateParam> m_params;
};
