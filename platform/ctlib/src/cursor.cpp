/*
 * Builds and runs a command's cursor on top of SQLite. ct_cursor and DeclareCursor check a request
 * and queue it as a CursorOp on the command; a CursorCommands batch later carries the queue out in
 * order and turns an open into a row result. Rows reach the caller through a CursorView over the
 * source held in the Cursor, and each row read notes its rowid. Positioned updates and deletes
 * then become ordinary SQL on that rowid. The Cursor belongs to the command and can outlast the
 * batch that opened it, so a later send can still work on its current row.
 */
#include "cursor.h"

#include <algorithm>
#include <cstring>

#include "command.h"
#include "test_control.h"

namespace gxct {
namespace {

constexpr CS_INT kMaxCursorRows = 1 << 20;

bool IsNameToken(const Token& t) { return t.kind == TokenKind::kWord || t.kind == TokenKind::kQuotedName; }

std::string TokenName(const Token& t) {
  return t.kind == TokenKind::kQuotedName ? std::string(t.text.substr(1, t.text.size() - 2)) : std::string(t.text);
}

// Drops a trailing "for update [of columns]" or "for read only": SQLite's
// transactions lock what a query reads already.
std::string WithoutForClause(const std::string& text) {
  std::vector<Token> tk;
  std::string error;
  if (!Tokenize(text, tk, error)) return text;
  int depth = 0;
  for (size_t i = 0; i + 1 < tk.size(); ++i) {
    if (tk[i].text == "(") ++depth;
    if (tk[i].text == ")") --depth;
    // Depth 0 keeps words inside brackets out of it. In "select a from t for update of a" the word
    // for begins at byte 16, so the text that remains is "select a from t ".
    if (depth == 0 && IsWord(tk[i], "for") && (IsWord(tk[i + 1], "update") || IsWord(tk[i + 1], "read"))) {
      return text.substr(0, tk[i].begin);
    }
  }
  return text;
}

// For "select ... from table [alias] [where ...] [order by ...]": the table
// and the name that qualifies its columns. False for anything else.
bool SingleTable(const std::string& text, std::string& table, std::string& qualifier) {
  std::vector<Token> tk;
  std::string error;
  if (!Tokenize(text, tk, error) || tk.empty() || !IsWord(tk[0], "select")) return false;
  // Distinct rows no longer match single rows of the table, so there would be no rowid to position
  // on.
  if (tk.size() > 1 && (IsWord(tk[1], "distinct") || IsWord(tk[1], "all"))) return false;
  int depth = 0;
  // 0 can stand for not found, since token 0 is the word select.
  size_t from = 0;
  for (size_t i = 1; i < tk.size(); ++i) {
    if (tk[i].text == "(") ++depth;
    if (tk[i].text == ")") --depth;
    if (depth != 0) continue;
    if (!from && IsWord(tk[i], "from")) from = i;
    for (const char* w : {"group", "having", "union", "join", "compute", "into"})
      if (IsWord(tk[i], w)) return false;
  }
  if (!from || from + 1 >= tk.size() || !IsNameToken(tk[from + 1])) return false;
  size_t i = from + 1;
  // In "select * from dbo.t x" the word from is token 2 and i moves from 3 to 5, so the table is
  // t; token 6 then becomes the qualifier x and i ends at 7, the token count.
  if (i + 2 < tk.size() && tk[i + 1].text == "." && IsNameToken(tk[i + 2])) i += 2;  // dbo.table
  table = TokenName(tk[i]);
  qualifier = table;
  ++i;
  if (i < tk.size() && IsWord(tk[i], "as")) ++i;
  if (i < tk.size() && IsNameToken(tk[i]) && !IsWord(tk[i], "where") && !IsWord(tk[i], "order")) {
    qualifier = TokenName(tk[i]);
    ++i;
  }
  // A comma after the first table ends here with false, which is how a list of tables is refused
  // without naming the comma among the words above.
  return i == tk.size() || IsWord(tk[i], "where") || IsWord(tk[i], "order");
}

// Reads a cursor's open source and keeps its current row.
class CursorView : public RowSource {
 public:
  // The formats are copied here, so they must be complete before a view is made. Rows and values
  // are read through the cursor, which has to outlive the view.
  explicit CursorView(Cursor& cursor) : cursor_(cursor) {
    formats = cursor.source->formats;
    origin = cursor.source->origin;
    statement = cursor.source->statement;
    statement_offset = cursor.source->statement_offset;
    kept = true;
  }
  int Advance(ServerError& error) override {
    int rc = cursor_.source->Advance(error);
    rows = cursor_.source->rows;
    ended = cursor_.source->ended;
    if (rc == 1) {  // the last row a fetch delivers stays current after it
      cursor_.has_current = true;
      cursor_.current_rowid = cursor_.source->Rowid();
    }
    return rc;
  }
  Datum Value(int column) override { return cursor_.source->Value(column); }

 private:
  Cursor& cursor_;
};

class CursorCommands : public Batch {
 public:
  CursorCommands(CS_COMMAND* cmd, std::vector<CursorOp> ops, std::vector<Param> params)
      : Batch(cmd->con, *cmd->con->session), cmd_(cmd), ops_(std::move(ops)), params_(std::move(params)) {}

 protected:
  // Works through the queue until an operation leaves an item or fails, and next_ remembers the
  // place for the next call. A declare followed by an open leaves no item of its own, so the loop
  // runs straight on into the open.
  void Produce() override {
    while (items_.empty() && !failed_ && next_ < ops_.size()) {
      const CursorOp& op = ops_[next_++];
      // Fetched again on each turn, because a refused declare or a deallocation destroys the
      // cursor while operations may still be queued.
      Cursor* c = cmd_->cursor.get();
      if (!c) return Fail({16930, 16, "The cursor does not exist."});
      switch (op.type) {
        case CS_CURSOR_DECLARE: Declare(*c); break;
        case CS_CURSOR_OPEN: Open(*c); break;
        case CS_CURSOR_UPDATE: Update(*c, op); break;
        case CS_CURSOR_DELETE: Delete(*c); break;
        case CS_CURSOR_CLOSE:
          Close(*c);
          if (op.option == CS_DEALLOC) cmd_->cursor.reset();
          Succeed(CS_NO_COUNT);
          break;
        case CS_CURSOR_DEALLOC:
          cmd_->cursor.reset();
          Succeed(CS_NO_COUNT);
          break;
      }
    }
  }

 private:
  const std::vector<Param>* Params() const { return params_.empty() ? nullptr : &params_; }

  // A declare the server refuses: the cursor is gone.
  void Undeclare(const ServerError& error) {
    cmd_->cursor.reset();
    Fail(error);
  }

  void Declare(Cursor& c) {
    std::string text = c.text;
    if (!c.dyn_id.empty()) {
      auto it = session_.dynamic.find(c.dyn_id);
      if (it == session_.dynamic.end()) return Undeclare({3815, 16, "The dynamic statement '" + c.dyn_id + "' was not found."});
      text = it->second.text;
    }
    text_ = WithoutForClause(text);
    if (!SingleTable(text_, c.table, qualifier_)) {
      return Undeclare({16950, 16, "A cursor reads a SELECT of one table; '" + c.name + "' does not."});
    }
    c.declared_on_server = true;
    // next_ points past this declare already. When an open comes next it answers for both, so
    // success is reported here just for a declare without one behind it.
    if (next_ >= ops_.size() || ops_[next_].type != CS_CURSOR_OPEN) Succeed(CS_NO_COUNT);
  }

  void Open(Cursor& c) {
    // ct_cursor marked the cursor open when it queued the operation. Going back to declared means
    // that a failure on the way leaves a cursor that can be opened again.
    c.stage = Cursor::Stage::kDeclared;  // until the query runs
    if (text_.empty()) {  // declared by an earlier send
      std::string text = c.text;
      if (!c.dyn_id.empty()) {
        auto it = session_.dynamic.find(c.dyn_id);
        if (it == session_.dynamic.end()) return Fail({3815, 16, "The dynamic statement '" + c.dyn_id + "' was not found."});
        text = it->second.text;
      }
      text_ = WithoutForClause(text);
      if (!SingleTable(text_, c.table, qualifier_)) {
        return Fail({16950, 16, "A cursor reads a SELECT of one table; '" + c.name + "' does not."});
      }
    }
    std::vector<Token> tokens;
    std::string why;
    if (!Tokenize(text_, tokens, why)) return Fail({105, 15, why});
    std::unique_ptr<Prepared> p;
    int rc = 0;
    if (!Start(text_, tokens, Params(), p, rc, qualifier_)) return;
    // Updates and deletes address the row by its rowid, so a table created WITHOUT ROWID is
    // refused.
    if (!p->hidden_rowid) return Fail({16951, 16, "The table of cursor '" + c.name + "' has no rowids to position on."});
    c.view.reset();
    c.source = std::make_unique<SqliteRows>(session_, std::move(p), rc, con_->textsize);
    // Must run before CursorRows, because the view copies the formats when it is made and would
    // miss the key marks.
    MarkKeys(*c.source);
    c.stage = Cursor::Stage::kOpen;
    c.has_current = false;
    c.binds.clear();
    Item item;
    item.type = CS_CURSOR_RESULT;
    item.rows = CursorRows(c);
    item.done_after = true;
    items_.push_back(std::move(item));
  }

  // A cursor's columns of its table's primary key carry CS_KEY, as a
  // server describes a cursor's key columns for the rows to be found again.
  void MarkKeys(SqliteRows& rows) {
    sqlite3_stmt* st = rows.statement;
    for (size_t i = 0; i < rows.formats.size(); ++i) {
      // Result column i sits statement_offset places further on in the SQLite statement; with an
      // offset of 1, column 0 is asked for as 1.
      const int at = static_cast<int>(i) + rows.statement_offset;
      const char* table = sqlite3_column_table_name(st, at);
      const char* column = sqlite3_column_origin_name(st, at);
      int key = 0;
      if (table && column &&
          sqlite3_table_column_metadata(session_.db(), sqlite3_column_database_name(st, at), table, column, nullptr,
                                        nullptr, nullptr, &key, nullptr) == SQLITE_OK &&
          key && !(rows.formats[i].status & CS_IDENTITY))
        rows.formats[i].status |= CS_KEY;
    }
  }

  // "update table set ... [where current of name]": the row of the cursor.
  void Update(Cursor& c, const CursorOp& op) {
    if (!c.has_current) return Fail({16932, 16, "The cursor '" + c.name + "' has no current row."});
    std::vector<Token> tk;
    std::string why;
    if (!Tokenize(op.text, tk, why)) return Fail({105, 15, why});
    // 0 means that no table name was found, as token 0 is the verb. "update t" gives 1 and "update
    // dbo.t" gives 3.
    size_t name_at = tk.size() > 1 && IsNameToken(tk[1]) ? 1 : 0;
    if (name_at && tk.size() > 3 && tk[2].text == "." && IsNameToken(tk[3])) name_at = 3;  // dbo.table
    if (tk.empty() || !IsWord(tk[0], "update") || !name_at || LowerCase(TokenName(tk[name_at])) != LowerCase(c.table)) {
      return Fail({16933, 16, "A cursor update is an UPDATE of the cursor's table " + c.table + "."});
    }
    std::string text;
    const std::string where = " WHERE _rowid_ = " + std::to_string(c.current_rowid);
    // The last WHERE counts, and it has to be the closing clause. In "update t set a = 1 where
    // current of c" w is 6 and the ten tokens end at w + 4; with rowid 7 the statement becomes the
    // same SET followed by WHERE _rowid_ = 7.
    size_t w = 0;
    for (size_t i = 0; i < tk.size(); ++i)
      if (IsWord(tk[i], "where")) w = i;
    if (!w) {
      text = op.text + where;
    } else if (w + 3 < tk.size() && IsWord(tk[w + 1], "current") && IsWord(tk[w + 2], "of") &&
               LowerCase(TokenName(tk[w + 3])) == LowerCase(c.name) && w + 4 == tk.size()) {
      text = op.text.substr(0, tk[w].begin) + where;
    } else {
      return Fail({16934, 16, "A cursor update ends in WHERE CURRENT OF " + c.name + " or has no WHERE clause."});
    }
    std::vector<Token> tokens;
    Tokenize(text, tokens, why);
    RunSql(text, tokens, Params());
  }

  void Delete(Cursor& c) {
    if (!c.has_current) return Fail({16932, 16, "The cursor '" + c.name + "' has no current row."});
    const std::string text = "delete from \"" + c.table + "\" where _rowid_ = " + std::to_string(c.current_rowid);
    std::vector<Token> tokens;
    std::string why;
    Tokenize(text, tokens, why);
    RunSql(text, tokens, nullptr);
    // The row is gone, so another update or delete needs a fetch first, whereas an update leaves
    // its row current.
    c.has_current = false;
  }

  // Frees the rows but keeps the Cursor with its text and table, so a later send can open it
  // again, where Open works the text out afresh.
  void Close(Cursor& c) {
    c.view.reset();
    c.source.reset();
    c.stage = Cursor::Stage::kClosed;
    c.has_current = false;
    c.binds.clear();
  }

  CS_COMMAND* cmd_;
  std::vector<CursorOp> ops_;
  std::vector<Param> params_;
  size_t next_ = 0;
  // Filled by Declare, or by Open when the declare went with an earlier batch; an empty text_ is
  // how Open tells the two apart.
  std::string text_, qualifier_;
};

CS_RETCODE Refuse(CS_COMMAND* cmd, const std::string& why) {
  return ApiError(cmd->con, ClientError::kOutOfOrder, "ct_cursor: " + why);
}

// Starts building a cursor command on `cmd`: after another cursor command
// of the same build, on an idle command, or while the cursor's own rows are
// the current result (whose remaining results are then dropped).
bool Building(CS_COMMAND* cmd) {
  if (cmd->state == _cs_command::State::kBuilding && cmd->type == kCursorCommand) return true;
  if (cmd->state == _cs_command::State::kSent) {
    if (cmd->current.type != CS_CURSOR_RESULT || !cmd->cursor) return false;
    // The batch and its remaining results go, but the Cursor belongs to the command and keeps its
    // source and current row, which is what lets an update follow a fetch.
    cmd->batch.reset();
    cmd->ResetResult();
  } else if (cmd->state == _cs_command::State::kBuilding) {
    return false;
  }
  cmd->state = _cs_command::State::kBuilding;
  cmd->type = kCursorCommand;
  // A new build starts from nothing. Callers finish their own checks before they call Building, so
  // a refused argument does not cost the command its pending results.
  cmd->cursor_ops.clear();
  cmd->params.clear();
  cmd->canceled_all = false;
  return true;
}

bool NameArgument(const CS_CHAR* name, CS_INT length, std::string& out) {
  if (!name) return false;
  size_t n = length == CS_NULLTERM ? strnlen(name, kMaxNameBytes + 1) : length < 0 ? kMaxNameBytes + 1 : static_cast<size_t>(length);
  if (n > kMaxNameBytes) return false;
  out.assign(name, n);
  return IsPlainName(out);
}

}  // namespace

std::unique_ptr<RowSource> CursorRows(Cursor& cursor) { return std::make_unique<CursorView>(cursor); }

std::unique_ptr<Batch> CursorBatch(CS_COMMAND* cmd, std::vector<CursorOp> ops, std::vector<Param> params) {
  return std::make_unique<CursorCommands>(cmd, std::move(ops), std::move(params));
}

// Judges by the last queued operation: opens and updates hand the parameters to their statement,
// while Delete passes none.
bool ParamsForCursor(const CS_COMMAND* cmd) {
  return cmd->type == kCursorCommand && !cmd->cursor_ops.empty() &&
         (cmd->cursor_ops.back().type == CS_CURSOR_OPEN || cmd->cursor_ops.back().type == CS_CURSOR_UPDATE);
}

CS_RETCODE DeclareCursor(CS_COMMAND* cmd, const CS_CHAR* name, CS_INT namelen, std::string text, std::string dyn_id,
                         CS_INT option) {
  // One cursor per command. The place becomes free when a deallocation is carried out or the batch
  // refuses the declare, not when the deallocation is queued.
  if (cmd->cursor) return Refuse(cmd, "a cursor is declared on this command already");
  auto c = std::make_unique<Cursor>();
  if (!NameArgument(name, namelen, c->name)) return Refuse(cmd, "bad cursor name");
  if (option != CS_UNUSED && option != CS_FOR_UPDATE && option != CS_READ_ONLY) return Refuse(cmd, "bad declare option");
  if (!Building(cmd)) return Refuse(cmd, "results of the last command are pending");
  c->text = std::move(text);
  c->dyn_id = std::move(dyn_id);
  c->option = option;
  cmd->cursor = std::move(c);
  cmd->cursor_ops.push_back({CS_CURSOR_DECLARE, {}, {}, option});
  return CS_SUCCEED;
}

}  // namespace gxct

using namespace gxct;

extern "C" CS_RETCODE ct_cursor(CS_COMMAND* cmd, CS_INT type, CS_CHAR* name, CS_INT namelen, CS_CHAR* text, CS_INT tlen,
                                CS_INT option) {
  GXCT_COMMAND(cmd, "ct_cursor");
  if (ScriptedFailure(cmd->con, "ct_cursor")) return CS_FAIL;
  Cursor* c = cmd->cursor.get();
  auto text_argument = [&](std::string& out) {
    if (!text) return false;
    size_t n = tlen == CS_NULLTERM ? strnlen(text, kMaxStatementBytes + 1) : tlen < 0 ? kMaxStatementBytes + 1 : static_cast<size_t>(tlen);
    if (n == 0 || n > kMaxStatementBytes) return false;
    out.assign(text, n);
    return true;
  };
  switch (type) {
    case CS_CURSOR_DECLARE: {
      std::string sql;
      if (!text_argument(sql)) return Refuse(cmd, "no statement text, or one longer than 1 MiB");
      return DeclareCursor(cmd, name, namelen, std::move(sql), {}, option);
    }
    case CS_CURSOR_OPTION:
      // The option is written into the cursor and nothing is queued, so it is limited to the
      // moment right after the declare.
      if (!c || cmd->state != _cs_command::State::kBuilding || cmd->cursor_ops.empty() ||
          cmd->cursor_ops.back().type != CS_CURSOR_DECLARE) {
        return Refuse(cmd, "CS_CURSOR_OPTION follows the cursor's declare");
      }
      if (option != CS_UNUSED && option != CS_FOR_UPDATE && option != CS_READ_ONLY) return Refuse(cmd, "bad cursor option");
      c->option = option;
      return CS_SUCCEED;
    case CS_CURSOR_ROWS:
      if (!c || c->stage == Cursor::Stage::kOpen) return Refuse(cmd, "CS_CURSOR_ROWS needs a declared cursor that is not open");
      if (option < 1 || option > kMaxCursorRows) return Refuse(cmd, "bad row count");
      if (!Building(cmd)) return Refuse(cmd, "results of the last command are pending");
      c->rows = option;
      return CS_SUCCEED;
    case CS_CURSOR_OPEN:
      if (!c || c->stage == Cursor::Stage::kOpen) return Refuse(cmd, "CS_CURSOR_OPEN needs a declared cursor that is not open");
      if (!Building(cmd)) return Refuse(cmd, "results of the last command are pending");
      // Set at queueing time, so that a second open is refused and a close can join the same send;
      // the batch puts it back until the query has run.
      c->stage = Cursor::Stage::kOpen;
      cmd->cursor_ops.push_back({CS_CURSOR_OPEN, {}, {}, option});
      return CS_SUCCEED;
    case CS_CURSOR_UPDATE:
    case CS_CURSOR_DELETE: {
      // The stage says open as soon as the open is queued; the source exists once it has been
      // carried out.
      if (!c || c->stage != Cursor::Stage::kOpen || !c->source) return Refuse(cmd, "the cursor is not open");
      if (!c->has_current) return Refuse(cmd, "the cursor has no current row");
      CursorOp op{type, {}, {}, option};
      if (name && !NameArgument(name, namelen, op.table)) return Refuse(cmd, "bad table name");
      if (!op.table.empty() && LowerCase(op.table) != LowerCase(c->table)) {
        return Refuse(cmd, "the cursor reads the table " + c->table + ", not " + op.table);
      }
      if (type == CS_CURSOR_UPDATE && !text_argument(op.text)) return Refuse(cmd, "no update text");
      if (!Building(cmd)) return Refuse(cmd, "results of the last command are pending");
      cmd->cursor_ops.push_back(std::move(op));
      return CS_SUCCEED;
    }
    case CS_CURSOR_CLOSE:
      if (!c || c->stage != Cursor::Stage::kOpen) return Refuse(cmd, "the cursor is not open");
      if (option != CS_UNUSED && option != CS_DEALLOC) return Refuse(cmd, "bad close option");
      if (!Building(cmd)) return Refuse(cmd, "results of the last command are pending");
      // Marked closed already, so a deallocation can be queued behind the close in the same send.
      c->stage = Cursor::Stage::kClosed;
      cmd->cursor_ops.push_back({CS_CURSOR_CLOSE, {}, {}, option});
      return CS_SUCCEED;
    case CS_CURSOR_DEALLOC:
      if (!c || c->stage == Cursor::Stage::kOpen) return Refuse(cmd, "CS_CURSOR_DEALLOC needs a cursor that is not open");
      if (!Building(cmd)) return Refuse(cmd, "results of the last command are pending");
      cmd->cursor_ops.push_back({CS_CURSOR_DEALLOC, {}, {}, option});
      return CS_SUCCEED;
    default:
      return ApiError(cmd->con, ClientError::kUnsupported, "ct_cursor: type " + std::to_string(type) + " is not provided");
  }
}
