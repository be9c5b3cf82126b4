// What a sent command produces: its results one by one, in the order
// ct_results hands them out. Language batches, dynamic statements, RPCs
// and text or image writes each make a Batch.
#pragma once

#include <ctpublic.h>

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "rows.h"
#include "session.h"

namespace gxct {

struct Param {
  CS_DATAFMT fmt;
  std::string bytes;
  bool null = false;
};

struct Item {
  CS_INT type = CS_CMD_DONE;
  std::unique_ptr<RowSource> rows;
  CS_INT count = CS_NO_COUNT;
  std::vector<CS_SERVERMSG> messages;  // delivered when the item is reached
  bool done_after = false;             // a CMD_DONE with the rows read follows
};

// The result ct_results has just handed out.
struct Event {
  CS_INT type = 0;
  RowSource* rows = nullptr;
  CS_INT count = CS_NO_COUNT;
};

class Batch {
 public:
  Batch(CS_CONNECTION* con, Session& session) : con_(con), session_(session) {}
  virtual ~Batch() = default;
  // The next result; false at the end of the results.
  bool Next(Event& e);
  // Does the work up to the first result, delivering nothing yet (for an
  // asynchronous send).
  void Prime() {
    if (items_.empty() && !failed_ && !current_) Produce();
  }

 protected:
  // Adds the items of the next piece of work; adds none when all is done.
  virtual void Produce() = 0;
  void Fail(const ServerError& error);
  void Succeed(CS_INT count);
  // Runs one SQL statement, with parameters bound (by name when they have
  // names, else by position) when given.
  void RunSql(std::string_view text, const std::vector<Token>& tokens, const std::vector<Param>* params);
  // Prepares (the rowid of `rowid_of` first when given), binds and steps a
  // statement once; on a failure adds it and answers false.
  bool Start(std::string_view text, const std::vector<Token>& tokens, const std::vector<Param>* params,
             std::unique_ptr<Prepared>& p, int& rc, const std::string& rowid_of = {});
  CS_SERVERMSG Message(const ServerError& error) const;

  CS_CONNECTION* con_;
  Session& session_;
  std::deque<Item> items_;
  bool failed_ = false;

 private:
  std::unique_ptr<RowSource> current_;
  bool current_done_after_ = false;
};

// A language batch; `params` (named "@name") are bound in each statement that names them.
std::unique_ptr<Batch> LanguageBatch(CS_CONNECTION* con, Session& session, std::string text,
                                     std::vector<Param> params = {});
std::unique_ptr<Batch> PrepareBatch(CS_CONNECTION* con, Session& session, std::string id, std::string text);
std::unique_ptr<Batch> ExecuteBatch(CS_CONNECTION* con, Session& session, std::string id, std::vector<Param> params);
std::unique_ptr<Batch> DeallocBatch(CS_CONNECTION* con, Session& session, std::string id);
std::unique_ptr<Batch> RpcBatch(CS_CONNECTION* con, Session& session, std::string name, std::vector<Param> params);
std::unique_ptr<Batch> SendDataBatch(CS_CONNECTION* con, Session& session, const CS_IODESC& io, std::string data);

// The text pointer of a row's text or image column (rowid and a mark).
constexpr int kTextPointerBytes = 16;
void MakeTextPointer(int64_t rowid, CS_BYTE* out);
bool ReadTextPointer(const CS_BYTE* in, CS_INT length, int64_t& rowid);

// Procedures (procedures.cpp): runs `name` with the parameters and appends
// its results; false when no such procedure is registered.
bool RunProcedure(CS_CONNECTION* con, Session& session, const std::string& name, std::vector<Param>& params,
                  std::deque<Item>& items);

}  // namespace gxct

struct gxct_call;
typedef CS_INT (*gxct_procedure)(gxct_call* call, void* user);

namespace gxct {

// The procedures the server itself provides (catalog_procedures.cpp): the
// function of `name`, or null.
gxct_procedure BuiltinProcedure(const std::string& name);
// What they use of a call: its session, the text of parameter `index` (from
// 1; none for NULL, an empty text or no such parameter), and a SELECT run
// with text values bound in order, whose rows become the call's row result.
Session& CallSession(gxct_call* call);
std::optional<std::string> CallText(gxct_call* call, CS_INT index);
CS_RETCODE CallRows(gxct_call* call, const std::string& select, const std::vector<std::optional<std::string>>& values);

// The registered procedures by name, and the object id sysobjects gives the
// one at `index` of that list.
std::vector<std::string> RegisteredProcedureNames();
inline int64_t ProcedureObjectId(size_t index) { return -1000 - static_cast<int64_t>(index); }

// A parameter's name in lower case with its '@', or empty when it has none.
std::string ParamName(const Param& p);

// Binds a parameter value to a statement position (1-based).
bool BindParam(sqlite3_stmt* st, int position, const Param& p, std::string& error);

}  // namespace gxct
