/*
 * Hands out numbers by writing them as rows of a table on the server, so the table itself is the
 * counter and the objects here keep no running value. The manager creates or looks up such a table
 * and returns a sequence object that holds counted references to the module and the connection. A
 * draw runs all its statements on one command in a fixed order: transaction, savepoint, table
 * lock, read of the maximum, insert, commit. Names and options are checked before they are joined
 * into SQL text, and a sequence keeps the names that passed.
 */
#include "syb_sequence.h"

#include <cctype>
#include <cmath>
#include <mutex>

#include "driver_kit/query_text.h"
#include "driver_kit/sequence_lock.h"
#include "gx/object.h"
#include "syb_cda.h"
#include "syb_conn.h"
#include "syb_module.h"

using gxsyb::GXCda;

namespace {

// Answers a failed step of GetNext or a failed read in GetCurrent; a sequence that has lost its
// connection answers GXE_NOTAVAILABLE instead.
constexpr HRESULT kStepFailed = 0x80240001;
// "save tran" and "rollback tran" must use the same name: a rollback without it would undo the
// whole transaction.
constexpr char kSavepoint[] = "gx_sequence";

// Options after IDENTITY: words, numbers and blanks ("NOT NULL").
bool IsOptionText(const std::string& text) {
  // An empty text passes. Commas, quotes and parentheses do not, so the options cannot close the
  // column list they are placed in. The cast matters because isalnum is undefined for negative
  // char values.
  for (char c : text)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != ' ' && c != '_') return false;
  return text.size() <= 512;
}

// A name that may stand in the statements; GXE_NOTAVAILABLE (logged) otherwise.
HRESULT CheckName(GXDSSYBModule* module, const char* name, const char* what) {
  // A missing name has its own log message; a malformed one is quoted in the log, cut to 128
  // characters.
  if (!name || !*name) {
    module->Log(GXM_SYB_SEQ_NONAME, 4);
    return GXE_NOTAVAILABLE;
  }
  if (GXIsIdentifier(name)) return GX_OK;
  module->Log(GXM_SYB_RECORD, 2, std::string(what) + " is not a name: " + std::string(name).substr(0, 128));
  return GXE_NOTAVAILABLE;
}

// A statement on `cda` with its results read; false when it failed.
bool Exec(GXCda& cda, const std::string& sql) {
  if (!cda.Valid()) return false;
  // Several statements share one command, so the state left by the previous one is cleared before
  // the next starts.
  cda.SetState(GXCda::kNone);  // nothing of the last statement's state
  const bool good = cda.executeDirect(sql.c_str()) == GX_OK;
  // Runs after a failure too, so that the command is ready for the next statement, such as the
  // rollback in GetNext.
  cda.cleanupResults();
  return good;
}

// The first row of `sql`: column 1 as a number (null: *isNull) and, when
// `second` is given, column 2 as an integer (null: 0). 0, 1403 for no row,
// or GXE_NOTAVAILABLE.
HRESULT FirstRow(GXCda& cda, const std::string& sql, double* first, bool* isNull, CS_INT* second = nullptr) {
  cda.SetState(GXCda::kNone);
  if (!cda.Valid() || cda.executeDirect(sql.c_str()) != GX_OK) return GXE_NOTAVAILABLE;
  CS_DATAFMT number{};
  number.datatype = CS_FLOAT_TYPE;
  // A NUMERIC(10,0) goes up to 9999999999, far below 2^53, so a double holds each such number
  // exactly.
  number.maxlength = sizeof(double);
  // A count of 1 makes a fetch bring one row, which is all these variables have room for.
  number.count = 1;
  CS_DATAFMT integer{};
  integer.datatype = CS_INT_TYPE;
  integer.maxlength = sizeof(CS_INT);
  integer.count = 1;
  CS_SMALLINT firstNull = 0, secondNull = 0;
  CS_INT copied = 0, copied2 = 0;
  *first = 0;
  if (second) *second = 0;
  // The bound addresses are filled by the fetch below, so they must stay alive until then.
  if (cda.bind(1, &number, first, &copied, &firstNull) != GX_OK ||
      (second && cda.bind(2, &integer, second, &copied2, &secondNull) != GX_OK))
    return GXE_NOTAVAILABLE;
  CS_INT rows = 0;
  const HRESULT hr = cda.fetch(&rows);
  if (hr != GX_OK) {
    cda.cleanupResults();
    // "No row" is kept apart from a failure because ReadMax accepts it as an empty table. *isNull
    // is written on GX_OK alone, so callers set it beforehand.
    return hr == GX_SYB_NO_DATA ? GX_SYB_NO_DATA : GXE_NOTAVAILABLE;
  }
  *isNull = firstNull == CS_NULLDATA;
  if (second && secondNull == CS_NULLDATA) *second = 0;
  // Drops the rows that were not fetched: GetSequence selects the whole table and needs its first
  // row.
  cda.cleanupResults();
  return GX_OK;
}

// Limits a double to the unsigned 32-bit range before the cast, which would be undefined for a
// value that does not fit: -3 gives 0, 41 gives 41 and 5000000000 gives 4294967295. The negated
// test also turns a NaN into 0.
unsigned long ToNumber(double d) {
  if (!(d > 0)) return 0;
  if (d >= 4294967295.0) return 4294967295ul;
  return static_cast<unsigned long>(d);
}

}  // namespace

// --- GXDSSYBSeqMgr ---------------------------------------------------------------------------

GXDSSYBSeqMgr::GXDSSYBSeqMgr(GXDSSYBConn* connection) : m_connection(connection) { m_connection->AddRef(); }
GXDSSYBSeqMgr::~GXDSSYBSeqMgr() { m_connection->Release(); }

HRESULT GXDSSYBSeqMgr::QueryInterface(const GUID& iid, void** out) {
  return GXQueryTable(iid, out,
                      {{&IID_IUnknown, static_cast<IGXSequenceMgr*>(this)},
                       {&IID_IGXObject, static_cast<IGXSequenceMgr*>(this)},
                       {&IID_IGXSequenceMgr, static_cast<IGXSequenceMgr*>(this)}});
}

unsigned long GXDSSYBSeqMgr::Release() {
  // The count is kept in a local because the member is gone once the object has deleted itself.
  const unsigned long n = m_ref.DecrRefCount();
  if (n == 0) delete this;
  return n;
}

HRESULT GXDSSYBSeqMgr::CreateSequence(const char* name, const char* column, unsigned long start,
                                      unsigned long increment, const char* options, IGXSequence** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  GXDSSYBModule* module = m_connection->Module();
  // A null and an empty column name both select the default; GetSequence must use the same default
  // to find the table again.
  const std::string col = column && *column ? column : "SEQVAL";
  if (HRESULT hr = CheckName(module, name, "the sequence"); hr != GX_OK) return hr;
  if (HRESULT hr = CheckName(module, col.c_str(), "the sequence column"); hr != GX_OK) return hr;
  const std::string opts = options ? options : "";
  if (!IsOptionText(opts)) {
    module->Log(GXM_SYB_RECORD, 2, "sequence options that are not words and numbers: " + opts.substr(0, 128));
    return GXE_NOTAVAILABLE;
  }
  if (start == 0) start = 1;
  if (increment == 0) increment = 1;
  // With the name ORDERS, no column and the options "NOT NULL" this gives CREATE TABLE ORDERS
  // (SEQVAL NUMERIC(10,0) IDENTITY NOT NULL, INCR INT).
  const std::string sql = std::string("CREATE TABLE ") + name + " (" + col + " NUMERIC(10,0) IDENTITY" +
                          (opts.empty() ? "" : " " + opts) + ", INCR INT)";
  GXCda cda(m_connection->Handle(), m_connection);
  if (!cda.Valid()) return GXE_OUTOFMEMORY;
  if (cda.executeDirect(sql.c_str()) != GX_OK) {
    DSSYBLogError(module, m_connection->Handle(), "GXDSSYBConn::Create Sequence ", m_connection->Error());
    return GXE_NOTAVAILABLE;
  }
  auto* sequence = new (std::nothrow) GXDSSYBSequence(module, m_connection, name, col, start, increment);
  if (!sequence) return GXE_OUTOFMEMORY;
  *out = sequence;
  return GX_OK;
}

HRESULT GXDSSYBSeqMgr::GetSequence(const char* name, const char* column, IGXSequence** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  GXDSSYBModule* module = m_connection->Module();
  const std::string col = column && *column ? column : "SEQVAL";
  if (HRESULT hr = CheckName(module, name, "the sequence"); hr != GX_OK) return hr;
  if (HRESULT hr = CheckName(module, col.c_str(), "the sequence column"); hr != GX_OK) return hr;
  double first = 0;
  bool isNull = false;
  CS_INT increment = 0;
  GXCda cda(m_connection->Handle(), m_connection);
  // Ascending order puts the smallest number first, and that becomes the start. In a table holding
  // 10, 15 and 20 the start is 10, while GetNext still continues from 20.
  const HRESULT hr = FirstRow(cda, "SELECT " + col + ", INCR FROM " + name + " ORDER BY " + col, &first,
                              &isNull, &increment);
  if (hr != GX_OK || isNull) {
    module->Log(GXM_SYB_RECORD, 2, std::string("no sequence of that name, or no number in it yet: ") + name);
    return GXE_NOTAVAILABLE;
  }
  // A null or negative INCR is passed on as 0, which GetNext treats as a step of 1.
  auto* sequence = new (std::nothrow) GXDSSYBSequence(module, m_connection, name, col, ToNumber(first),
                                                      increment > 0 ? static_cast<unsigned long>(increment) : 0);
  if (!sequence) return GXE_OUTOFMEMORY;
  *out = sequence;
  return GX_OK;
}

// --- GXDSSYBSequence -------------------------------------------------------------------------

GXDSSYBSequence::GXDSSYBSequence(GXDSSYBModule* module, GXDSSYBConn* connection, std::string name,
                                 std::string column, unsigned long start, unsigned long increment)
    : m_module(module), m_connection(connection), m_name(std::move(name)), m_column(std::move(column)),
      m_start(start), m_increment(increment) {
  m_module->AddRef();
  m_connection->AddRef();
}

GXDSSYBSequence::~GXDSSYBSequence() {
  // Null after Drop, which has already given this reference back.
  if (m_connection) m_connection->Release();
  m_module->Release();
}

HRESULT GXDSSYBSequence::QueryInterface(const GUID& iid, void** out) {
  return GXQueryTable(iid, out,
                      {{&IID_IUnknown, static_cast<IGXSequence*>(this)},
                       {&IID_IGXObject, static_cast<IGXSequence*>(this)},
                       {&IID_IGXSequence, static_cast<IGXSequence*>(this)}});
}

unsigned long GXDSSYBSequence::Release() {
  const unsigned long n = m_ref.DecrRefCount();
  if (n == 0) delete this;
  return n;
}

// MAX over an empty table still returns one row, holding null, so null and "no row" both end as
// count 0 and max 0. *count is a flag of 0 or 1 that tells GetNext whether to use the start.
HRESULT GXDSSYBSequence::ReadMax(GXCda& cda, double* count, double* max) {
  bool isNull = false;
  const HRESULT hr = FirstRow(cda, "SELECT MAX(" + m_column + ") FROM " + m_name, max, &isNull);
  if (hr != GX_OK && hr != GX_SYB_NO_DATA) return hr;
  *count = hr == GX_OK && !isNull ? 1 : 0;
  if (*count == 0) *max = 0;
  return GX_OK;
}

HRESULT GXDSSYBSequence::GetNext(unsigned long* out) {
  if (!out) return GXE_POINTER;
  *out = 0;
  if (!m_connection) return GXE_NOTAVAILABLE;  // dropped
  GXDSSYBConn* conn = m_connection;
  // The callers of this process one at a time; the table lock keeps others out.
  std::lock_guard serial(GXSequenceLock(m_module, GX_DA_DRIVER_SYBASE_CTLIB, m_name));
  // Every statement of the draw on one command.
  GXCda cda(conn->Handle(), conn);
  if (!Exec(cda, "begin tran")) return kStepFailed;
  if (!Exec(cda, std::string("save tran ") + kSavepoint)) {
    // Nothing has changed yet; the commit just closes the "begin tran" above, so that the nesting
    // level is back where the caller had it.
    Exec(cda, "commit tran");
    return kStepFailed;
  }
  bool identityOn = false;
  HRESULT hr = [&]() -> HRESULT {
    // The lock comes before the read: two sessions that both read 41 would otherwise both try to
    // insert 42. The server holds it until the transaction ends, which is why it is taken inside
    // one.
    if (!Exec(cda, "LOCK TABLE " + m_name + " IN EXCLUSIVE MODE")) return kStepFailed;
    double count = 0, max = 0;
    if (ReadMax(cda, &count, &max) != GX_OK) return kStepFailed;
    // With a start of 100 and an increment of 5, an empty table gives 100 and the next draw 105.
    const double next = count == 0 ? m_start : max + (m_increment ? m_increment : 1);
    // The largest value that the ten digits of the column can hold.
    if (next > 9999999999.0) {
      m_module->Log(GXM_SYB_RECORD, 2, "the sequence " + m_name + " has no number left");
      return kStepFailed;
    }
    *out = ToNumber(next);
    const std::string number = std::to_string(static_cast<unsigned long long>(next));
    if (!Exec(cda, "SET IDENTITY_INSERT " + m_name + " ON")) return kStepFailed;
    // Set until the insert has succeeded, so that a failed insert still gets the option switched
    // off below; a session can have it on for one table at a time.
    identityOn = true;
    // With an increment of 0 the INCR column is left out of the insert.
    const std::string insert = "INSERT INTO " + m_name + " (" + m_column +
                               (m_increment ? ", INCR) VALUES (" + number + ", " + std::to_string(m_increment) + ")"
                                            : ") VALUES (" + number + ")");
    if (!Exec(cda, insert)) return kStepFailed;
    identityOn = false;
    if (!Exec(cda, "SET IDENTITY_INSERT " + m_name + " OFF")) return kStepFailed;
    return GX_OK;
  }();
  if (identityOn) Exec(cda, "SET IDENTITY_INSERT " + m_name + " OFF");
  if (hr != GX_OK) Exec(cda, std::string("rollback tran ") + kSavepoint);
  // Runs after a rollback as well, because going back to a savepoint leaves the transaction open.
  if (!Exec(cda, "commit tran") && hr == GX_OK) hr = kStepFailed;  // a number not committed is no number
  return hr;
}

// Reads the table without the locks of GetNext and changes nothing, so the result may be out of
// date as soon as another caller draws.
HRESULT GXDSSYBSequence::GetCurrent(unsigned long* out) {
  if (!out) return GXE_POINTER;
  *out = 0;
  if (!m_connection) return GXE_NOTAVAILABLE;
  double count = 0, max = 0;
  GXCda cda(m_connection->Handle(), m_connection);
  if (ReadMax(cda, &count, &max) != GX_OK) return kStepFailed;
  *out = ToNumber(max);
  return GX_OK;
}

HRESULT GXDSSYBSequence::Drop() {
  if (!m_connection) return GXE_NOTAVAILABLE;
  // The connection is detached before the server is asked, so the object is finished even if DROP
  // TABLE fails.
  GXDSSYBConn* conn = std::exchange(m_connection, nullptr);
  GXCda cda(conn->Handle(), conn);
  const HRESULT hr = cda.Valid() && cda.executeDirect(("DROP TABLE " + m_name).c_str()) == GX_OK ? GX_OK
                                                                                                : GXE_NOTAVAILABLE;
  cda.cleanupCmd();
  conn->Release();
  return hr;
}
