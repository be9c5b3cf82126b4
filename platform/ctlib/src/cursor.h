// Client-Library cursors of a command: declared over a single-table SELECT
// (ct_cursor) or a prepared dynamic statement (ct_dynamic), opened into a
// CS_CURSOR_RESULT whose rows ct_fetch reads in blocks of the cursor's row
// count, the current row (the last one delivered) updated or deleted by its
// SQLite rowid, closed and deallocated.
#pragma once

#include <ctpublic.h>

#include <memory>
#include <string>
#include <vector>

#include "binding.h"
#include "rows.h"

namespace gxct {

struct Param;
class Batch;

// One cursor command built by ct_cursor, sent with the next ct_send.
struct CursorOp {
  CS_INT type = 0;  // CS_CURSOR_DECLARE, _OPEN, _UPDATE, _DELETE, _CLOSE, _DEALLOC
  std::string table, text;
  CS_INT option = CS_UNUSED;
};

struct Cursor {
  // What ct_cursor may ask next: set when a command is built, so that
  // commands out of order are refused before anything is sent.
  enum class Stage { kDeclared, kOpen, kClosed };
  std::string name;
  std::string text;    // the SELECT, or empty for a dynamic statement's
  std::string dyn_id;  // ct_dynamic CS_CURSOR_DECLARE: the prepared statement
  CS_INT option = CS_UNUSED;  // CS_FOR_UPDATE or CS_READ_ONLY
  CS_INT rows = 1;            // rows a fetch delivers at most (CS_CURSOR_ROWS)
  Stage stage = Stage::kDeclared;
  bool declared_on_server = false;

  // While open: the query's rows (the table's rowid in the hidden first
  // column), the bindings of the cursor result and the current row.
  std::unique_ptr<SqliteRows> source;
  std::unique_ptr<RowSource> view;  // its rows as a result, when ct_fetch takes them up again
  std::vector<Binding> binds;
  bool has_current = false;
  int64_t current_rowid = 0;
  std::string table;  // the one table the cursor reads (as the query names it)
};

// The kind of command ct_cursor builds.
constexpr CS_INT kCursorCommand = -7001;

// A view of an open cursor's rows for the command's current result: it
// reads the cursor's source, which outlives it; the rows stay when the
// results move on.
std::unique_ptr<RowSource> CursorRows(Cursor& cursor);

// The results of the cursor commands built on `cmd`.
std::unique_ptr<Batch> CursorBatch(CS_COMMAND* cmd, std::vector<CursorOp> ops, std::vector<Param> params);

// ct_param on a cursor command: allowed after an open or an update.
bool ParamsForCursor(const CS_COMMAND* cmd);

// Declares the command's cursor over `text` or the dynamic statement `dyn_id`.
CS_RETCODE DeclareCursor(CS_COMMAND* cmd, const CS_CHAR* name, CS_INT namelen, std::string text, std::string dyn_id,
                         CS_INT option);

}  // namespace gxct
