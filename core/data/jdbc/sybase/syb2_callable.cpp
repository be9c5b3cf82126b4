// GXSYB2CallableStatement: the remote procedure call, its outputs and
// return status.
#include "syb2_callable.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "syb2_error.h"
#include "syb2_result_set.h"

namespace {

// The Client-Library type of an output of JDBC type `jdbc`; 0 for none.
CS_INT OutputType(unsigned long jdbc) {
  // The 0 for an unlisted type is what RegisterOutParameter tests to refuse a registration.
  switch (jdbc) {
    case GX_JDBC_INTEGER: return CS_INT_TYPE;
    case GX_JDBC_SMALLINT: return CS_SMALLINT_TYPE;
    case GX_JDBC_TINYINT: return CS_TINYINT_TYPE;
    case GX_JDBC_BIT: return CS_BIT_TYPE;
    case GX_JDBC_REAL: return CS_REAL_TYPE;
    // Numeric and decimal outputs travel as doubles, so digits beyond a double's precision (about
    // 15) do not survive.
    case GX_JDBC_FLOAT: case GX_JDBC_DOUBLE: case GX_JDBC_NUMERIC: case GX_JDBC_DECIMAL: return CS_FLOAT_TYPE;
    case GX_JDBC_CHAR: case GX_JDBC_VARCHAR: case GX_JDBC_LONGVARCHAR: return CS_CHAR_TYPE;
    case GX_JDBC_BINARY: case GX_JDBC_VARBINARY: return CS_BINARY_TYPE;
    case GX_JDBC_DATE: case GX_JDBC_TIME: case GX_JDBC_TIMESTAMP: return CS_DATETIME_TYPE;
    default: return 0;
  }
}

// How an output of JDBC type `jdbc` is read (bound as *bindType of at
// most *maxlength bytes) and kept in the bound array (the value type).
uint32_t Storage(unsigned long jdbc, CS_INT* bindType, CS_INT* maxlength) {
  // Switching on OutputType groups the JDBC types into a few buffer forms: a smallint, tinyint or
  // bit is read as a full CS_INT, and a real as a CS_FLOAT.
  switch (OutputType(jdbc)) {
    case CS_INT_TYPE: case CS_SMALLINT_TYPE: case CS_TINYINT_TYPE: case CS_BIT_TYPE:
      *bindType = CS_INT_TYPE; *maxlength = sizeof(CS_INT); return GX_BOUND_INT;
    case CS_REAL_TYPE: case CS_FLOAT_TYPE:
      *bindType = CS_FLOAT_TYPE; *maxlength = sizeof(CS_FLOAT); return GX_BOUND_DOUBLE;
    // Kept as the bound array keeps a date, time or timestamp of the
    // driver's format (its getters read seconds and milliseconds).
    case CS_DATETIME_TYPE:
      *bindType = CS_DATETIME_TYPE;
      *maxlength = sizeof(CS_DATETIME);
      // Three JDBC types share CS_DATETIME, so only `jdbc` can tell which value type to keep;
      // StoreDateTime later chooses its setter by it.
      return jdbc == GX_JDBC_DATE ? GX_BOUND_DATE : jdbc == GX_JDBC_TIME ? GX_BOUND_TIME : GX_BOUND_TIMESTAMP;
    case CS_BINARY_TYPE: *bindType = CS_BINARY_TYPE; *maxlength = 65535; return GX_BOUND_BYTES;
    // One byte short of the slot leaves room for the terminator that GetParamVals allows for.
    default: *bindType = CS_CHAR_TYPE; *maxlength = GX_BOUND_TEXT_SLOT - 1; return GX_BOUND_TEXT;
  }
}

// A CS_DATETIME (days from 1900-01-01, 1/300 s ticks) as its fields.
tagGXTimestamp Fields(const CS_DATETIME& when) {
  // Civil date of a day count from 1970-01-01 (the proleptic Gregorian calendar).
  const int64_t z = static_cast<int64_t>(when.dtdays) - 25567 + 719468;
  // Rounds down for negative counts too, so `doe` stays within 0 to 146096, the days of one
  // 400-year cycle.
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Months count from March (0), which puts a leap day at the end of the year. For dtdays 0, z is
  // 693901, era 4, doe 109513, yoe 299, doy 306 and mp 10, giving 1 January 1900.
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t d = doy - (153 * mp + 2) / 5 + 1;
  const int64_t m = mp < 10 ? mp + 3 : mp - 9;
  // January and February close a year that began in March, so they belong to the next calendar
  // year: 299 + 1600 + 1 = 1900 in the example above.
  const int64_t y = yoe + era * 400 + (m <= 2);
  // For example 1 tick gives 11 / 3 = 3 ms, 2 ticks give 21 / 3 = 7 ms and 300 ticks give 1000 ms.
  const int64_t ms = (static_cast<int64_t>(when.dttime) * 10 + 1) / 3;  // ticks to milliseconds, rounded
  tagGXTimestamp t{};
  t.year = static_cast<int32_t>(y);
  t.month = static_cast<int32_t>(m);
  t.day = static_cast<int32_t>(d);
  t.hour = static_cast<int32_t>(ms / 3600000);
  t.minute = static_cast<int32_t>(ms / 60000 % 60);
  t.second = static_cast<int32_t>(ms / 1000 % 60);
  // Kept in nanoseconds; StoreDateTime divides by 1000000 to get the milliseconds back.
  t.fraction = static_cast<int32_t>(ms % 1000 * 1000000);
  return t;
}

}  // namespace

// The base is built before the members, so it is handed `call.procedure` unmoved and m_procedure
// takes the string afterwards. `call.returnKey` is never moved, which is why the body can still
// read it.
GXSYB2CallableStatement::GXSYB2CallableStatement(GXSYB2Connection* connection, GXSYB2Call call, int type)
    : GXSYB2PreparedBase(connection, GXSYB2Prepared{std::move(call.cda), "", call.procedure, std::move(call.markers)}, type,
                         GX_JDBC_CONCUR_READ_ONLY, true, call.returnKey.empty() ? 0 : 1),
      m_procedure(std::move(call.procedure)),
      m_literals(std::move(call.literals)),
      m_returnValue(!call.returnKey.empty()) {
  // The arguments by their places: a literal under its key, the markers
  // numbered after the return value's parameter ("?=" and ":name =" alike).
  const unsigned long markers = m_markers ? m_markers->GetCount() : 0;
  const unsigned long literals = m_literals ? m_literals->GetCount() : 0;
  // With returnKey "1", one marker and one literal, the keys walked are 2 and 3. With a named
  // return value they are 1 and 2, yet the first marker is parameter 2 in both cases.
  const unsigned long first = call.returnKey == "1" ? 2 : 1;  // keys are counted from 2 after a "?" return
  unsigned long marker = 0;
  for (unsigned long key = first; key < first + markers + literals; ++key) {
    Argument a;
    const char* text = nullptr;
    const std::string name = std::to_string(key);
    // A key that is not among the markers is taken for a literal without a look at m_literals;
    // SendArguments refuses the call if it finds no value there.
    if (m_markers && GXGetValListString(m_markers.get(), name.c_str(), &text) == GX_OK && text)
      a.parameter = ++marker + (m_returnValue ? 1 : 0);
    else
      a.literal = name;
    m_arguments.push_back(std::move(a));
  }
  // One entry more than there are parameters, so that the parameter number itself is the index.
  m_outTypes.assign(m_bound->GetCount() + 1, 0);
  m_outOnly.assign(m_bound->GetCount() + 1, false);
}

// The parameter and its type are both checked before anything changes, so a refused registration
// leaves the parameter as it was. The direction it already has then decides between input-output
// and output only.
HRESULT GXSYB2CallableStatement::RegisterOutParameter(unsigned long parameter, unsigned long sqlType,
                                                      unsigned long scale) {
  GXBoundVal* value = m_bound->GetVal(parameter);
  if (!value || !OutputType(sqlType)) {
    m_module->LogNonDBError(m_error.get(), 0x8031002C, GX_SYB2_ERROR, GX_MSGARG_STRING,
                            std::to_string(parameter).c_str(), GX_MSGARG_END);
    return GXE_NOTAVAILABLE;
  }
  // This is the JDBC type, not the Client-Library one; OutputType and Storage translate it where
  // it is used. Nonzero also marks the parameter as registered for the other methods.
  m_outTypes[parameter] = static_cast<CS_INT>(sqlType);
  CS_INT bindType = 0, maxlength = 0;
  if (value->direction == GX_BOUND_DIR_IN || value->direction == GX_BOUND_DIR_INOUT) {
    // The value type is left alone here, so a datetime passed in as text can be stored as text
    // again by StoreDateTime.
    value->direction = GX_BOUND_DIR_INOUT;
  } else {
    // An output only, kept as its type's values are.
    value->direction = GX_BOUND_DIR_OUT;
    value->valueType = Storage(sqlType, &bindType, &maxlength);
    m_outOnly[parameter] = true;
  }
  value->scale = static_cast<uint16_t>(scale);
  return GX_OK;
}

// The formats filled in here carry no names, so the order of the ct_param calls alone gives each
// argument its place. An error returns with the command half built, and DAEExecute cancels it.
HRESULT GXSYB2CallableStatement::SendArguments() {
  CS_COMMAND* command = Command();
  if (m_cda->prepareCall(m_procedure.c_str()) != GX_OK) return Failed("GXSYB2CallableStatement::DAEExecute");
  for (const Argument& a : m_arguments) {
    if (a.parameter) {
      const unsigned long jdbc = static_cast<unsigned long>(m_outTypes[a.parameter]);
      HRESULT hr;
      if (m_outOnly[a.parameter]) {
        // An output only: a null of its type (what an earlier call wrote
        // into it is not an input).
        CS_DATAFMT format{};
        format.datatype = OutputType(jdbc);
        format.maxlength = 255;
        format.scale = CS_UNUSED;
        format.precision = CS_UNUSED;
        format.status = CS_RETURN;
        // CS_NULLDATA sends no value, while the format still tells the server the type and that an
        // output is wanted.
        hr = ct_param(command, &format, nullptr, 0, CS_NULLDATA) == CS_SUCCEED
                 ? GX_OK
                 : Failed("GXSYB2CallableStatement::DAESetParams");
      } else {
        // A nonzero type means the parameter was registered, so its input value is sent and an
        // output is asked for as well.
        hr = BindParam(a.parameter, jdbc ? CS_RETURN : CS_INPUTVALUE);
      }
      if (hr != GX_OK) return hr;
      continue;
    }
    // A literal: an integer as CS_INT, anything else as its text.
    CS_DATAFMT format{};
    format.maxlength = CS_UNUSED;
    format.scale = CS_UNUSED;
    format.precision = CS_UNUSED;
    format.status = CS_INPUTVALUE;
    int32_t number = 0;
    uint16_t held = 0;
    GXVALUE decimal{};
    const char* text = nullptr;
    CS_RETCODE rc;
    // The order of tests picks the type: 5 is found as an integer, 2.5 as a double, and what is
    // left is tried as text. ct_param copies the data, so the locals may go out of scope before
    // the send.
    if (GXGetValListInt(m_literals.get(), a.literal.c_str(), &number) == GX_OK) {
      format.datatype = CS_INT_TYPE;
      rc = ct_param(command, &format, &number, sizeof number, 0);
    } else if (GXGetValList(m_literals.get(), a.literal.c_str(), &held, &decimal) == GX_OK && held == GXVT_R8) {
      // A literal with a decimal point, as the double the splitter read.
      CS_FLOAT value = decimal.dblVal;
      format.datatype = CS_FLOAT_TYPE;
      rc = ct_param(command, &format, &value, sizeof value, 0);
    } else if (GXGetValListString(m_literals.get(), a.literal.c_str(), &text) == GX_OK && text) {
      format.datatype = CS_CHAR_TYPE;
      rc = ct_param(command, &format, const_cast<char*>(text), static_cast<CS_INT>(std::strlen(text)), 0);
    } else {
      return Refuse("GXSYB2CallableStatement::DAEExecute literal");
    }
    if (rc != CS_SUCCEED) return Failed("GXSYB2CallableStatement::DAESetParams");
  }
  return GX_OK;
}

// Output columns come in the order of the arguments sent with CS_RETURN, so column c belongs to
// outputs[c - 1]. If parameters 2 and 3 are sent and only 3 is registered, column 1 goes to
// parameter 3.
HRESULT GXSYB2CallableStatement::GetParamVals() {
  CS_COMMAND* command = Command();
  std::vector<unsigned long> outputs;
  for (const Argument& a : m_arguments)
    if (a.parameter && m_outTypes[a.parameter]) outputs.push_back(a.parameter);
  CS_INT columns = 0;
  if (ct_res_info(command, CS_NUMDATA, &columns, CS_UNUSED, nullptr) != CS_SUCCEED)
    return Failed("GXSYB2CallableStatement::GetParamVals");
  struct Column {
    CS_DATAFMT format{};
    std::vector<unsigned char> bytes;
    CS_INT length = 0;
    CS_SMALLINT indicator = 0;
  };
  // Sized once before any binding: ct_bind keeps the addresses of the buffer, length and indicator
  // until the fetch, and a vector that grew would move them.
  std::vector<Column> held(static_cast<size_t>(std::max<CS_INT>(columns, 0)));
  for (CS_INT c = 1; c <= columns; ++c) {
    Column& col = held[static_cast<size_t>(c - 1)];
    // The server converts each output into the form its registered type is kept in.
    if (static_cast<size_t>(c) <= outputs.size())
      Storage(static_cast<unsigned long>(m_outTypes[outputs[static_cast<size_t>(c - 1)]]), &col.format.datatype,
              &col.format.maxlength);
    else
      Storage(GX_JDBC_VARCHAR, &col.format.datatype, &col.format.maxlength);
    // The spare zero byte ends a text that fills its buffer, since a CS_CHAR binding adds no
    // terminator and SetString below gets no length.
    col.bytes.assign(static_cast<size_t>(col.format.maxlength) + 1, 0);
    if (ct_bind(command, c, &col.format, col.bytes.data(), &col.length, &col.indicator) != CS_SUCCEED)
      return Failed("GXSYB2CallableStatement::GetParamVals");
  }
  CS_INT rows = 0;
  if (ct_fetch(command, CS_UNUSED, CS_UNUSED, CS_UNUSED, &rows) != CS_SUCCEED)
    return Failed("GXSYB2CallableStatement::GetParamVals");
  // Fetching goes on to the end of the result because Client-Library must finish one result before
  // ct_results can give the next.
  while (ct_fetch(command, CS_UNUSED, CS_UNUSED, CS_UNUSED, &rows) == CS_SUCCEED) {
  }
  // Columns beyond the registered outputs were bound as text only and are dropped here; an output
  // without a column keeps its present value.
  for (size_t c = 0; c < held.size() && c < outputs.size(); ++c) {
    const Column& col = held[c];
    const unsigned long p = outputs[c];
    HRESULT hr;
    // An indicator of -1 means null, so it is tested before the buffer is looked at.
    if (col.indicator == -1) {
      hr = m_bound->SetNull(p, static_cast<unsigned long>(m_outTypes[p]));
    } else if (col.format.datatype == CS_INT_TYPE) {
      CS_INT v = 0;
      // Copied out rather than cast, as the byte buffer is not an object of this type.
      std::memcpy(&v, col.bytes.data(), sizeof v);
      hr = m_bound->SetInt(p, static_cast<unsigned long>(v), 0);
    } else if (col.format.datatype == CS_FLOAT_TYPE) {
      CS_FLOAT v = 0;
      std::memcpy(&v, col.bytes.data(), sizeof v);
      hr = m_bound->SetDouble(p, v, 0);
    } else if (col.format.datatype == CS_DATETIME_TYPE) {
      CS_DATETIME v{};
      std::memcpy(&v, col.bytes.data(), sizeof v);
      hr = StoreDateTime(p, Fields(v));
    } else if (col.format.datatype == CS_BINARY_TYPE) {
      // Binary data may contain zero bytes, so its fetched length is passed on; text relies on its
      // terminator.
      hr = m_bound->SetBytes(p, col.bytes.data(), static_cast<unsigned long>(std::max<CS_INT>(col.length, 0)), 0);
    } else {
      hr = m_bound->SetString(p, reinterpret_cast<const char*>(col.bytes.data()), 0);
    }
    if (hr != GX_OK) return hr;
  }
  return GX_OK;
}

// The status is one row of one integer. It is fetched even for a call without a return value, as
// the result has to be used up before the next one.
HRESULT GXSYB2CallableStatement::GetReturnStatus() {
  CS_COMMAND* command = Command();
  CS_DATAFMT format{};
  format.datatype = CS_INT_TYPE;
  format.maxlength = sizeof(CS_INT);
  CS_INT status = 0, rows = 0;
  if (ct_bind(command, 1, &format, &status, nullptr, nullptr) != CS_SUCCEED ||
      ct_fetch(command, CS_UNUSED, CS_UNUSED, CS_UNUSED, &rows) != CS_SUCCEED)
    return Failed("GXSYB2CallableStatement::GetReturnStatus");
  while (ct_fetch(command, CS_UNUSED, CS_UNUSED, CS_UNUSED, &rows) == CS_SUCCEED) {
  }
  return m_returnValue ? m_bound->SetInt(1, static_cast<unsigned long>(status), 0) : GX_OK;
}

// The value type held for the parameter picks the setter, not the type of the column; a parameter
// with no value entry is treated as a timestamp.
HRESULT GXSYB2CallableStatement::StoreDateTime(unsigned long p, tagGXTimestamp t) {
  const GXBoundVal* value = m_bound->GetVal(p);
  switch (value ? value->valueType : GX_BOUND_TIMESTAMP) {
    case GX_BOUND_DATE: {
      tagGXDate d{t.year, t.month, t.day};
      return m_bound->SetDate(p, &d, 0, GX_BOUND_FORMAT_SYBASE);
    }
    case GX_BOUND_TIME: {
      tagGXTime c{t.hour, t.minute, t.second};
      return m_bound->SetTime(p, &c, 0, GX_BOUND_FORMAT_SYBASE);
    }
    case GX_BOUND_TEXT: {
      // A parameter given as text keeps text, in the form the timestamp
      // getter reads.
      char text[48] = {};
      // 5 March 2024, 14:07:09 with a fraction of 120000000 becomes "03-05-2024 14:07:09.120".
      std::snprintf(text, sizeof text, "%2.2d-%2.2d-%4.4d %2.2d:%2.2d:%2.2d.%3.3d", t.month, t.day, t.year, t.hour,
                    t.minute, t.second, t.fraction / 1000000);
      return m_bound->SetString(p, text, 0);
    }
    default: return m_bound->SetTimestamp(p, &t, 0, GX_BOUND_FORMAT_SYBASE);
  }
}

// Anything other than a parameter result is read as a status, so only these two kinds may be
// passed in.
HRESULT GXSYB2CallableStatement::ReadResult(CS_INT type) {
  return type == CS_PARAM_RESULT ? GetParamVals() : GetReturnStatus();
}

// Callers run this before moving through the results, as unread rows block the next one. It may be
// called when no rows are held.
void GXSYB2CallableStatement::GiveUpRows() {
  if (m_rows) {
    m_rows->Close();  // the rest of its rows cancelled
    m_rows.reset();
  }
  m_resultSet.reset();
  // Covers rows that no result set has taken or closed. CS_CANCEL_CURRENT drops this result alone,
  // and kDone lets DAEGetMoreResults carry on to those after it.
  if (m_cda && m_cda->Command() && m_cda->state() == gxsyb::GXCda::kRows) {
    ct_cancel(nullptr, m_cda->Command(), CS_CANCEL_CURRENT);
    m_cda->SetState(gxsyb::GXCda::kDone);
  }
}

// Rows of an earlier execution are given up first, then the arguments are sent and the results
// walked. A call that yields no rows succeeds with `*out` null.
HRESULT GXSYB2CallableStatement::DAEExecute(IGXDBResultSet** out, bool) {
  if (out) *out = nullptr;
  GiveUpRows();
  CS_COMMAND* command = StartExecution();
  if (!command) return GXE_NOTAVAILABLE;
  m_rowCount = -1;
  m_module->TraceSql("CallableStatement Execute", m_procedure.c_str());
  if (HRESULT hr = SendArguments(); hr != GX_OK) {
    // Clears the half-built call; kFinished then makes DAEGetParams return at once instead of
    // reading results that will not come.
    ct_cancel(nullptr, command, CS_CANCEL_ALL);
    m_cda->SetState(gxsyb::GXCda::kFinished);
    return hr;
  }
  // Walked to the first rows when they are handed out, else to the end.
  if (Run(out != nullptr, "GXSYB2CallableStatement::DAEExecute") != GX_OK) {
    ct_cancel(nullptr, command, CS_CANCEL_ALL);
    m_cda->SetState(gxsyb::GXCda::kFinished);
    return GXE_NOTAVAILABLE;
  }
  if (out && m_cda->state() == gxsyb::GXCda::kRows) return DAEGetResultSet(out);
  return GX_OK;
}

// The count is reset before the walk, so DAEGetRowCount answers -1 unless the walk stops at a
// count.
HRESULT GXSYB2CallableStatement::DAEGetMoreResults(char* more) {
  if (!more) return GXE_POINTER;
  *more = 0;
  if (m_closed || !Command()) return GXE_NOTAVAILABLE;
  GiveUpRows();
  m_rowCount = -1;
  m_atCount = false;
  // GiveUpRows has already turned kRows into kDone, so another state means the call has no more
  // results.
  if (m_cda->state() != gxsyb::GXCda::kDone) return GX_OK;  // nothing pending
  const HRESULT hr = Walk(true, true, "GXSYB2CallableStatement::GetMoreResults");
  if (hr == GX_OK && m_cda->state() == gxsyb::GXCda::kRows) *more = 1;
  return hr;
}

HRESULT GXSYB2CallableStatement::DAEGetResultSet(IGXDBResultSet** out) {
  if (!out) return GXE_CF_POINTER;
  *out = nullptr;
  if (m_closed || !m_cda || m_cda->state() != gxsyb::GXCda::kRows) return GX_OK;
  // Its close gives up only these rows: the results after them stay.
  auto* rs = new (std::nothrow) GXSYB2ResultSet(m_conn.get(), this, m_cda.get(), "", "", true);
  // With no object to read the rows, the whole call is cancelled, not only the current result.
  if (!rs) {
    ct_cancel(nullptr, m_cda->Command(), CS_CANCEL_ALL);
    m_cda->SetState(gxsyb::GXCda::kFinished);
    return GXE_OUTOFMEMORY;
  }
  // The caller receives the reference made by `new`, and m_rows shares the object so that
  // GiveUpRows can close it later.
  m_rows = GXPtr<IGXDBResultSet>::Share(rs);
  *out = rs;
  return GX_OK;
}

HRESULT GXSYB2CallableStatement::DAEGetRowCount(long* out) {
  if (!out) return GXE_POINTER;
  *out = m_atCount ? m_rowCount : -1;
  return GX_OK;
}

// Each getter comes through here, so the early return also makes repeated reads cheap once the
// call is finished. Reading an output while rows are open closes their result set.
HRESULT GXSYB2CallableStatement::DAEGetParams() {
  if (m_closed || !m_cda || m_cda->state() == gxsyb::GXCda::kFinished || m_cda->state() == gxsyb::GXCda::kNone)
    return GX_OK;
  GiveUpRows();
  // The count the caller saw stays.
  const long count = m_rowCount;
  // The walk can overwrite m_rowCount as it passes further counts, hence the copy taken before and
  // put back after.
  const HRESULT hr = Walk(false, false, "GXSYB2CallableStatement::DAEGetParams");
  m_rowCount = count;
  return hr;
}

HRESULT GXSYB2CallableStatement::GetMoreResults(char* more) {
  HRESULT hr = DAEGetMoreResults(more);
  // A null `more` has already failed in DAEGetMoreResults, so testing `hr` first keeps it from
  // being dereferenced.
  if (hr != GX_OK || !*more) return hr;
  IGXDBResultSet* rs = nullptr;
  hr = DAEGetResultSet(&rs);
  // m_resultSet takes over the caller's reference from DAEGetResultSet; GiveUpRows releases it
  // when the call moves on.
  m_resultSet = GXPtr<IGXDBResultSet>::Adopt(rs);
  return hr;
}

HRESULT GXSYB2CallableStatement::Close() {
  // Done before the base closes, since giving up rows still needs the command.
  GiveUpRows();
  return GXSYB2PreparedBase::Close();
}

GX_BOUND_GETTERS_IMPL_AFTER(GXSYB2CallableStatement, GX_BOUND_FORMAT_SYBASE, DAEGetParams())

