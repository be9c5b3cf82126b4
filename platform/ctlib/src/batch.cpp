/*
 * Turns client requests (language text, dynamic statements, procedure calls, text updates) into a
 * queue of results that Next hands out one by one. Each derived class fills items_ in Produce,
 * which Next calls only when the queue is empty and nothing has failed. A row result stays open as
 * current_ while the caller fetches, and the following Next closes it, so a later statement of a
 * batch starts only after the earlier one's rows are finished. Errors become CS_CMD_FAIL items
 * carrying a server message, and failed_ then stops further production, though items already
 * queued are still delivered.
 */
#include "batch.h"

#include <algorithm>
#include <cstring>

#include "handles.h"

namespace gxct {
namespace {

// Seven letters and the terminating null make up the 8 bytes that are copied and compared.
constexpr char kTextPointerMark[] = "GXCTTXT";

// Looks at the first word only; RunSql uses it to decide whether a change count means anything.
bool IsDml(const std::vector<Token>& tk) {
  return !tk.empty() && (IsWord(tk[0], "insert") || IsWord(tk[0], "update") || IsWord(tk[0], "delete"));
}

}  // namespace

// The rowid goes in lowest byte first, whatever the machine's byte order: 258 (0x102) gives the
// bytes 2, 1 and six zeros, followed by the mark.
void MakeTextPointer(int64_t rowid, CS_BYTE* out) {
  std::memset(out, 0, kTextPointerBytes);
  for (int i = 0; i < 8; ++i) out[i] = static_cast<CS_BYTE>(static_cast<uint64_t>(rowid) >> (8 * i));
  std::memcpy(out + 8, kTextPointerMark, 8);
}

// Length and mark are checked before the rowid is read, and rowid stays unchanged on false. The
// loop runs from the highest byte down, so 2, 1, 0... becomes (1 << 8) | 2 = 258 again.
bool ReadTextPointer(const CS_BYTE* in, CS_INT length, int64_t& rowid) {
  if (length != kTextPointerBytes || std::memcmp(in + 8, kTextPointerMark, 8) != 0) return false;
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | in[i];
  rowid = static_cast<int64_t>(v);
  return true;
}

CS_SERVERMSG Batch::Message(const ServerError& error) const {
  return MakeServerMessage(error.number, error.severity, error.text, session_.server());
}

void Batch::Fail(const ServerError& error) {
  Item item;
  item.type = CS_CMD_FAIL;
  item.messages.push_back(Message(error));
  items_.push_back(std::move(item));
  failed_ = true;  // the rest of the batch is not run
}

// A command without rows yields two items, the success and then an item of the default type that
// closes it, both with the same count.
void Batch::Succeed(CS_INT count) {
  Item ok;
  ok.type = CS_CMD_SUCCEED;
  ok.count = count;
  items_.push_back(std::move(ok));
  Item done;
  done.count = count;
  items_.push_back(std::move(done));
}

// First closes the row result handed out by the previous call, then delivers the next item. The
// event's rows pointer belongs to the batch and is valid only until the next call.
bool Batch::Next(Event& e) {
  if (current_) {
    RowSource& rows = *current_;
    ServerError error;
    bool broken = false;
    // If the caller stopped after 2 of 5 rows, the rest are read here, so that the row count
    // covers all 5 and late errors still surface. Cancelled or kept rows are not read on.
    if (!rows.cancelled && !rows.kept) {
      while (true) {  // rows the caller did not fetch still count
        int rc = rows.Advance(error);
        if (rc == 0) break;
        if (rc < 0) {
          broken = true;
          break;
        }
      }
    }
    // Only rows that come from an SQLite statement have a prepared statement to finish; other
    // sources skip this.
    if (auto* sql = dynamic_cast<SqliteRows*>(current_.get()); sql && !broken) {
      if (!session_.Finished(sql->prepared(), error)) broken = true;
    }
    session_.SetRowCount(rows.rows);
    CS_INT count = static_cast<CS_INT>(rows.rows);
    // Count and flag are copied out first because the reset destroys the object that rows refers
    // to.
    bool done_after = current_done_after_;
    current_.reset();
    if (broken) {
      Item fail;
      fail.type = CS_CMD_FAIL;
      fail.messages.push_back(Message(error));
      // Goes to the front because it belongs to the result just closed and must precede anything a
      // procedure has queued after it.
      items_.push_front(std::move(fail));
      failed_ = true;
    } else if (done_after) {
      Item done;
      done.count = count;
      items_.push_front(std::move(done));
    }
  }
  if (items_.empty() && !failed_) Produce();
  if (items_.empty()) return false;
  Item item = std::move(items_.front());
  items_.pop_front();
  // Messages are delivered before the event is returned, so the client gets them ahead of the
  // result they belong to.
  for (const CS_SERVERMSG& m : item.messages) ServerMessage(con_, m);
  e.type = item.type;
  e.count = item.count;
  e.rows = item.rows.get();
  current_ = std::move(item.rows);
  current_done_after_ = item.done_after;
  return true;
}

// Decodes a client value and binds it under the SQLite type that matches its kind. Positions count
// from 1.
bool BindParam(sqlite3_stmt* st, int position, const Param& p, std::string& error) {
  if (p.null) return sqlite3_bind_null(st, position) == SQLITE_OK;
  Datum v;
  if (!Decode(p.fmt.datatype, p.bytes.data(), static_cast<CS_INT>(p.bytes.size()), &p.fmt, false, v, error)) {
    return false;
  }
  int rc = SQLITE_OK;
  switch (v.kind) {
    case Datum::kNull: rc = sqlite3_bind_null(st, position); break;
    case Datum::kInt: rc = sqlite3_bind_int64(st, position, v.i); break;
    case Datum::kFloat: rc = sqlite3_bind_double(st, position, v.d); break;
    case Datum::kDecimal: {
      // The decimal is v.m divided by 10 to the power of scale. With scale 2, 1200 divides evenly
      // and is bound as the integer 12, while 1234 becomes the double 12.34. Whole values beyond
      // 64 bits also go in as doubles and may lose digits.
      __int128 p10 = 1;
      for (int k = 0; k < v.scale; ++k) p10 *= 10;
      if (v.m % p10 == 0 && v.m / p10 <= INT64_MAX && v.m / p10 >= INT64_MIN) {
        rc = sqlite3_bind_int64(st, position, static_cast<int64_t>(v.m / p10));
      } else {
        rc = sqlite3_bind_double(st, position, static_cast<double>(static_cast<long double>(v.m) / p10));
      }
      break;
    }
    case Datum::kText:
      // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because v ends with this
      // function while the statement lives on.
      rc = sqlite3_bind_text(st, position, v.bytes.data(), static_cast<int>(v.bytes.size()), SQLITE_TRANSIENT);
      break;
    case Datum::kBinary:
      rc = sqlite3_bind_blob(st, position, v.bytes.data(), static_cast<int>(v.bytes.size()), SQLITE_TRANSIENT);
      break;
    case Datum::kDate: {
      std::string text = FormatDateTime(v.days, v.ms);
      rc = sqlite3_bind_text(st, position, text.c_str(), -1, SQLITE_TRANSIENT);
      break;
    }
  }
  if (rc != SQLITE_OK) error = sqlite3_errstr(rc);
  return rc == SQLITE_OK;
}

// Brings names to the form "@name" in lower case, so "Id" and "@ID" both give "@id". A negative or
// zero length gives an empty name, which marks a parameter passed by position.
std::string ParamName(const Param& p) {
  std::string name(p.fmt.name, static_cast<size_t>(std::clamp(p.fmt.namelen, 0, CS_MAX_NAME - 1)));
  if (name.empty()) return name;
  if (name[0] != '@') name.insert(name.begin(), '@');
  return LowerCase(name);
}

// Prepares the statement, binds its parameters and takes the first step. On failure the error item
// is already queued and the caller just returns; on success rc is SQLITE_ROW or SQLITE_DONE, and a
// first row is already waiting in the statement.
bool Batch::Start(std::string_view text, const std::vector<Token>& tokens, const std::vector<Param>* params,
                  std::unique_ptr<Prepared>& p, int& rc, const std::string& rowid_of) {
  p = std::make_unique<Prepared>();
  p->rowid_of = rowid_of;
  ServerError error;
  auto fail = [&](ServerError e) {
    Fail(e);
    return false;
  };
  // The first parameter alone decides between names and positions for the whole list.
  const bool named = params && !params->empty() && !ParamName(params->front()).empty();
  std::vector<std::string> names;
  if (named)
    for (const Param& param : *params) names.push_back(ParamName(param));
  if (!session_.Prepare(text, tokens, *p, error, named ? &names : nullptr)) return fail(error);
  int expected = sqlite3_bind_parameter_count(p->stmt);
  size_t given = params ? params->size() : 0;
  if (named) {
    // each @name of the statement from the parameter of that name
    for (int k = 1; k <= expected; ++k) {
      const char* want = sqlite3_bind_parameter_name(p->stmt, k);
      // A placeholder without a name gives null and counts as missing. Of two parameters with the
      // same name the first is used, and parameters the statement doesn't mention are ignored.
      auto it = want ? std::find(names.begin(), names.end(), want) : names.end();
      if (it == names.end()) return fail({7823, 16, "The statement's parameter " + std::to_string(k) + " has no value."});
      std::string why;
      const Param& value = (*params)[static_cast<size_t>(it - names.begin())];
      if (!BindParam(p->stmt, k, value, why)) return fail({257, 16, "Parameter " + *it + " cannot be used: " + why});
    }
  } else if (static_cast<size_t>(expected) != given) {
    return fail({7823, 16, "The statement expects " + std::to_string(expected) + " parameters, " +
                               std::to_string(given) + " were given."});
  }
  for (size_t i = 0; !named && i < given; ++i) {
    std::string why;
    if (!BindParam(p->stmt, static_cast<int>(i + 1), (*params)[i], why)) {
      return fail({257, 16, "Parameter " + std::to_string(i + 1) + " cannot be used: " + why});
    }
  }
  // Stepping here lets an error of the first step fail the command before a row result is
  // announced.
  rc = sqlite3_step(p->stmt);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) return fail(session_.FromSqlite(rc));
  return true;
}

void Batch::RunSql(std::string_view text, const std::vector<Token>& tokens, const std::vector<Param>* params) {
  std::unique_ptr<Prepared> p;
  int rc = 0;
  if (!Start(text, tokens, params, p, rc)) return;
  ServerError error;
  // Columns, not rows, decide: a SELECT that finds nothing still becomes a row result. Its rows
  // are read on demand, and Next finishes the statement when it closes them.
  if (sqlite3_column_count(p->stmt) > 0) {
    Item item;
    item.type = CS_ROW_RESULT;
    item.rows = std::make_unique<SqliteRows>(session_, std::move(p), rc, con_->textsize);
    item.done_after = true;
    items_.push_back(std::move(item));
    return;
  }
  while (rc == SQLITE_ROW) rc = sqlite3_step(p->stmt);
  if (rc != SQLITE_DONE) return Fail(session_.FromSqlite(rc));
  if (!session_.Finished(*p, error)) return Fail(error);
  // sqlite3_changes keeps the number from the last INSERT, UPDATE or DELETE, so after a 5-row
  // update a CREATE TABLE would seem to change 5 rows. Other statements therefore report -1 and
  // set the row count to 0.
  int64_t changes = IsDml(tokens) ? sqlite3_changes(session_.db()) : -1;
  session_.SetRowCount(changes < 0 ? 0 : changes);
  Succeed(static_cast<CS_INT>(changes));
}

namespace {

// Runs a text of several statements, going on to the next one only when the results of the last
// have been handed out.
class Language : public Batch {
 public:
  Language(CS_CONNECTION* con, Session& session, std::string text, std::vector<Param> params)
      : Batch(con, session), text_(std::move(text)), params_(std::move(params)) {
    std::vector<Token> tokens;
    // Tokenizes the member, not the moved-from argument, because statements_ holds views into
    // text_, which must stay unchanged while they are used. An error is kept for the first Produce
    // to report.
    if (!Tokenize(text_, tokens, error_)) return;
    statements_ = SplitBatch(text_, tokens);
  }

 protected:
  void Produce() override {
    if (!error_.empty()) {
      Fail({105, 15, error_});
      error_.clear();
      return;
    }
    // Loops on because a statement may queue nothing, such as an empty one; stopping there would
    // look like the end of the batch to Next.
    while (items_.empty() && !failed_ && next_ < statements_.size()) {
      std::string_view stmt = statements_[next_++];
      std::vector<Token> tokens;
      std::string why;
      Tokenize(stmt, tokens, why);
      if (tokens.empty()) continue;
      Run(stmt, tokens);
    }
  }

 private:
  void Run(std::string_view stmt, const std::vector<Token>& tokens) {
    Statement s;
    std::string why;
    if (!Classify(stmt, tokens, s, why)) return Fail({102, 15, why});
    ServerError error;
    bool ok = true;
    // Cases that break share the ending below, which reports ok or error; cases that return have
    // queued their own results.
    switch (s.kind) {
      // The whole parameter list goes to every SQL statement of the batch, so values without names
      // must match each statement's placeholders in number.
      case StatementKind::kSql: return RunSql(stmt, tokens, params_.empty() ? nullptr : &params_);
      case StatementKind::kBeginTran: ok = session_.BeginTran(s.name, error); break;
      case StatementKind::kCommitTran: ok = session_.CommitTran(error); break;
      case StatementKind::kRollbackTran: ok = session_.RollbackTran(s.name, error); break;
      case StatementKind::kSaveTran: ok = session_.SaveTran(s.name, error); break;
      case StatementKind::kSetIsolation: session_.SetIsolation(s.level); break;
      case StatementKind::kIdentityInsert: ok = session_.SetIdentityInsert(s.name, s.on, error); break;
      case StatementKind::kCreateTrigger: ok = session_.CreateTrigger(s, error); break;
      case StatementKind::kDropTrigger: ok = session_.DropTrigger(s.name, error); break;
      case StatementKind::kUse:
        ok = session_.Use(s.name, error);
        if (ok) {
          Succeed(CS_NO_COUNT);
          // Produce runs only with an empty queue, so the front item is the success just queued,
          // and the message arrives with it.
          items_.front().messages.push_back(
              Message({5701, 10, "Changed database context to '" + s.name + "'."}));
          return;
        }
        break;
      case StatementKind::kPrint:
        Succeed(CS_NO_COUNT);
        items_.front().messages.push_back(MakeServerMessage(0, 0, s.body, session_.server()));
        return;
      case StatementKind::kExec: return Exec(s);
      case StatementKind::kLockTable:
        // "begin tran" holds the database's write lock already.
        if (session_.trancount() == 0) {
          ok = false;
          error = {12207, 16, "LOCK TABLE is only allowed inside a transaction."};
        }
        break;
    }
    if (!ok) return Fail(error);
    Succeed(CS_NO_COUNT);
  }

  // Turns the literals of an "exec" statement into nameless input parameters, so that it takes the
  // same path as an RPC.
  void Exec(const Statement& s) {
    std::vector<Param> params;
    for (const Literal& lit : s.args) {
      Param p;
      switch (lit.kind) {
        case Literal::kNull: p.fmt = MakeFormat("", CS_CHAR_TYPE, 0); p.null = true; break;
        case Literal::kInt:
          // CS_INT has 32 bits, so 3000000000 is passed as the float 3e9 instead of being cut off.
          if (lit.i >= INT32_MIN && lit.i <= INT32_MAX) {
            CS_INT v = static_cast<CS_INT>(lit.i);
            p.fmt = MakeFormat("", CS_INT_TYPE, 4);
            p.bytes.assign(reinterpret_cast<const char*>(&v), sizeof v);
          } else {
            CS_FLOAT v = static_cast<CS_FLOAT>(lit.i);
            p.fmt = MakeFormat("", CS_FLOAT_TYPE, 8);
            p.bytes.assign(reinterpret_cast<const char*>(&v), sizeof v);
          }
          break;
        case Literal::kFloat:
          p.fmt = MakeFormat("", CS_FLOAT_TYPE, 8);
          p.bytes.assign(reinterpret_cast<const char*>(&lit.d), sizeof lit.d);
          break;
        case Literal::kText:
          p.fmt = MakeFormat("", CS_CHAR_TYPE, static_cast<CS_INT>(lit.s.size()));
          p.bytes = lit.s;
          break;
      }
      p.fmt.status = CS_INPUTVALUE;
      params.push_back(std::move(p));
    }
    // False means that there is no such procedure; otherwise its results have been added to
    // items_.
    if (!RunProcedure(con_, session_, s.name, params, items_)) {
      Fail({2812, 16, "Stored procedure '" + s.name + "' not found."});
    }
  }

  std::string text_;
  std::vector<Param> params_;
  std::vector<std::string_view> statements_;
  size_t next_ = 0;
  std::string error_;
};

// Checks a dynamic statement and stores its text under an id. An id in use is refused until
// DynamicDealloc removes it.
class DynamicPrepare : public Batch {
 public:
  DynamicPrepare(CS_CONNECTION* con, Session& s, std::string id, std::string text)
      : Batch(con, s), id_(std::move(id)), text_(std::move(text)) {}

 protected:
  void Produce() override {
    // Next calls Produce again once the queue has run empty; without the flag the request would be
    // carried out a second time. The other single-shot batches below do the same.
    if (done_) return;
    done_ = true;
    if (session_.dynamic.count(id_)) {
      return Fail({2714, 16, "A dynamic statement named '" + id_ + "' already exists."});
    }
    std::vector<Token> tokens;
    std::string why;
    if (!Tokenize(text_, tokens, why)) return Fail({105, 15, why});
    // This prepared statement is only a trial that reports errors early; it ends with the
    // function, and DynamicExecute prepares the stored text anew.
    Prepared p;
    ServerError error;
    if (!session_.Prepare(text_, tokens, p, error)) return Fail(error);
    session_.dynamic[id_] = DynamicStatement{text_};
    Succeed(CS_NO_COUNT);
  }

 private:
  std::string id_, text_;
  bool done_ = false;
};

class DynamicExecute : public Batch {
 public:
  DynamicExecute(CS_CONNECTION* con, Session& s, std::string id, std::vector<Param> params)
      : Batch(con, s), id_(std::move(id)), params_(std::move(params)) {}

 protected:
  void Produce() override {
    if (done_) return;
    done_ = true;
    auto it = session_.dynamic.find(id_);
    if (it == session_.dynamic.end()) {
      return Fail({3815, 16, "The dynamic statement '" + id_ + "' was not found."});
    }
    // A copy of its own keeps the text available even if the id is deallocated while rows are
    // still being read.
    text_ = it->second.text;
    std::vector<Token> tokens;
    std::string why;
    // The result is not checked because DynamicPrepare stores only text that has passed Tokenize.
    Tokenize(text_, tokens, why);
    RunSql(text_, tokens, &params_);
  }

 private:
  std::string id_, text_;
  std::vector<Param> params_;
  bool done_ = false;
};

class DynamicDealloc : public Batch {
 public:
  DynamicDealloc(CS_CONNECTION* con, Session& s, std::string id) : Batch(con, s), id_(std::move(id)) {}

 protected:
  void Produce() override {
    if (done_) return;
    done_ = true;
    // The erase count tells in one step whether the id existed, so deallocating twice fails the
    // second time.
    if (session_.dynamic.erase(id_) == 0) {
      return Fail({3815, 16, "The dynamic statement '" + id_ + "' was not found."});
    }
    Succeed(CS_NO_COUNT);
  }

 private:
  std::string id_;
  bool done_ = false;
};

// Calls a procedure directly with the client's parameters, through the same RunProcedure that
// "exec" uses.
class Rpc : public Batch {
 public:
  Rpc(CS_CONNECTION* con, Session& s, std::string name, std::vector<Param> params)
      : Batch(con, s), name_(std::move(name)), params_(std::move(params)) {}

 protected:
  void Produce() override {
    if (done_) return;
    done_ = true;
    if (!RunProcedure(con_, session_, name_, params_, items_)) {
      Fail({2812, 16, "Stored procedure '" + name_ + "' not found."});
    }
  }

 private:
  std::string name_;
  std::vector<Param> params_;
  bool done_ = false;
};

// Writes a whole text or image value into one column of one row. The descriptor's name gives table
// and column, and its text pointer carries the rowid.
class SendData : public Batch {
 public:
  SendData(CS_CONNECTION* con, Session& s, const CS_IODESC& io, std::string data)
      : Batch(con, s), io_(io), data_(std::move(data)) {}

 protected:
  void Produce() override {
    if (done_) return;
    done_ = true;
    std::string name(io_.name, static_cast<size_t>(std::clamp(io_.namelen, 0, CS_OBJ_NAME)));
    // The last dot separates the two: "docs.body" is column body of table docs.
    size_t dot = name.rfind('.');
    int64_t rowid = 0;
    if (dot == std::string::npos || !IsPlainName(name.substr(0, dot)) || !IsPlainName(name.substr(dot + 1)) ||
        !ReadTextPointer(io_.textptr, io_.textptrlen, rowid)) {
      return Fail({7133, 16, "The text pointer or column name of the descriptor is not valid."});
    }
    // Table and column names cannot be bound as values, so they have to be part of the text, which
    // is why both were checked above.
    std::string sql = "UPDATE \"" + name.substr(0, dot) + "\" SET \"" + name.substr(dot + 1) +
                      "\" = ?1 WHERE _rowid_ = ?2";
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(session_.db(), sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
      // The error is read before the finalize, since later SQLite calls may change the
      // connection's last error.
      ServerError e = session_.FromSqlite(sqlite3_errcode(session_.db()));
      sqlite3_finalize(st);
      return Fail(e);
    }
    // The declared type decides how the value is stored, as a blob or as text. An empty value is
    // stored as empty, not NULL, because data() of a std::string is never null.
    if (io_.datatype == CS_IMAGE_TYPE || io_.datatype == CS_LONGBINARY_TYPE) {
      sqlite3_bind_blob(st, 1, data_.data(), static_cast<int>(data_.size()), SQLITE_TRANSIENT);
    } else {
      sqlite3_bind_text(st, 1, data_.data(), static_cast<int>(data_.size()), SQLITE_TRANSIENT);
    }
    sqlite3_bind_int64(st, 2, rowid);
    int rc = sqlite3_step(st);
    int changes = sqlite3_changes(session_.db());
    ServerError e = rc == SQLITE_DONE ? ServerError{} : session_.FromSqlite(rc);
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) return Fail(e);
    // The update matches by rowid, so a count of 0 means that the row was deleted after its text
    // pointer was handed out.
    if (changes != 1) return Fail({7133, 16, "The row of the text pointer no longer exists."});
    Succeed(1);
  }

 private:
  CS_IODESC io_;
  std::string data_;
  bool done_ = false;
};

}  // namespace

// This and the factories below hide the concrete classes from callers. Building a batch runs
// nothing on the database; the work starts with the first Next.
std::unique_ptr<Batch> LanguageBatch(CS_CONNECTION* con, Session& session, std::string text, std::vector<Param> params) {
  return std::make_unique<Language>(con, session, std::move(text), std::move(params));
}
std::unique_ptr<Batch> PrepareBatch(CS_CONNECTION* con, Session& session, std::string id, std::string text) {
  return std::make_unique<DynamicPrepare>(con, session, std::move(id), std::move(text));
}
std::unique_ptr<Batch> ExecuteBatch(CS_CONNECTION* con, Session& session, std::string id, std::vector<Param> params) {
  return std::make_unique<DynamicExecute>(con, session, std::move(id), std::move(params));
}
std::unique_ptr<Batch> DeallocBatch(CS_CONNECTION* con, Session& session, std::string id) {
  return std::make_unique<DynamicDealloc>(con, session, std::move(id));
}
std::unique_ptr<Batch> RpcBatch(CS_CONNECTION* con, Session& session, std::string name, std::vector<Param> params) {
  return std::make_unique<Rpc>(con, session, std::move(name), std::move(params));
}
// The batch keeps its own copy of the descriptor, so the caller may reuse io afterwards.
std::unique_ptr<Batch> SendDataBatch(CS_CONNECTION* con, Session& session, const CS_IODESC& io, std::string data) {
  return std::make_unique<SendData>(con, session, io, std::move(data));
}

}  // namespace gxct
