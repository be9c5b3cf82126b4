// Procedures that tests register in C, and what they can do while they run:
// read their parameters, set output values, send rows, run statements and
// raise messages.
#include <algorithm>
#include <map>
#include <mutex>
#include <optional>

#include "batch.h"
#include "handles.h"
#include "gxct_test.h"

// The state of one procedure run. It lives on RunProcedure's stack, so a procedure must not keep
// the pointer after it returns. outputs runs parallel to params, and an empty entry means that no
// output value was set.
struct gxct_call {
  gxct::Session* session;
  CS_CONNECTION* con;
  std::vector<gxct::Param>* params;
  std::vector<std::optional<gxct::HeldValue>> outputs;
  std::deque<gxct::Item>* items;
  std::vector<CS_SERVERMSG> messages;  // go with the next result
};

namespace gxct {
namespace {

// The user pointer is handed back to fn as it was registered.
struct Registered {
  gxct_procedure fn;
  void* user;
};

// mu guards the map, not the procedures while they run.
struct Registry {
  std::mutex mu;
  std::map<std::string, Registered> procedures;
};

// Created on first use and not destroyed, so it can still be used while static objects are torn
// down at exit.
Registry& Procedures() {
  static Registry* r = new Registry;
  return *r;
}

// Attaches the waiting messages to this item and empties the list, so a message travels once, with
// the first result pushed after it was raised.
void Push(gxct_call* call, Item item) {
  for (auto& m : call->messages) item.messages.push_back(m);
  call->messages.clear();
  call->items->push_back(std::move(item));
}

// Queues a result that carries a count but no rows.
void PushResult(gxct_call* call, CS_INT type, CS_INT count) {
  Item item;
  item.type = type;
  item.count = count;
  Push(call, std::move(item));
}

// Text that cannot be split into tokens is reported as error 105, severity 15; later failures are
// filled in by Prepare.
bool PrepareForCall(gxct_call* call, const char* text, Prepared& p, ServerError& error) {
  std::vector<Token> tokens;
  std::string why;
  if (!Tokenize(text, tokens, why)) {
    error = {105, 15, why};
    return false;
  }
  return call->session->Prepare(text, tokens, p, error);
}

// Indexes count from 1: with three parameters 1 to 3 are valid, while 0 and 4 are not. A null call
// is refused here too, so callers need no check of their own.
bool ValidIndex(gxct_call* call, CS_INT index) {
  return call && index >= 1 && static_cast<size_t>(index) <= call->params->size();
}

// The value of a parameter: its output value when one was set, else its input.
Datum ParamValue(gxct_call* call, size_t i, std::string& error, bool& ok) {
  // Here i counts from 0, unlike the public index. A null input gives a default Datum with ok
  // still true; ok turns false only when decoding fails.
  ok = true;
  if (call->outputs[i]) return call->outputs[i]->AsDatum();
  const Param& p = (*call->params)[i];
  Datum v;
  if (!p.null) ok = Decode(p.fmt.datatype, p.bytes.data(), static_cast<CS_INT>(p.bytes.size()), &p.fmt, false, v, error);
  return v;
}

// The length declared for an output column: the type's fixed size, else the parameter's maxlength,
// else 255 when that is zero or negative.
CS_INT OutputLength(const CS_DATAFMT& f) {
  if (CS_INT fixed = FixedLength(f.datatype)) return fixed;
  return f.maxlength > 0 ? f.maxlength : 255;
}

}  // namespace

Session& CallSession(gxct_call* call) { return *call->session; }

// Reads the input value as text. A bad index, a null, an empty text and any failed read, such as a
// conversion that does not fit 256 bytes, all give nullopt, so callers cannot tell them apart.
std::optional<std::string> CallText(gxct_call* call, CS_INT index) {
  if (!ValidIndex(call, index)) return std::nullopt;
  char buffer[256];
  CS_DATAFMT f = MakeFormat("", CS_CHAR_TYPE, sizeof buffer);
  CS_INT length = 0;
  CS_SMALLINT indicator = 0;
  if (gxct_param_get(call, index, &f, buffer, &length, &indicator) != CS_SUCCEED || indicator == -1) return std::nullopt;
  std::string text(buffer, static_cast<size_t>(std::clamp<CS_INT>(length, 0, sizeof buffer)));
  if (text.empty()) return std::nullopt;
  return text;
}

// Runs the select to its end before anything is queued. Success queues a row result and then
// CS_CMD_DONE with the number of rows; a failure midway drops the rows gathered so far and leaves
// only a message.
CS_RETCODE CallRows(gxct_call* call, const std::string& select, const std::vector<std::optional<std::string>>& values) {
  Prepared p;
  ServerError error;
  if (PrepareForCall(call, select.c_str(), p, error)) {
    for (size_t i = 0; i < values.size(); ++i) {
      // SQLite numbers its parameters from 1, so values[0] goes to parameter 1. An empty optional
      // is left unbound, which SQLite reads as NULL.
      if (values[i]) sqlite3_bind_text(p.stmt, static_cast<int>(i + 1), values[i]->c_str(), -1, SQLITE_TRANSIENT);
    }
    // The first step comes before the description, because DescribeStatement is told whether a row
    // is at hand. The loop below then uses that row before stepping again.
    int rc = sqlite3_step(p.stmt);
    auto rows = std::make_unique<MemoryRows>();
    DescribeStatement(*call->session, p, rc == SQLITE_ROW, call->con->textsize, *rows);
    // A hidden row id takes column 0 of the statement, so visible column 0 is then read from
    // statement column 1.
    int n = static_cast<int>(rows->formats.size()), offset = p.hidden_rowid ? 1 : 0;
    for (; rc == SQLITE_ROW; rc = sqlite3_step(p.stmt)) {
      std::vector<HeldValue> row;
      for (int c = 0; c < n; ++c) row.push_back(HeldValue::From(ColumnValue(p.stmt, c + offset)));
      rows->data.push_back(std::move(row));
    }
    // Anything other than SQLITE_DONE here is an error that ended the loop early.
    if (rc == SQLITE_DONE) {
      CS_INT count = static_cast<CS_INT>(rows->data.size());
      Item item;
      item.type = CS_ROW_RESULT;
      item.rows = std::move(rows);
      Push(call, std::move(item));
      PushResult(call, CS_CMD_DONE, count);
      return CS_SUCCEED;
    }
    error = call->session->FromSqlite(rc);
  }
  // The message waits for the next Push; if the procedure queues nothing more, the status result
  // carries it.
  call->messages.push_back(MakeServerMessage(error.number, error.severity, error.text, call->session->server()));
  return CS_FAIL;
}

// Copies the names under the lock; they come out sorted, as the map keeps them.
std::vector<std::string> RegisteredProcedureNames() {
  auto& r = Procedures();
  std::lock_guard lock(r.mu);
  std::vector<std::string> names;
  for (const auto& [name, proc] : r.procedures) names.push_back(name);
  return names;
}

bool RunProcedure(CS_CONNECTION* con, Session& session, const std::string& name, std::vector<Param>& params,
                  std::deque<Item>& items) {
  // Starts from the built-in of that name, which may be null, and lets the registry replace it
  // below.
  Registered proc{BuiltinProcedure(name), nullptr};
  {
    auto& r = Procedures();
    // The lock ends with this block, before the procedure is called, so a running procedure may
    // itself register or unregister others without deadlock.
    std::lock_guard lock(r.mu);
    auto it = r.procedures.find(name);
    if (it != r.procedures.end()) proc = it->second;  // a registered one stands in for the server's own
  }
  // False means that no such procedure exists; nothing has been queued. Failures inside a
  // procedure still give true and show up as messages and status.
  if (!proc.fn) return false;
  gxct_call call{&session, con, &params, std::vector<std::optional<HeldValue>>(params.size()), &items, {}};
  CS_INT status = proc.fn(&call, proc.user);

  // What the procedure queued comes first, followed by one row of output parameters, the return
  // status and CS_CMD_DONE. With two parameters of which only the second is CS_RETURN, the output
  // row has one column.
  auto outputs = std::make_unique<MemoryRows>();
  std::vector<HeldValue> row;
  for (size_t i = 0; i < params.size(); ++i) {
    if (!(params[i].fmt.status & CS_RETURN)) continue;
    std::string name_text(params[i].fmt.name, static_cast<size_t>(std::clamp(params[i].fmt.namelen, 0, CS_MAX_NAME - 1)));
    outputs->formats.push_back(MakeFormat(name_text, params[i].fmt.datatype, OutputLength(params[i].fmt)));
    outputs->formats.back().precision = params[i].fmt.precision;
    outputs->formats.back().scale = params[i].fmt.scale;
    outputs->origin.emplace_back();
    std::string error;
    bool ok;
    Datum v = ParamValue(&call, i, error, ok);
    // A value that cannot be decoded is sent as a default Datum, so the row keeps one value for
    // each format.
    row.push_back(HeldValue::From(ok ? v : Datum{}));
  }
  // Without return parameters there is no CS_PARAM_RESULT at all.
  if (!outputs->formats.empty()) {
    outputs->data.push_back(std::move(row));
    Item item;
    item.type = CS_PARAM_RESULT;
    item.rows = std::move(outputs);
    Push(&call, std::move(item));
  }
  // The procedure's return value becomes a single row with one unnamed integer column.
  auto status_rows = std::make_unique<MemoryRows>();
  status_rows->formats.push_back(MakeFormat("", CS_INT_TYPE, 4));
  status_rows->origin.emplace_back();
  Datum s;
  s.kind = Datum::kInt;
  s.i = status;
  status_rows->data.push_back({HeldValue::From(s)});
  Item status_item;
  status_item.type = CS_STATUS_RESULT;
  status_item.rows = std::move(status_rows);
  // This push happens on every run, so messages raised after the procedure's last result are still
  // delivered.
  Push(&call, std::move(status_item));
  PushResult(&call, CS_CMD_DONE, CS_NO_COUNT);
  return true;
}

}  // namespace gxct

using namespace gxct;

// Registering a name again replaces the earlier entry.
extern "C" CS_RETCODE gxct_register_procedure(const char* name, gxct_procedure procedure, void* user) {
  if (!name || !*name || !procedure) return CS_FAIL;
  auto& r = Procedures();
  std::lock_guard lock(r.mu);
  r.procedures[name] = Registered{procedure, user};
  return CS_SUCCEED;
}

// An unknown name is ignored. A run that has already begun works on its own copy of the entry and
// carries on.
extern "C" void gxct_unregister_procedure(const char* name) {
  if (!name) return;
  auto& r = Procedures();
  std::lock_guard lock(r.mu);
  r.procedures.erase(name);
}

extern "C" CS_INT gxct_param_count(gxct_call* call) {
  return call ? static_cast<CS_INT>(call->params->size()) : 0;
}

extern "C" CS_BOOL gxct_param_is_return(gxct_call* call, CS_INT index) {
  if (!ValidIndex(call, index)) return CS_FALSE;
  return ((*call->params)[static_cast<size_t>(index - 1)].fmt.status & CS_RETURN) ? CS_TRUE : CS_FALSE;
}

// Reads the input value even after gxct_param_set has stored an output for the same parameter. A
// null parameter succeeds with length 0 and indicator -1 and leaves the buffer as it was.
extern "C" CS_RETCODE gxct_param_get(gxct_call* call, CS_INT index, CS_DATAFMT* format, CS_VOID* buffer,
                                     CS_INT* outlen, CS_SMALLINT* indicator) {
  if (!ValidIndex(call, index) || !format || !buffer) return CS_FAIL;
  const Param& p = (*call->params)[static_cast<size_t>(index - 1)];
  if (outlen) *outlen = 0;
  if (indicator) *indicator = p.null ? -1 : 0;
  if (p.null) return CS_SUCCEED;
  Datum v;
  std::string error;
  if (!Decode(p.fmt.datatype, p.bytes.data(), static_cast<CS_INT>(p.bytes.size()), &p.fmt, false, v, error)) {
    return CS_FAIL;
  }
  return Encode(v, *format, true, buffer, outlen, nullptr, error) == EncodeResult::kOk ? CS_SUCCEED : CS_FAIL;
}

// Converts the value to the parameter's declared type and keeps it as output; null data sets a
// null. Setting a parameter without CS_RETURN succeeds, but RunProcedure does not send it.
extern "C" CS_RETCODE gxct_param_set(gxct_call* call, CS_INT index, CS_DATAFMT* format, CS_VOID* data,
                                     CS_INT datalen) {
  if (!ValidIndex(call, index) || !format) return CS_FAIL;
  Datum v;
  std::string error;
  if (data && !Decode(format->datatype, data, datalen, format, true, v, error)) return CS_FAIL;
  const Param& p = (*call->params)[static_cast<size_t>(index - 1)];
  Datum held;
  std::string storage;
  if (!Canonicalize(v, p.fmt, held, storage, error)) return CS_FAIL;
  call->outputs[static_cast<size_t>(index - 1)] = HeldValue::From(held);
  return CS_SUCCEED;
}

extern "C" CS_RETCODE gxct_call_rows(gxct_call* call, const char* select) {
  if (!call || !select) return CS_FAIL;
  return CallRows(call, select, {});
}

// Runs the statement to its end and throws away any rows it yields. Success queues CS_CMD_SUCCEED
// and then CS_CMD_DONE, both with the same count.
extern "C" CS_RETCODE gxct_call_exec(gxct_call* call, const char* statement) {
  if (!call || !statement) return CS_FAIL;
  Prepared p;
  ServerError error;
  if (PrepareForCall(call, statement, p, error)) {
    int rc;
    while ((rc = sqlite3_step(p.stmt)) == SQLITE_ROW) {
    }
    if (rc == SQLITE_DONE && call->session->Finished(p, error)) {
      CS_INT count = sqlite3_changes(call->session->db());
      PushResult(call, CS_CMD_SUCCEED, count);
      PushResult(call, CS_CMD_DONE, count);
      return CS_SUCCEED;
    }
    // When the steps succeeded but Finished did not, error already holds its reason and must not
    // be overwritten.
    if (rc != SQLITE_DONE) error = call->session->FromSqlite(rc);
  }
  call->messages.push_back(MakeServerMessage(error.number, error.severity, error.text, call->session->server()));
  return CS_FAIL;
}

// Queues a message for the next result; a null text becomes an empty one.
extern "C" void gxct_call_message(gxct_call* call, CS_INT number, CS_INT severity, const char* text) {
  if (!call) return;
  call->messages.push_back(MakeServerMessage(number, severity, text ? text : "", call->session->server()));
}
