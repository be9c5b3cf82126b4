// Commands: building a language command, an RPC with its parameters, a
// dynamic statement operation or a text or image write; sending it; and
// cancelling its results.
#include <cstring>

#include "command.h"
#include "test_control.h"
#include "values.h"

using namespace gxct;

namespace {

// The messages in ct_param give this limit and the next as plain text, 1024 and 16 MiB, so a
// change here needs a change there.
constexpr size_t kMaxParams = 1024;
constexpr size_t kMaxParamBytes = 16 * 1024 * 1024;
constexpr size_t kMaxIdBytes = 255;
constexpr size_t kCommandsPerConnection = 1024;

// Reads a text argument given with its length (or CS_NULLTERM).
bool TextArgument(const CS_VOID* buffer, CS_INT length, size_t limit, std::string& out) {
  if (!buffer) return false;
  size_t n;
  // CS_NULLTERM is itself negative, so it is tested before other negative lengths are refused.
  // Looking one byte past the limit tells a text that is too long from one that just fits: with a
  // limit of 255 a longer text gives 256. A length of 0 is accepted, and callers that need a text
  // check for an empty one.
  if (length == CS_NULLTERM) n = strnlen(static_cast<const char*>(buffer), limit + 1);
  else if (length < 0) return false;
  else n = static_cast<size_t>(length);
  if (n > limit) return false;
  out.assign(static_cast<const char*>(buffer), n);
  return true;
}

bool Busy(CS_COMMAND* cmd) { return cmd->state == _cs_command::State::kSent; }

}  // namespace

extern "C" CS_RETCODE ct_cmd_alloc(CS_CONNECTION* con, CS_COMMAND** cmd) {
  // An error message needs a live connection to be reported on; without one the call just fails.
  if (!cmd) return IsLive(con, HandleKind::kConnection) ? ApiError(con, ClientError::kBadArgument, "ct_cmd_alloc: no result pointer") : CS_FAIL;
  *cmd = nullptr;
  if (!IsLive(con, HandleKind::kConnection)) return CS_FAIL;
  WaitIdle(con);
  if (ScriptedFailure(con, "ct_cmd_alloc")) return CS_FAIL;
  if (con->commands.size() >= kCommandsPerConnection) {
    return ApiError(con, ClientError::kLimit, "ct_cmd_alloc: too many commands on the connection");
  }
  auto* c = new CS_COMMAND;
  c->con = con;
  // The command is entered in two places: con->commands, which ct_cancel walks and the limit above
  // counts, and the handle table.
  con->commands.insert(c);
  RegisterHandle(c, HandleKind::kCommand);
  *cmd = c;
  return CS_SUCCEED;
}

extern "C" CS_RETCODE ct_cmd_drop(CS_COMMAND* cmd) {
  GXCT_COMMAND(cmd, "ct_cmd_drop");
  DropCommand(cmd);
  return CS_SUCCEED;
}

extern "C" CS_RETCODE ct_command(CS_COMMAND* cmd, CS_INT type, const CS_VOID* buffer, CS_INT buflen, CS_INT option) {
  GXCT_COMMAND(cmd, "ct_command");
  CS_CONNECTION* con = cmd->con;
  if (Busy(cmd)) return ApiError(con, ClientError::kOutOfOrder, "ct_command: results of the last command are pending");
  // A language command given while another is being built, and not yet sent, extends its text:
  // "SELECT a" and then " FROM t" are sent as one. The state and type decide this; CS_MORE and
  // CS_END are checked but not used.
  bool more = cmd->state == _cs_command::State::kBuilding && cmd->type == CS_LANG_CMD && type == CS_LANG_CMD;
  std::string text;
  switch (type) {
    case CS_LANG_CMD:
      if (option != CS_UNUSED && option != CS_MORE && option != CS_END) {
        return ApiError(con, ClientError::kBadArgument, "ct_command: bad option for a language command");
      }
      if (!TextArgument(buffer, buflen, kMaxStatementBytes, text) ||
          (more && cmd->text.size() + text.size() > kMaxStatementBytes)) {
        return ApiError(con, ClientError::kTooLarge, "ct_command: no text, or a text longer than 1 MiB");
      }
      if (more) text = cmd->text + text;
      break;
    case CS_RPC_CMD:
      if (option != CS_UNUSED && option != CS_RECOMPILE && option != CS_NO_RECOMPILE) {
        return ApiError(con, ClientError::kBadArgument, "ct_command: bad option for an RPC");
      }
      if (!TextArgument(buffer, buflen, kMaxIdBytes, text) || text.empty()) {
        return ApiError(con, ClientError::kBadArgument, "ct_command: bad procedure name");
      }
      break;
    case CS_SEND_DATA_CMD:
      if (option != CS_COLUMN_DATA) return ApiError(con, ClientError::kUnsupported, "ct_command: CS_SEND_DATA_CMD needs CS_COLUMN_DATA");
      break;
    default:
      return ApiError(con, ClientError::kUnsupported, "ct_command: command type " + std::to_string(type) + " is not provided");
  }
  // The new text stays in a local until the checks above have passed, so a refused call leaves the
  // command being built as it was.
  cmd->CancelAll();
  cmd->canceled_all = false;
  cmd->type = type;
  cmd->text = std::move(text);
  // ct_send refuses a data command without a descriptor and compares the bytes collected with its
  // total, so nothing of an earlier write may remain.
  cmd->iodesc_set = false;
  cmd->send_data.clear();
  cmd->state = _cs_command::State::kBuilding;
  return CS_SUCCEED;
}

extern "C" CS_RETCODE ct_dynamic(CS_COMMAND* cmd, CS_INT type, CS_CHAR* id, CS_INT idlen, CS_CHAR* buffer,
                                 CS_INT buflen) {
  GXCT_COMMAND(cmd, "ct_dynamic");
  CS_CONNECTION* con = cmd->con;
  if (type == CS_CURSOR_DECLARE) {  // a cursor over a prepared statement: its id, then the cursor's name
    std::string statement;
    if (!TextArgument(id, idlen, kMaxIdBytes, statement) || statement.empty()) {
      return ApiError(con, ClientError::kBadArgument, "ct_dynamic: bad statement id");
    }
    return DeclareCursor(cmd, buffer, buflen, {}, std::move(statement), CS_UNUSED);
  }
  if (Busy(cmd)) return ApiError(con, ClientError::kOutOfOrder, "ct_dynamic: results of the last command are pending");
  if (type != CS_PREPARE && type != CS_EXECUTE && type != CS_DEALLOC) {
    return ApiError(con, ClientError::kUnsupported, "ct_dynamic: operation " + std::to_string(type) + " is not provided");
  }
  std::string name, text;
  if (!TextArgument(id, idlen, kMaxIdBytes, name) || name.empty()) {
    return ApiError(con, ClientError::kBadArgument, "ct_dynamic: bad statement id");
  }
  // The buffer is read for CS_PREPARE alone; execute and deallocate work from the id and leave the
  // text empty.
  if (type == CS_PREPARE && (!TextArgument(buffer, buflen, kMaxStatementBytes, text) || text.empty())) {
    return ApiError(con, ClientError::kBadArgument, "ct_dynamic: no statement text, or one longer than 1 MiB");
  }
  cmd->CancelAll();
  cmd->canceled_all = false;
  cmd->type = type;
  cmd->dyn_id = std::move(name);
  cmd->text = std::move(text);
  cmd->state = _cs_command::State::kBuilding;
  return CS_SUCCEED;
}

extern "C" CS_RETCODE ct_param(CS_COMMAND* cmd, CS_DATAFMT* datafmt, CS_VOID* data, CS_INT datalen,
                               CS_SMALLINT indicator) {
  GXCT_COMMAND(cmd, "ct_param");
  CS_CONNECTION* con = cmd->con;
  if (cmd->state != _cs_command::State::kBuilding ||
      (cmd->type != CS_RPC_CMD && cmd->type != CS_EXECUTE && cmd->type != CS_LANG_CMD && !ParamsForCursor(cmd))) {
    return ApiError(con, ClientError::kOutOfOrder,
                    "ct_param: no language command, RPC, dynamic execution or cursor command is being built");
  }
  if (!datafmt || !IsKnownType(datafmt->datatype)) {
    return ApiError(con, ClientError::kBadArgument, "ct_param: no format or an unknown data type");
  }
  if (cmd->params.size() >= kMaxParams) return ApiError(con, ClientError::kTooLarge, "ct_param: more than 1024 parameters");
  if (cmd->type == CS_LANG_CMD && (datafmt->namelen == 0 || datafmt->name[0] == '\0')) {
    return ApiError(con, ClientError::kBadArgument, "ct_param: a parameter of a language command needs its @name");
  }
  Param p;
  p.fmt = *datafmt;
  // The format is a copy; clearing the locale keeps no pointer to a structure the caller may free
  // before ct_send.
  p.fmt.locale = nullptr;
  // CS_NULLTERM has to be resolved first, since the next line turns negative lengths into 0.
  if (p.fmt.namelen == CS_NULLTERM) p.fmt.namelen = static_cast<CS_INT>(strnlen(p.fmt.name, CS_MAX_NAME - 1));
  if (p.fmt.namelen < 0 || p.fmt.namelen >= CS_MAX_NAME) p.fmt.namelen = 0;
  // Either sign is enough for NULL; the length is then not looked at and the bytes stay empty.
  p.null = indicator == CS_NULLDATA || !data;
  if (!p.null) {
    size_t n;
    // A fixed-length type ignores datalen: a CS_INT_TYPE value takes 4 bytes whatever the caller
    // passed. Other types use datalen, and CS_NULLTERM is accepted just for character types.
    if (CS_INT fixed = FixedLength(datafmt->datatype)) n = static_cast<size_t>(fixed);
    else if (datalen == CS_NULLTERM && IsCharType(datafmt->datatype)) n = strnlen(static_cast<const char*>(data), kMaxParamBytes + 1);
    else if (datalen < 0) return ApiError(con, ClientError::kBadArgument, "ct_param: bad data length");
    else n = static_cast<size_t>(datalen);
    if (n > kMaxParamBytes) return ApiError(con, ClientError::kTooLarge, "ct_param: value longer than 16 MiB");
    // The bytes are copied, so the caller may reuse its buffer before ct_send.
    p.bytes.assign(static_cast<const char*>(data), n);
    std::string error;
    Datum check;
    // A trial decoding whose result is dropped: a value that cannot be read as its type is refused
    // here, while the caller is still adding that parameter, and not during the send.
    if (!Decode(p.fmt.datatype, p.bytes.data(), static_cast<CS_INT>(n), &p.fmt, false, check, error)) {
      return ApiError(con, ClientError::kConversion, "ct_param: " + error);
    }
  }
  cmd->params.push_back(std::move(p));
  return CS_SUCCEED;
}

extern "C" CS_RETCODE ct_send(CS_COMMAND* cmd) {
  GXCT_COMMAND(cmd, "ct_send");
  CS_CONNECTION* con = cmd->con;
  // A sent command is in kSent, so sending again needs it built anew. The returns ahead of the
  // switch change neither the state nor the parameters here, so a command refused there can be
  // sent again.
  if (cmd->state != _cs_command::State::kBuilding) {
    return ApiError(con, ClientError::kOutOfOrder, "ct_send: no command has been built");
  }
  if (!con->session) return ApiError(con, ClientError::kNotConnected, "ct_send: the connection is not open");
  if (ScriptedFailure(con, "ct_send")) return CS_FAIL;
  if (IsDisconnected(con->session->server(), con->user)) {
    ClientMessage(con, ClientError::kDisconnected, CS_SV_COMM_FAIL, "ct_send(): the connection to the server is lost");
    return CS_FAIL;
  }
  Session& s = *con->session;
  switch (cmd->type) {
    case CS_LANG_CMD:
      LogSent(cmd->text);
      cmd->batch = LanguageBatch(con, s, cmd->text, std::move(cmd->params));
      break;
    case CS_RPC_CMD:
      LogSent("rpc " + cmd->text);
      cmd->batch = RpcBatch(con, s, cmd->text, std::move(cmd->params));
      break;
    case CS_PREPARE:
      LogSent(cmd->text);
      cmd->batch = PrepareBatch(con, s, cmd->dyn_id, cmd->text);
      break;
    case CS_EXECUTE:
      LogSent("execute " + cmd->dyn_id);
      cmd->batch = ExecuteBatch(con, s, cmd->dyn_id, std::move(cmd->params));
      break;
    case CS_DEALLOC:
      LogSent("deallocate " + cmd->dyn_id);
      cmd->batch = DeallocBatch(con, s, cmd->dyn_id);
      break;
    case kCursorCommand:
      LogSent("cursor " + (cmd->cursor ? cmd->cursor->name : std::string()));
      cmd->batch = CursorBatch(cmd, std::move(cmd->cursor_ops), std::move(cmd->params));
      // A moved-from list is left in an unspecified state; clearing it makes it empty for the next
      // command. The parameters are cleared below for the same reason.
      cmd->cursor_ops.clear();
      break;
    case CS_SEND_DATA_CMD:
      if (!cmd->iodesc_set) return ApiError(con, ClientError::kOutOfOrder, "ct_send: ct_data_info did not set the descriptor");
      // The declared total has to equal what ct_send_data collected: with 60 of 100 bytes the send
      // is refused and the command stays as built.
      if (static_cast<size_t>(cmd->iodesc.total_txtlen) != cmd->send_data.size()) {
        return ApiError(con, ClientError::kOutOfOrder, "ct_send: ct_send_data sent " + std::to_string(cmd->send_data.size()) +
                                                           " of " + std::to_string(cmd->iodesc.total_txtlen) + " bytes");
      }
      // The name's length is held between 0 and CS_OBJ_NAME, because a negative namelen cast to
      // size_t would become a huge length.
      LogSent("send data " + std::string(cmd->iodesc.name, static_cast<size_t>(std::max(0, std::min(cmd->iodesc.namelen, CS_OBJ_NAME)))));
      cmd->batch = SendDataBatch(con, s, cmd->iodesc, std::move(cmd->send_data));
      break;
  }
  cmd->params.clear();
  for (const CS_SERVERMSG& m : TakeScriptedServerMessages(s.server())) ServerMessage(con, m);
  cmd->ResetResult();
  cmd->row_count = CS_NO_COUNT;
  // Set before the asynchronous start, since the worker may begin on the command while ct_send is
  // still returning.
  cmd->state = _cs_command::State::kSent;
  if (cmd->netio == CS_ASYNC_IO) {
    // the work up to the first result runs on the connection's worker
    con->async->Start(cmd, [con, cmd] {
      Work work(con, cmd);
      // Runs on the worker with plain pointers to the connection and command, so both have to
      // exist until it ends. The caller already has CS_PENDING; the value returned below is the
      // outcome of the work.
      cmd->batch->Prime();
      return work.Cancelled() ? CS_CANCELED : CS_SUCCEED;
    });
    return CS_PENDING;
  }
  return CS_SUCCEED;
}

extern "C" CS_RETCODE ct_cancel(CS_CONNECTION* con, CS_COMMAND* cmd, CS_INT type) {
  if (type != CS_CANCEL_CURRENT && type != CS_CANCEL_ALL && type != CS_CANCEL_ATTN) return CS_FAIL;
  // Work running on another thread (a call, or an asynchronous send) is
  // interrupted without waiting for it; it ends CS_CANCELED.
  if (type != CS_CANCEL_CURRENT) {
    // The command decides when both are given, and it is checked to be live before cmd->con is
    // read. A handle that is not live gives no owner and is left to the checks below.
    CS_CONNECTION* owner = cmd && IsLive(cmd, HandleKind::kCommand) ? cmd->con
                           : !cmd && IsLive(con, HandleKind::kConnection) ? con : nullptr;
    // When there was nothing running to interrupt, the call goes on to the ordinary cancel below.
    if (owner && CancelRunning(owner, cmd)) return CS_SUCCEED;
  }
  if (cmd) {
    GXCT_COMMAND(cmd, "ct_cancel");
    if (type == CS_CANCEL_CURRENT) {
      // Gives up just the current result: its rows are marked and the batch stays, so later
      // results are not dropped here. A result without rows has nothing to mark.
      if (cmd->current.rows) cmd->current.rows->cancelled = true;
      cmd->row_ready = false;
      return CS_SUCCEED;
    }
    cmd->CancelAll();
    return CS_SUCCEED;
  }
  if (!IsLive(con, HandleKind::kConnection)) return CS_FAIL;
  WaitIdle(con);
  if (type == CS_CANCEL_CURRENT) return ApiError(con, ClientError::kBadArgument, "ct_cancel: CS_CANCEL_CURRENT needs a command");
  // CancelAll must not add or remove commands of the connection, as that could invalidate this
  // loop's iterator.
  for (CS_COMMAND* c : con->commands) c->CancelAll();
  return CS_SUCCEED;
}
