/*
 * Creates, finds, reads and drops Oracle sequences, with a cursor of its own for each statement.
 * The manager checks the name, asks the dictionary whether the sequence exists and hands out a
 * sequence object, after a CREATE SEQUENCE when a new one is wanted. Names and options become part
 * of the SQL text, so their checks have to come before the statement is built. The sequence object
 * counts the module and the connection. Both number calls go through Take, and a successful Drop
 * gives up the connection, after which numbers and a second Drop are refused.
 */
#include "orcl_sequence.h"

#include <cctype>

#include "driver_kit/query_text.h"
#include "gx/object.h"
#include "orcl_conn.h"
#include "orcl_cursor.h"
#include "orcl_module.h"
#include "orcl_table.h"

namespace {

// Options of CREATE SEQUENCE: words, numbers, signs and blanks
// ("NOCACHE", " CACHE 20 MAXVALUE 99", " MINVALUE -5 CYCLE").
bool IsOptionText(const std::string& text) {
  // The text goes into the DDL as it stands, so quotes, semicolons, brackets and commas are
  // refused. isalnum needs the cast because a negative char is outside its range. An empty text
  // passes and adds nothing.
  for (char c : text)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != ' ' && c != '-' && c != '_') return false;
  return text.size() <= 512;
}

// The owner and name of "owner.name", or of "name" under `user`.
void SplitSequenceName(const std::string& name, const std::string& user, std::string* owner, std::string* sequence) {
  // The first dot splits: "hr.orders_seq" gives "hr" and "orders_seq", while "orders_seq" alone
  // gets the connection's user as its owner.
  const size_t dot = name.find('.');
  *owner = dot == std::string::npos ? user : name.substr(0, dot);
  *sequence = dot == std::string::npos ? name : name.substr(dot + 1);
}

// 0 when the sequence exists, 0x80240011 when it does not or the lookup fails.
HRESULT Exists(GXDSORCLConn* conn, const std::string& name) {
  std::string owner, sequence;
  SplitSequenceName(name, conn->CacheEntry().user, &owner, &sequence);
  GXOrclCursor cursor(conn);
  cursor.CloseWith("IsSequenceCreated oclose()");
  if (cursor.Open("IsSequenceCreated alloc cda", "IsSequenceCreated oopen()") != GX_OK) return GXE_CF_FAIL;
  // UPPER on both sides makes the lookup ignore case, so "Hr.Orders_Seq" finds HR.ORDERS_SEQ.
  if (cursor.Parse("IsSequenceCreated oparse",
                   "select sequence_name from all_sequences where UPPER(sequence_owner) = UPPER(:1) and "
                   "UPPER(sequence_name) = UPPER(:2)",
                   0, "IsSequenceCreated oparse()") != GX_OK)
    return GXE_CF_FAIL;
  if (cursor.BindText(1, owner) != 0 || cursor.BindText(2, sequence) != 0) {
    cursor.Failed("IsSequenceCreated obndrn()");
    return GXE_CF_FAIL;
  }
  if (oexec(cursor.get()) != 0) {
    cursor.Failed("IsSequenceCreated oexec()");
    return GXE_CF_FAIL;
  }
  // No output variable is defined, because only the arrival of a row counts. A fetch error gives
  // the same answer as no row.
  return ofetch(cursor.get()) == 0 ? GX_OK : GXE_CF_FAIL;
}

// A name that may stand in the statement; GXE_POINTER (logged) otherwise.
HRESULT CheckName(GXDSORCLModule* module, const char* name) {
  // A missing name has its own message and answers GXE_NOTAVAILABLE, which keeps it apart from a
  // malformed one.
  if (!name || !*name) {
    module->Log(GXM_ORCL_SEQ_NONAME, 4);
    return GXE_NOTAVAILABLE;
  }
  if (GXIsIdentifier(name)) return GX_OK;
  // Only the first 128 characters are logged, since a refused name can be of any length.
  module->Log(GXM_ORCL_BADNAME, 2, std::string(name).substr(0, 128));
  return GXE_POINTER;
}

// One DDL statement on a cursor of its own.
HRESULT RunDdl(GXDSORCLConn* conn, const char* label, const std::string& sql, const char* execContext) {
  GXOrclCursor cursor(conn);
  if (cursor.Open("Sequence alloc cda", "Sequence oopen()") != GX_OK) return GXE_NOTAVAILABLE;
  if (cursor.Parse(label, sql.c_str(), 1, execContext) != GX_OK) return GXE_NOTAVAILABLE;
  // The code from Failed is passed on here, while open and parse failures become GXE_NOTAVAILABLE.
  // The callers only compare with GX_OK.
  if (oexec(cursor.get()) != 0) return cursor.Failed(execContext);
  return GX_OK;
}

}  // namespace

// --- GXDSORCLSeqMgr ---------------------------------------------------------------------------

GXDSORCLSeqMgr::GXDSORCLSeqMgr(GXDSORCLConn* connection) : m_connection(connection) { m_connection->AddRef(); }
GXDSORCLSeqMgr::~GXDSORCLSeqMgr() { m_connection->Release(); }

HRESULT GXDSORCLSeqMgr::QueryInterface(const GUID& iid, void** out) {
  return GXQueryTable(iid, out,
                      {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXSequenceMgr, this}}, GX_PLAIN_CODES);
}

unsigned long GXDSORCLSeqMgr::Release() {
  // The count is kept in a local because m_ref is gone once the object has deleted itself.
  const unsigned long n = m_ref.DecrRefCount();
  if (n == 0) delete this;
  return n;
}

HRESULT GXDSORCLSeqMgr::CreateSequence(const char* name, const char* column, unsigned long start,
                                       unsigned long increment, const char* options, IGXSequence** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  GXDSORCLModule* module = m_connection->Module();
  if (HRESULT hr = CheckName(module, name); hr != GX_OK) return hr;
  // A zero is replaced before the text is built, so the statement and the sequence object both
  // carry the 1.
  if (start == 0) {
    module->Log(GXM_ORCL_SEQ_START, 2);
    start = 1;
  }
  if (increment == 0) {
    module->Log(GXM_ORCL_SEQ_INCREMENT, 2);
    increment = 1;
  }
  const std::string optionText = options ? options : "";
  if (!IsOptionText(optionText)) {
    module->Log(GXM_ORCL_BADNAME, 2, optionText.substr(0, 128));
    return GXE_POINTER;
  }
  // A failed lookup looks like a missing sequence, so the CREATE still runs then and its own
  // result decides. The same holds when another session creates the name in between.
  if (Exists(m_connection, name) == GX_OK) return GXE_NOTAVAILABLE;
  // With name "orders_seq", start 0, increment 5 and options " CACHE 20" this gives "CREATE
  // SEQUENCE orders_seq START WITH 1 INCREMENT BY 5 CACHE 20".
  const std::string sql = std::string("CREATE SEQUENCE ") + name + " START WITH " +
                          std::to_string(static_cast<uint32_t>(start)) + " INCREMENT BY " +
                          std::to_string(static_cast<uint32_t>(increment)) + optionText;
  if (RunDdl(m_connection, "CreateSequence oparse", sql, "CreateSequence oexec()") != GX_OK) return GXE_NOTAVAILABLE;
  // The database has the sequence by now. If this allocation fails it stays there, and GetSequence
  // can still find it.
  auto* sequence = new (std::nothrow)
      GXDSORCLSequence(module, m_connection, name, column ? column : "SEQVAL", start, increment);
  if (!sequence) return GXE_OUTOFMEMORY;
  *out = sequence;
  return GX_OK;
}

HRESULT GXDSORCLSeqMgr::GetSequence(const char* name, const char* column, IGXSequence** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  GXDSORCLModule* module = m_connection->Module();
  if (HRESULT hr = CheckName(module, name); hr != GX_OK) return hr;
  if (Exists(m_connection, name) != GX_OK) return GXE_NOTAVAILABLE;
  // The lookup reads no start or increment from the dictionary, so Start() and Increment() of a
  // found sequence are both 1.
  auto* sequence = new (std::nothrow) GXDSORCLSequence(module, m_connection, name, column ? column : "SEQVAL", 1, 1);
  if (!sequence) return GXE_OUTOFMEMORY;
  *out = sequence;
  return GX_OK;
}

// --- GXDSORCLSequence -------------------------------------------------------------------------

GXDSORCLSequence::GXDSORCLSequence(GXDSORCLModule* module, GXDSORCLConn* connection, std::string name,
                                   std::string column, unsigned long start, unsigned long increment)
    : m_module(module), m_connection(connection), m_name(std::move(name)), m_column(std::move(column)),
      m_start(start), m_increment(increment) {
  m_module->AddRef();
  m_connection->AddRef();
}

GXDSORCLSequence::~GXDSORCLSequence() {
  // Null after a successful Drop, which has already released this reference.
  if (m_connection) m_connection->Release();
  m_module->Release();
}

HRESULT GXDSORCLSequence::QueryInterface(const GUID& iid, void** out) {
  // IGXSequence and the error face are separate bases, so each interface gets the pointer of its
  // own base.
  return GXQueryTable(iid, out,
                      {{&IID_IUnknown, static_cast<IGXSequence*>(this)},
                       {&IID_IGXObject, static_cast<IGXSequence*>(this)},
                       {&IID_IGXSequence, static_cast<IGXSequence*>(this)},
                       {&IID_IGXError, Error()}},
                      GX_PLAIN_CODES);
}

unsigned long GXDSORCLSequence::Release() {
  const unsigned long n = m_ref.DecrRefCount();
  if (n == 0) delete this;
  return n;
}

// Selects one number through a fresh cursor. Each step runs only while hr is still GX_OK, so the
// first failure reaches the common exit below.
HRESULT GXDSORCLSequence::Take(bool next, unsigned long* out) {
  if (!out) return GXE_POINTER;
  *out = 0;
  if (!m_connection) return GXE_NOTAVAILABLE;
  const char* what = next ? "Sequence GetNext" : "Sequence GetCurrent";
  // Returns a temporary string; its c_str() lasts to the end of the full expression, which covers
  // the call it is passed to.
  auto context = [&](const char* step) { return std::string(what) + " " + step; };
  GXOrclCursor cursor(m_connection);
  cursor.CloseWith(next ? "Sequence GetNext oclose()" : "Sequence GetCurrent oclose()");
  const std::string sql = "SELECT " + m_name + (next ? ".NEXTVAL" : ".CURRVAL") + " FROM DUAL";
  int64_t value = 0;
  HRESULT hr = cursor.Open(context("alloc cda").c_str(), context("oopen()").c_str());
  if (hr == GX_OK) hr = cursor.Parse(context("oparse").c_str(), sql.c_str(), 1, context("oparse()").c_str());
  // The output variable must be defined before oexfet, which executes and fetches in one call and
  // writes into it.
  if (hr == GX_OK && odefin(cursor.get(), 1, &value, sizeof value, GXOCI_INTEGER, -1, nullptr, nullptr, -1, -1,
                            nullptr, nullptr) != 0)
    hr = cursor.Failed(context("odefin()").c_str());
  // "No data" is not treated as an error here; the row count below decides what it means.
  if (hr == GX_OK && oexfet(cursor.get(), 1, 0, next ? 1 : 0) != 0 && cursor.Code() != GXOCI_NO_DATA)
    hr = cursor.Failed(context("oexfet()").c_str());
  if (hr != GX_OK) {
    // Callers ask the sequence for IGXError, so the connection's error is copied over to it.
    Error()->CopyFrom(m_connection->Error());
    return hr == GXE_OUTOFMEMORY ? hr : GXE_NOTAVAILABLE;
  }
  // Without a row there is no next number to give, but the current one falls back to the start
  // value.
  if (cursor.get()->rows_processed == 0) {
    if (next) return GXE_NOTAVAILABLE;
    *out = m_start;
    return GX_OK;
  }
  *out = static_cast<unsigned long>(static_cast<uint32_t>(value));
  return GX_OK;
}

HRESULT GXDSORCLSequence::GetNext(unsigned long* out) { return Take(true, out); }
HRESULT GXDSORCLSequence::GetCurrent(unsigned long* out) { return Take(false, out); }

HRESULT GXDSORCLSequence::Drop() {
  if (!m_connection) return GXE_NOTAVAILABLE;
  // On failure the connection is kept, so the sequence remains usable and Drop can be tried again.
  if (RunDdl(m_connection, "Sequence Drop oparse", "DROP SEQUENCE " + m_name, "Sequence Drop oexec()") != GX_OK) {
    Error()->CopyFrom(m_connection->Error());
    return GXE_NOTAVAILABLE;
  }
  // The member is null before Release runs, so neither the destructor nor a later call can use the
  // connection again.
  std::exchange(m_connection, nullptr)->Release();
  return GX_OK;
}
