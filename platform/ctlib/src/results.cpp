// Results: the results loop, describing and binding columns, fetching rows
// into bound arrays, reading columns in pieces, and text and image
// descriptors with the writes that use them.
#include <algorithm>
#include <cstring>

#include "command.h"
#include "values.h"

using namespace gxct;

namespace {

// The most rows one binding may ask for: 1,048,576.
constexpr CS_INT kMaxBindCount = 1 << 20;

// Answers 0 when the current result cannot be fetched, so callers need not look at rows, which may
// then be missing.
CS_INT Columns(const CS_COMMAND* cmd) {
  return Fetchable(cmd) ? static_cast<CS_INT>(cmd->current.rows->formats.size()) : 0;
}

// Reports the error itself, so callers just return CS_FAIL. Whether there are columns is checked
// first, since the range means nothing without them. Items count from 1.
bool ValidItem(CS_COMMAND* cmd, CS_INT item, const char* call) {
  if (!Fetchable(cmd)) {
    ApiError(cmd->con, ClientError::kOutOfOrder, std::string(call) + ": the current result has no columns");
    return false;
  }
  if (item < 1 || item > Columns(cmd)) {
    ApiError(cmd->con, ClientError::kBadArgument, std::string(call) + ": column " + std::to_string(item) + " out of range");
    return false;
  }
  return true;
}

// Bytes one array element of a binding takes.
CS_INT Stride(const CS_DATAFMT& f) {
  // A character binding with maxlength 20 has stride 20, so its element 3 starts at byte 60. The
  // last case can give 0 or less, which ct_bind refuses.
  if (CS_INT fixed = FixedLength(f.datatype)) return fixed;
  if (f.datatype == CS_VARCHAR_TYPE || f.datatype == CS_VARBINARY_TYPE) return sizeof(CS_VARCHAR);
  return f.maxlength;
}

// Chooses once, at bind time, how values reach the buffer. The short plans cover matching integer,
// float and character pairs; any format flag besides CS_FMT_NULLTERM sends a character binding to
// the full conversion.
Binding::Plan PlanFor(const CS_DATAFMT& column, const CS_DATAFMT& bind) {
  CS_INT c = column.datatype;
  if (bind.datatype == CS_INT_TYPE && (c == CS_TINYINT_TYPE || c == CS_SMALLINT_TYPE || c == CS_INT_TYPE)) {
    return Binding::Plan::kInt;
  }
  if (bind.datatype == CS_FLOAT_TYPE && c == CS_FLOAT_TYPE) return Binding::Plan::kFloat;
  if (bind.datatype == CS_CHAR_TYPE && IsCharType(c) && (bind.format & ~CS_FMT_NULLTERM) == 0) {
    return Binding::Plan::kChar;
  }
  return Binding::Plan::kConvert;
}

// The short ways for values already in the bind type's form: each answers
// false when the value needs the conversion (or would be truncated).
inline bool PutInt(int64_t i, char* dst, CS_INT* copied) {
  // 3000000000 does not fit a CS_INT, so it goes to the conversion, which decides the outcome.
  if (i < INT32_MIN || i > INT32_MAX) return false;
  CS_INT v = static_cast<CS_INT>(i);
  std::memcpy(dst, &v, sizeof v);
  if (copied) *copied = sizeof(CS_INT);
  return true;
}

// Copies bytes rather than assigning through a pointer, so dst needs no particular alignment.
inline bool PutFloat(double d, char* dst, CS_INT* copied) {
  std::memcpy(dst, &d, sizeof d);
  if (copied) *copied = sizeof(CS_FLOAT);
  return true;
}

// The terminator counts both as space and in copied: "abc" with CS_FMT_NULLTERM needs maxlength 4
// and reports 4. When it does not fit, nothing is written and the conversion path handles the
// truncation.
inline bool PutChar(const Binding& b, const char* text, size_t n, char* dst, CS_INT* copied) {
  size_t nullterm = (b.fmt.format & CS_FMT_NULLTERM) ? 1 : 0;
  if (n + nullterm > static_cast<size_t>(b.fmt.maxlength)) return false;
  std::memcpy(dst, text, n);
  if (nullterm) dst[n] = '\0';
  if (copied) *copied = static_cast<CS_INT>(n + nullterm);
  return true;
}

// The plan comes from the column's declared type, but a single value may be of another kind, so
// the kind is checked for each value.
bool StoreDirect(const Binding& b, const Datum& raw, char* dst, CS_INT* copied) {
  switch (b.plan) {
    case Binding::Plan::kInt: return raw.kind == Datum::kInt && PutInt(raw.i, dst, copied);
    case Binding::Plan::kFloat: return raw.kind == Datum::kFloat && PutFloat(raw.d, dst, copied);
    case Binding::Plan::kChar:
      return raw.kind == Datum::kText && PutChar(b, raw.bytes.data(), raw.bytes.size(), dst, copied);
    default: return false;
  }
}

// The same for a value read straight from the running statement, without a
// Datum made of it first: the common case of an array fetch.
bool StoreFromStatement(const Binding& b, sqlite3_value* v, char* dst, CS_INT* copied, CS_SMALLINT* indicator) {
  // When this stays false, the indicator has not been set and Store tries its slower ways.
  bool stored = false;
  switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
      if (copied) *copied = 0;
      if (indicator) *indicator = CS_NULLDATA;
      return true;
    case SQLITE_INTEGER:
      stored = b.plan == Binding::Plan::kInt && PutInt(sqlite3_value_int64(v), dst, copied);
      break;
    case SQLITE_FLOAT:
      stored = b.plan == Binding::Plan::kFloat && PutFloat(sqlite3_value_double(v), dst, copied);
      break;
    case SQLITE_TEXT:
      if (b.plan == Binding::Plan::kChar) {
        // sqlite3_value_text may convert the value, which can change its byte length, so the
        // length is asked for afterwards.
        const char* text = reinterpret_cast<const char*>(sqlite3_value_text(v));  // before its length
        stored = PutChar(b, text, static_cast<size_t>(sqlite3_value_bytes(v)), dst, copied);
      }
      break;
    default:
      break;
  }
  if (stored && indicator) *indicator = CS_GOODDATA;
  return stored;
}

// Puts column `col` of the current row into element `row` of its binding.
// Answers false when the value was truncated or could not be converted.
bool Store(CS_COMMAND* cmd, size_t col, CS_INT row) {
  // Tries the cheapest way first: straight from the statement, then from a Datum, then through
  // Canonicalize and Encode. Only the last can report truncation or a failed conversion.
  Binding& b = cmd->binds[col];
  RowSource& src = *cmd->current.rows;
  CS_INT stride = b.stride;
  // Both factors are widened before multiplying: 1,048,576 rows of 4096 bytes is 4 GiB, beyond a
  // 32-bit CS_INT.
  char* dst = static_cast<char*>(b.buffer) + static_cast<size_t>(row) * static_cast<size_t>(stride);
  CS_INT* copied = b.copied ? b.copied + row : nullptr;
  CS_SMALLINT* indicator = b.indicator ? b.indicator + row : nullptr;
  // statement_offset skips leading statement columns that are not part of the result, so col stays
  // an index into formats and binds.
  if (src.statement && b.plan != Binding::Plan::kConvert &&
      StoreFromStatement(b, sqlite3_column_value(src.statement, static_cast<int>(col) + src.statement_offset), dst,
                         copied, indicator)) {
    return true;
  }
  Datum raw = src.Value(static_cast<int>(col));
  // A null sets the length and the indicator but leaves the caller's buffer as it was.
  if (raw.kind == Datum::kNull) {
    if (copied) *copied = 0;
    if (indicator) *indicator = CS_NULLDATA;
    return true;
  }
  if (StoreDirect(b, raw, dst, copied)) {
    if (indicator) *indicator = CS_GOODDATA;
    return true;
  }
  Datum value;
  std::string storage, error;
  // The value first takes the column's declared type and then the bind type, so the caller sees
  // what the column's type can hold rather than SQLite's raw value.
  bool ok = Canonicalize(raw, src.formats[col], value, storage, error);
  CS_INT full = 0, written = 0;
  EncodeResult r = ok ? Encode(value, b.fmt, true, dst, &written, &full, error) : EncodeResult::kFailed;
  if (copied) *copied = written;
  if (r == EncodeResult::kOk) {
    if (indicator) *indicator = CS_GOODDATA;
    return true;
  }
  if (r == EncodeResult::kTruncated) {
    // The indicator carries the full length, but it is a small integer: a value of 40000 bytes is
    // reported as 32767, while the message below gives the exact number.
    if (indicator) *indicator = static_cast<CS_SMALLINT>(std::min<CS_INT>(full, 32767));
    ApiError(cmd->con, ClientError::kTruncated,
             "ct_fetch: column " + std::to_string(col + 1) + " truncated to " + std::to_string(written) + " of " +
                 std::to_string(full) + " bytes");
    return false;
  }
  // A value that could not be converted is marked as null, so the caller does not take the
  // buffer's contents for data.
  if (indicator) *indicator = CS_NULLDATA;
  ApiError(cmd->con, ClientError::kConversion, "ct_fetch: column " + std::to_string(col + 1) + ": " + error);
  return false;
}

// The column's value in its own type, as ct_get_data reads it.
bool LoadColumn(CS_COMMAND* cmd, size_t col) {
  // ct_results and ct_fetch empty these three vectors, so the first read after either sizes them
  // afresh, one entry for each column.
  if (cmd->data_cache.size() < cmd->current.rows->formats.size()) {
    size_t n = cmd->current.rows->formats.size();
    cmd->data_cache.assign(n, std::string());
    cmd->data_loaded.assign(n, false);
    cmd->data_offset.assign(n, 0);
  }
  // A column is converted once for each fetch, so repeated ct_get_data calls cut their pieces from
  // the same bytes and the stored offset stays valid.
  if (cmd->data_loaded[col]) return true;
  RowSource& src = *cmd->current.rows;
  const CS_DATAFMT& f = src.formats[col];
  std::string& out = cmd->data_cache[col];
  out.clear();
  Datum raw = src.Value(static_cast<int>(col));
  // A null column stays an empty string and still counts as loaded.
  if (raw.kind != Datum::kNull) {
    Datum value;
    std::string storage, error;
    if (!Canonicalize(raw, f, value, storage, error)) {
      return ApiError(cmd->con, ClientError::kConversion, "ct_get_data: " + error) == CS_SUCCEED;
    }
    if (value.kind == Datum::kText || value.kind == Datum::kBinary) {
      // Text and image values are cut to the connection's textsize: with a textsize of 32768, a
      // value of 100000 bytes yields 32768. A negative textsize counts as 0.
      size_t limit = IsLongType(f.datatype) ? static_cast<size_t>(std::max<CS_INT>(cmd->con->textsize, 0)) : value.bytes.size();
      out.assign(value.bytes.substr(0, limit));
    } else {
      // Makes room for the type's full size, then trims to what Encode wrote.
      out.resize(static_cast<size_t>(FixedLength(f.datatype)));
      CS_INT written = 0;
      Encode(value, f, false, out.data(), &written, nullptr, error);
      out.resize(static_cast<size_t>(written));
    }
  }
  cmd->data_loaded[col] = true;
  return true;
}

}  // namespace

// Moves the command to its next result. It returns CS_SUCCEED with a type for each result, then
// CS_END_RESULTS once, after which the command is idle and must be sent again.
extern "C" CS_RETCODE ct_results(CS_COMMAND* cmd, CS_INT* result_type) {
  GXCT_COMMAND(cmd, "ct_results");
  CS_CONNECTION* con = cmd->con;
  if (!result_type) return ApiError(con, ClientError::kBadArgument, "ct_results: no result type pointer");
  if (cmd->state != _cs_command::State::kSent) {
    // A cancel is reported once: the flag is cleared, so the next call without a new send gets the
    // out-of-order error.
    if (cmd->canceled_all) {
      cmd->canceled_all = false;
      return CS_CANCELED;
    }
    return ApiError(con, ClientError::kOutOfOrder, "ct_results: no command has been sent");
  }
  if (ScriptedFailure(con, "ct_results")) {
    cmd->CancelAll();
    // CancelAll may leave this flag set; clearing it keeps the next call from answering
    // CS_CANCELED for a failure already reported.
    cmd->canceled_all = false;
    return CS_FAIL;
  }
  // Bindings, the fetched row and pieces of columns belong to one result, so they are dropped
  // before the next one is read.
  cmd->binds.clear();
  cmd->row_ready = false;
  cmd->data_cache.clear();
  cmd->data_loaded.clear();
  cmd->data_offset.clear();
  Event e;
  bool more;
  {
    // Work lasts only for the call to Next and has ended by the time the cancel is checked below.
    Work work(con, cmd);
    more = cmd->batch->Next(e);
  }
  // Checked before the outcome of Next is used, so a cancel wins over both a new result and the
  // end of the batch.
  if (TakeCancel(con, cmd)) {  // a cancel from another thread ended the work
    cmd->canceled_all = false;
    return CS_CANCELED;
  }
  if (!more) {
    cmd->current = Event{};
    cmd->batch.reset();
    cmd->state = _cs_command::State::kIdle;
    return CS_END_RESULTS;
  }
  cmd->current = e;
  // Kept for ct_res_info, which falls back to it when the current result has no rows to fetch.
  if (e.type == CS_CMD_SUCCEED || e.type == CS_CMD_DONE) cmd->row_count = e.count;
  *result_type = e.type;
  return CS_SUCCEED;
}

// Both supported types write a single CS_INT to the buffer.
extern "C" CS_RETCODE ct_res_info(CS_COMMAND* cmd, CS_INT type, CS_VOID* buffer, CS_INT buflen, CS_INT* out_len) {
  (void)buflen;
  GXCT_COMMAND(cmd, "ct_res_info");
  if (!buffer) return ApiError(cmd->con, ClientError::kBadArgument, "ct_res_info: no buffer");
  CS_INT value;
  switch (type) {
    case CS_ROW_COUNT:
      // With a fetchable result this is the row source's own counter; otherwise it is the count of
      // the last CS_CMD_SUCCEED or CS_CMD_DONE.
      value = Fetchable(cmd) ? static_cast<CS_INT>(cmd->current.rows->rows) : cmd->row_count;
      break;
    case CS_NUMDATA:
      if (!Fetchable(cmd)) return ApiError(cmd->con, ClientError::kOutOfOrder, "ct_res_info: the current result has no columns");
      value = Columns(cmd);
      break;
    default:
      return ApiError(cmd->con, ClientError::kUnsupported, "ct_res_info: type " + std::to_string(type) + " is not provided");
  }
  *static_cast<CS_INT*>(buffer) = value;
  if (out_len) *out_len = sizeof(CS_INT);
  return CS_SUCCEED;
}

// Copies the column's format out, so the caller may change it and pass it to ct_bind without
// affecting the result.
extern "C" CS_RETCODE ct_describe(CS_COMMAND* cmd, CS_INT item, CS_DATAFMT* datafmt) {
  GXCT_COMMAND(cmd, "ct_describe");
  if (!datafmt) return ApiError(cmd->con, ClientError::kBadArgument, "ct_describe: no format");
  if (!ValidItem(cmd, item, "ct_describe")) return CS_FAIL;
  *datafmt = cmd->current.rows->formats[static_cast<size_t>(item - 1)];
  return CS_SUCCEED;
}

extern "C" CS_RETCODE ct_bind(CS_COMMAND* cmd, CS_INT item, CS_DATAFMT* datafmt, CS_VOID* buffer, CS_INT* copied,
                              CS_SMALLINT* indicator) {
  GXCT_COMMAND(cmd, "ct_bind");
  CS_CONNECTION* con = cmd->con;
  if (!ValidItem(cmd, item, "ct_bind")) return CS_FAIL;
  size_t col = static_cast<size_t>(item - 1);
  // Grows to one entry for each column on the first bind of a result; columns left unbound keep
  // set at false and are skipped by ct_fetch.
  if (cmd->binds.size() < static_cast<size_t>(Columns(cmd))) cmd->binds.resize(static_cast<size_t>(Columns(cmd)));
  if (!datafmt && !buffer) {  // clears the binding
    cmd->binds[col] = Binding{};
    return CS_SUCCEED;
  }
  if (!datafmt || !buffer) return ApiError(con, ClientError::kBadArgument, "ct_bind: no format or no buffer");
  if (!IsKnownType(datafmt->datatype)) {
    return ApiError(con, ClientError::kUnsupported, "ct_bind: data type " + std::to_string(datafmt->datatype) + " is not provided");
  }
  // A count of 0 means one row, and the binding stores it as 1.
  CS_INT count = datafmt->count == 0 ? 1 : datafmt->count;
  if (count < 1 || count > kMaxBindCount) return ApiError(con, ClientError::kBadArgument, "ct_bind: bad row count");
  if (Stride(*datafmt) < 1) return ApiError(con, ClientError::kBadArgument, "ct_bind: maxlength must be at least 1");
  // ct_fetch takes a single row count for all bindings, so they must agree. The column being bound
  // is left out: a lone binding can move from 1 row to 50, but with two bound columns the second
  // blocks the change.
  for (size_t k = 0; k < cmd->binds.size(); ++k) {
    const Binding& other = cmd->binds[k];
    if (k != col && other.set && (other.fmt.count == 0 ? 1 : other.fmt.count) != count) {
      return ApiError(con, ClientError::kBadArgument, "ct_bind: every binding of a result needs the same row count");
    }
  }
  // Written only after every check has passed, so a refused call leaves an earlier binding of this
  // column in force.
  Binding& b = cmd->binds[col];
  b.set = true;
  b.fmt = *datafmt;
  b.fmt.count = count;
  b.buffer = buffer;
  b.copied = copied;
  b.indicator = indicator;
  // Plan and stride are worked out here so that ct_fetch need not derive them again for each
  // value.
  b.plan = PlanFor(cmd->current.rows->formats[col], b.fmt);
  b.stride = Stride(b.fmt);
  if (cmd->current.type == CS_CURSOR_RESULT && cmd->cursor) cmd->cursor->binds = cmd->binds;  // kept across its updates
  return CS_SUCCEED;
}

extern "C" CS_RETCODE ct_fetch(CS_COMMAND* cmd, CS_INT type, CS_INT offset, CS_INT option, CS_INT* rows_read) {
  GXCT_COMMAND(cmd, "ct_fetch");
  CS_CONNECTION* con = cmd->con;
  // Set before any check, so an early failure also reports zero rows.
  if (rows_read) *rows_read = 0;
  if (type != CS_UNUSED || offset != CS_UNUSED || option != CS_UNUSED) {
    return ApiError(con, ClientError::kBadArgument, "ct_fetch: type, offset and option must be CS_UNUSED");
  }
  Cursor* cursor = cmd->cursor.get();
  // The command's current result may be that of an update or delete while its cursor is still open
  // with rows to give.
  const bool open_cursor = cursor && cursor->stage == Cursor::Stage::kOpen && cursor->source;
  // A command still being built is left out, so fetching then is an error instead of a return to
  // the cursor.
  if (!Fetchable(cmd) && open_cursor && cmd->state != _cs_command::State::kBuilding) {
    // after the results of an update or delete through the cursor, its rows go on
    if (!cursor->view) cursor->view = CursorRows(*cursor);
    cmd->current = Event{CS_CURSOR_RESULT, cursor->view.get(), CS_NO_COUNT};
    cmd->binds = cursor->binds;
  } else if (!Fetchable(cmd)) {
    return ApiError(con, ClientError::kOutOfOrder, "ct_fetch: the current result has no rows");
  }
  if (ScriptedFailure(con, "ct_fetch")) return CS_FAIL;
  RowSource& src = *cmd->current.rows;
  if (src.cancelled) return CS_CANCELED;
  CS_INT count = 1;
  // ct_bind has made all counts equal, so it does not matter which one is used. With no bindings
  // the count stays 1: the fetch still moves by one row, which ct_get_data can then read.
  for (const Binding& b : cmd->binds) {
    if (b.set) count = b.fmt.count;
  }
  // A cursor's own row setting caps the array: bindings for 10 rows on a cursor set to 4 fetch at
  // most 4 at a time.
  if (cmd->current.type == CS_CURSOR_RESULT && cursor) count = std::min(count, cursor->rows);
  CS_INT n = 0;
  bool row_failed = false;
  cmd->row_ready = false;

  ServerError error;
  Work work(con, cmd);
  while (n < count) {
    // Advance answers above zero for a row, zero at the end and below zero for an error described
    // in error.
    int rc = src.Advance(error);
    if (rc == 0) break;
    if (rc < 0) {
      if (work.Cancelled()) break;  // interrupted by a cancel: no failure of its own
      ServerMessage(con, MakeServerMessage(error.number, error.severity, error.text, con->session->server()));
      // When rows were already stored, the server message goes out but the call still hands over
      // those rows; only an error on the first row makes it fail.
      if (n == 0) return CS_FAIL;
      break;
    }
    for (size_t col = 0; col < cmd->binds.size(); ++col) {
      // A bad value does not stop the fetch: the other columns and rows are still stored, the row
      // is counted, and the call ends with CS_ROW_FAIL.
      if (cmd->binds[col].set && !Store(cmd, col, n)) row_failed = true;
    }
    ++n;
  }
  // Set before the cancel is checked, so a cancelled fetch still tells how many rows reached the
  // buffers.
  if (rows_read) *rows_read = n;
  if (work.Cancelled()) {
    TakeCancel(con, cmd);
    return CS_CANCELED;
  }
  // Past the last row the cursor no longer stands on one.
  if (n == 0 && cmd->current.type == CS_CURSOR_RESULT && cursor) cursor->has_current = false;
  if (n == 0) return CS_END_DATA;
  cmd->row_ready = true;
  // Converted values and offsets belong to the previous row; without this ct_get_data would go on
  // returning its bytes.
  cmd->data_cache.clear();
  cmd->data_loaded.clear();
  cmd->data_offset.clear();
  return row_failed ? CS_ROW_FAIL : CS_SUCCEED;
}

// Hands out a column in pieces, continuing on each call where the last one stopped.
extern "C" CS_RETCODE ct_get_data(CS_COMMAND* cmd, CS_INT item, CS_VOID* buffer, CS_INT buflen, CS_INT* outlen) {
  GXCT_COMMAND(cmd, "ct_get_data");
  CS_CONNECTION* con = cmd->con;
  if (outlen) *outlen = 0;
  if (!ValidItem(cmd, item, "ct_get_data")) return CS_FAIL;
  if (!cmd->row_ready) return ApiError(con, ClientError::kOutOfOrder, "ct_get_data: no row has been fetched");
  // A length of 0 is allowed even without a buffer; it copies nothing.
  if (buflen < 0 || (buflen > 0 && !buffer)) return ApiError(con, ClientError::kBadArgument, "ct_get_data: bad buffer");
  size_t col = static_cast<size_t>(item - 1);
  if (!LoadColumn(cmd, col)) return CS_FAIL;
  const std::string& data = cmd->data_cache[col];
  size_t& at = cmd->data_offset[col];
  // A value of 10 bytes read with a buffer of 4 comes as 4, 4 and 2 bytes. The first two calls
  // return CS_SUCCEED, and the third, which reaches the end, returns the end code. A null or empty
  // column gives it at once.
  size_t n = std::min(data.size() - at, static_cast<size_t>(buflen));
  if (n) std::memcpy(buffer, data.data() + at, n);
  at += n;
  if (outlen) *outlen = static_cast<CS_INT>(n);
  if (at < data.size()) return CS_SUCCEED;
  // The code depends on the column's position alone: the last column gives CS_END_DATA even if
  // earlier ones were not read.
  return item == Columns(cmd) ? CS_END_DATA : CS_END_ITEM;
}

// CS_GET describes a text or image column of the fetched row; CS_SET gives a CS_SEND_DATA_CMD the
// descriptor that ct_send_data requires.
extern "C" CS_RETCODE ct_data_info(CS_COMMAND* cmd, CS_INT action, CS_INT colnum, CS_IODESC* iodesc) {
  GXCT_COMMAND(cmd, "ct_data_info");
  CS_CONNECTION* con = cmd->con;
  if (!iodesc) return ApiError(con, ClientError::kBadArgument, "ct_data_info: no descriptor");
  if (action == CS_SET) {
    if (cmd->state != _cs_command::State::kBuilding || cmd->type != CS_SEND_DATA_CMD) {
      return ApiError(con, ClientError::kOutOfOrder, "ct_data_info: CS_SET needs a CS_SEND_DATA_CMD command");
    }
    // The lengths come from the caller and are checked against the descriptor's fixed arrays
    // before it is kept.
    if (iodesc->total_txtlen < 0 || iodesc->namelen < 0 || iodesc->namelen > CS_OBJ_NAME ||
        iodesc->textptrlen < 0 || iodesc->textptrlen > CS_TP_SIZE) {
      return ApiError(con, ClientError::kBadArgument, "ct_data_info: bad lengths in the descriptor");
    }
    cmd->iodesc = *iodesc;
    // The caller's locale pointer is not kept, so the stored descriptor does not depend on how
    // long that locale lives.
    cmd->iodesc.locale = nullptr;
    cmd->iodesc_set = true;
    // Setting a descriptor again starts the value over and drops the bytes gathered so far.
    cmd->send_data.clear();
    return CS_SUCCEED;
  }
  if (action != CS_GET) return ApiError(con, ClientError::kBadArgument, "ct_data_info: action must be CS_GET or CS_SET");
  if (!ValidItem(cmd, colnum, "ct_data_info")) return CS_FAIL;
  if (!cmd->row_ready) return ApiError(con, ClientError::kOutOfOrder, "ct_data_info: no row has been fetched");
  size_t col = static_cast<size_t>(colnum - 1);
  RowSource& src = *cmd->current.rows;
  const CS_DATAFMT& f = src.formats[col];
  if (!IsLongType(f.datatype)) {
    return ApiError(con, ClientError::kBadArgument, "ct_data_info: column " + std::to_string(colnum) + " is not text or image");
  }
  // Loads the value for its length without moving the ct_get_data offset, so asking for the
  // descriptor first uses up no data. The length is the one after the textsize cut.
  if (!LoadColumn(cmd, col)) return CS_FAIL;
  std::memset(iodesc, 0, sizeof *iodesc);
  iodesc->iotype = CS_IODATA;
  iodesc->datatype = f.datatype;
  iodesc->total_txtlen = static_cast<CS_INT>(cmd->data_cache[col].size());
  iodesc->log_on_update = CS_FALSE;
  const std::string& origin = src.origin[col];
  // The name is cut one byte short of the array, and the memset above supplies the terminator.
  size_t n = std::min(origin.size(), static_cast<size_t>(CS_OBJ_NAME - 1));
  std::memcpy(iodesc->name, origin.data(), n);
  iodesc->namelen = static_cast<CS_INT>(n);
  iodesc->timestamplen = CS_TS_SIZE;
  // A text pointer is made from the row's id, so it needs both a row id and a column with a known
  // origin. Without them textptrlen stays 0 from the memset.
  if (src.HasRowid() && !origin.empty()) {
    MakeTextPointer(src.Rowid(), iodesc->textptr);
    iodesc->textptrlen = kTextPointerBytes;
  }
  return CS_SUCCEED;
}

// Gathers the value in the command piece by piece; this call itself sends nothing to the server.
extern "C" CS_RETCODE ct_send_data(CS_COMMAND* cmd, CS_VOID* buffer, CS_INT buflen) {
  GXCT_COMMAND(cmd, "ct_send_data");
  CS_CONNECTION* con = cmd->con;
  if (cmd->state != _cs_command::State::kBuilding || cmd->type != CS_SEND_DATA_CMD || !cmd->iodesc_set) {
    return ApiError(con, ClientError::kOutOfOrder, "ct_send_data: no descriptor was set for a CS_SEND_DATA_CMD");
  }
  if (buflen < 0 || (buflen > 0 && !buffer)) return ApiError(con, ClientError::kBadArgument, "ct_send_data: bad buffer");
  if (ScriptedFailure(con, "ct_send_data")) return CS_FAIL;
  // With a total of 100 and 60 bytes gathered, a piece of 40 is taken and one of 41 is refused. A
  // refused piece leaves the earlier bytes in place.
  if (cmd->send_data.size() + static_cast<size_t>(buflen) > static_cast<size_t>(cmd->iodesc.total_txtlen)) {
    return ApiError(con, ClientError::kTooLarge, "ct_send_data: more bytes than the descriptor's total length");
  }
  cmd->send_data.append(static_cast<const char*>(buffer), static_cast<size_t>(buflen));
  return CS_SUCCEED;
}
