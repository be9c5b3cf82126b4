// GXORCL2ResultSet's row changes: the changed values of an updatable result
// set written back by ROWID on a second cursor of the connection's login,
// every value bound (never written into the statement), LONG and LONG RAW
// values in pieces.
#include <cctype>
#include <cstring>

#include "orcl2_error.h"
#include "orcl2_result_set.h"

namespace {

// Compared with the cursor's rc field, which carries the code as a positive number; return values
// of the calls carry it negated.
constexpr int32_t kNeedPiece = 3129;
constexpr uint32_t GXM_ORCL2_NOTLONG = 0x802900D1;
constexpr uint32_t GXM_ORCL2_NOTLONGRAW = 0x802900D2;
constexpr HRESULT GXE_VALUE_RANGE = 0x80240011;

// A table or column name written into a statement: letters, digits, '_',
// '$', '#' (and '.' between an owner and a table), starting with a letter.
bool PlainName(const std::string& name, bool dotted) {
  // The cast matters: isalpha and isalnum are undefined for a negative char, which a byte above
  // 127 can be. With dotted set "SCOTT.EMP" passes; without it the same text fails at the dot.
  if (name.empty() || !std::isalpha(static_cast<unsigned char>(name[0]))) return false;
  for (char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '$' && c != '#' && !(dotted && c == '.'))
      return false;
  return true;
}

}  // namespace

// m_changes is indexed from 0 and m_columns from 1, so column 3 is stored at index 2. The vector
// gets its full size at the first change, which keeps the addresses of its entries steady for the
// bindings RunChange makes. A second change to the same column replaces the first.
HRESULT GXORCL2ResultSet::Set(unsigned long column, Change change) {
  if (!Valid(column)) return GXE_NOTAVAILABLE;
  if (m_changes.size() < ColumnCount()) m_changes.resize(ColumnCount());
  change.changed = true;
  m_changes[column - 1] = std::move(change);
  return GX_OK;
}

HRESULT GXORCL2ResultSet::UpdateNull(unsigned long column) { return Set(column, {Change::kNull}); }
HRESULT GXORCL2ResultSet::UpdateLong(unsigned long column, long value) {
  Change c{Change::kInteger};
  c.integer = value;
  return Set(column, c);
}
// The narrower integer setters all end in UpdateLong, so RunChange needs only one integer binding.
// The char is stored by its numeric value and is not reduced to 0 or 1.
HRESULT GXORCL2ResultSet::UpdateBoolean(unsigned long column, char value) { return UpdateLong(column, value); }
HRESULT GXORCL2ResultSet::UpdateByte(unsigned long column, unsigned char value) { return UpdateLong(column, value); }
HRESULT GXORCL2ResultSet::UpdateShort(unsigned long column, short value) { return UpdateLong(column, value); }
HRESULT GXORCL2ResultSet::UpdateInt(unsigned long column, int value) { return UpdateLong(column, value); }
HRESULT GXORCL2ResultSet::UpdateDouble(unsigned long column, double value) {
  Change c{Change::kDouble};
  c.real = value;
  return Set(column, c);
}
HRESULT GXORCL2ResultSet::UpdateFloat(unsigned long column, float value) { return UpdateDouble(column, value); }
HRESULT GXORCL2ResultSet::UpdateString(unsigned long column, const char* value) {
  // A null pointer means SQL NULL here, as it does in the byte and date setters; an empty string
  // is still kept as a text change.
  if (!value) return UpdateNull(column);
  Change c{Change::kText};
  c.bytes = value;
  return Set(column, c);
}
HRESULT GXORCL2ResultSet::UpdateBytes(unsigned long column, const unsigned char* bytes) {
  if (!bytes) return UpdateNull(column);
  Change c{Change::kBytes};
  c.bytes.assign(reinterpret_cast<const char*>(bytes), std::strlen(reinterpret_cast<const char*>(bytes)));
  return Set(column, c);
}

// Takes calendar numbers: the full year and a month from 1 to 12. The fields are narrowed to 16
// bits first, but the range test looks at the original ints, so a month of 65537, which would
// narrow to 1, is still refused. On a refusal the column's earlier pending change stays as it was.
HRESULT GXORCL2ResultSet::SetDate(unsigned long column, int year, int month, int day, int hour, int minute,
                                  int second) {
  tagGXDATETIME when{};
  when.year = static_cast<int16_t>(year);
  when.month = static_cast<int16_t>(month);
  when.day = static_cast<int16_t>(day);
  when.hour = static_cast<int16_t>(hour);
  when.minute = static_cast<int16_t>(minute);
  when.second = static_cast<int16_t>(second);
  Change c{Change::kDate};
  // A field out of range is refused, never wrapped into another date.
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 ||
      minute < 0 || minute > 59 || second < 0 || second > 59 || !GXORCLDateFromDateTime(when, c.date))
    return GXE_VALUE_RANGE;
  return Set(column, c);
}

HRESULT GXORCL2ResultSet::UpdateDate(unsigned long column, tagGXDate* date) {
  if (!date) return UpdateNull(column);
  // The structure counts years from 1900 and months from 0: year 124, month 0, day 15 becomes 15
  // January 2024 at midnight.
  return SetDate(column, date->year + 1900, date->month + 1, date->day, 0, 0, 0);
}

// A time alone is on the first day of the current month, as Oracle reads one.
HRESULT GXORCL2ResultSet::UpdateTime(unsigned long column, tagGXTime* time) {
  if (!time) return UpdateNull(column);
  const std::time_t now = std::time(nullptr);
  // The month is taken from the process's local time zone. localtime_r fills a local structure, so
  // concurrent callers do not share a buffer.
  std::tm today{};
  localtime_r(&now, &today);
  return SetDate(column, today.tm_year + 1900, today.tm_mon + 1, 1, time->hour, time->minute, time->second);
}

HRESULT GXORCL2ResultSet::UpdateTimestamp(unsigned long column, tagGXTimestamp* ts) {
  if (!ts) return UpdateNull(column);
  // An all-zero date part marks a time without a date. It cannot clash with a real date, since day
  // 0 would be refused by SetDate.
  if (ts->year == 0 && ts->month == 0 && ts->day == 0) {
    tagGXTime time{ts->hour, ts->minute, ts->second};
    return UpdateTime(column, &time);
  }
  return SetDate(column, ts->year + 1900, ts->month + 1, ts->day, ts->hour, ts->minute, ts->second);
}

HRESULT GXORCL2ResultSet::UpdateAsciiStream(unsigned long column, unsigned long length) {
  // Valid must come first, because it guards the index into m_columns. Only the announced length
  // is recorded here; the data itself follows through UpdateBlobPiece once UpdateRow or InsertRow
  // has asked for it.
  if (!Valid(column) || m_columns[column].type != 8)
    return Refuse(GXM_ORCL2_NOTLONG, GXE_NOTAVAILABLE, "updateAsciiStream");
  Change c{Change::kStream};
  c.streamLength = static_cast<uint32_t>(length);
  return Set(column, c);
}

HRESULT GXORCL2ResultSet::UpdateBinaryStream(unsigned long column, unsigned long length) {
  if (!Valid(column) || m_columns[column].type != 24)
    return Refuse(GXM_ORCL2_NOTLONGRAW, GXE_NOTAVAILABLE, "updateBinaryStream");
  Change c{Change::kStream};
  c.streamLength = static_cast<uint32_t>(length);
  return Set(column, c);
}

HRESULT GXORCL2ResultSet::RefreshRow() { return GXE_JDBC_NOTSUPPORTED; }
// There is no separate insert row: values for an insert collect in the same m_changes as those for
// an update. Moving either way therefore drops what is pending, so that values meant for one row
// do not reach another.
HRESULT GXORCL2ResultSet::MoveToInsertRow() { return CancelRowUpdates(); }
HRESULT GXORCL2ResultSet::MoveToCurrentRow() { return CancelRowUpdates(); }

HRESULT GXORCL2ResultSet::CancelRowUpdates() {
  // Only the flags fall. The entries keep their place in memory, and the next Set overwrites them.
  for (Change& c : m_changes) c.changed = false;
  return GX_OK;
}

// Reuses the last statement text while the verb and the set of changed columns are the same, so
// updating columns 1 and 3 on row after row builds the text once. A false result has two meanings:
// with *refused set, a name may not be written into a statement; without it, no column has
// changed.
bool GXORCL2ResultSet::ChangeText(const char* verb, std::string* text, bool* refused) {
  *refused = false;
  std::vector<bool> mask(m_changes.size());
  for (size_t i = 0; i < m_changes.size(); ++i) mask[i] = m_changes[i].changed;
  if (!m_text.empty() && m_textVerb == verb && m_textMask == mask) {
    *text = m_text;
    return true;
  }
  if (!MakeChangeText(verb, text, refused)) return false;
  m_textVerb = verb;
  m_textMask = std::move(mask);
  m_text = *text;
  return true;
}

// Placeholder :1 is kept for the ROWID, and the column at index i gets :(i + 2) whether or not its
// neighbours changed. With ENAME as column 1 and SAL as column 3 of EMP, an update reads "UPDATE
// EMP SET ENAME=:2,SAL=:4  WHERE ROWID = :1". RunChange derives its markers by the same sum, so
// the two must change together.
bool GXORCL2ResultSet::MakeChangeText(const char* verb, std::string* text, bool* refused) const {
  const bool insert = std::strcmp(verb, "INSERT") == 0;
  const bool remove = std::strcmp(verb, "DELETE") == 0;
  // An empty table name fails this test too, so a result set with no single known table refuses
  // all its row changes here.
  if (!PlainName(m_tableName, true)) {
    *refused = true;
    return false;
  }
  if (remove) {
    *text = "DELETE " + m_tableName + " WHERE ROWID = :1";
    return true;
  }
  std::string names, values;
  for (size_t i = 0; i < m_changes.size(); ++i) {
    if (!m_changes[i].changed) continue;
    const std::string& name = m_columns[i + 1].name;
    if (!PlainName(name, false)) {
      *refused = true;
      return false;
    }
    const std::string marker = ":" + std::to_string(i + 2);
    if (insert) {
      names += (names.empty() ? "" : ",") + name;
      values += (values.empty() ? "" : ",") + marker;
    } else {
      values += (values.empty() ? "" : ",") + name + "=" + marker;
    }
  }
  // Nothing has changed and *refused is still false; InsertRow and UpdateRow turn this into GX_OK
  // without calling the server.
  if (values.empty()) return false;
  *text = insert ? "INSERT INTO " + m_tableName + " (" + names + ") VALUES (" + values + ")"
                 : "UPDATE " + m_tableName + " SET " + values + "  WHERE ROWID = :1";
  return true;
}

// Runs one row change on the writer cursor, which is opened at first use and kept. Parsing and
// binding are skipped where the last run left them usable, so repeated changes of the same shape
// mostly cost one oexec. When a stream column is among the changes, the call can end with
// *needData at 1 and the statement waiting for pieces.
HRESULT GXORCL2ResultSet::RunChange(const char* op, const std::string& text, bool rowid, unsigned long* needData) {
  auto failed = [&](const char* step) {
    DSORCL2LogError(m_module.get(), m_conn->Lda(), m_conn->Hda(), m_writer.get(),
                    (std::string(op) + " " + step).c_str(), m_error.get());
    return GXE_NOTAVAILABLE;
  };
  // This has to precede every use of failed, which reads the login through m_conn.
  if (!m_conn || !m_cda) return GXE_NOTAVAILABLE;
  // A cursor whose opening failed is opened again at the next write.
  if (!m_writerOpen) {
    m_writer = std::unique_ptr<cda_def>(new (std::nothrow) cda_def{});
    if (!m_writer) return GXE_OUTOFMEMORY;
    if (oopen(m_writer.get(), m_conn->Lda(), nullptr, -1, -1, nullptr, -1) != 0) return failed("oopen()");
    m_writerOpen = true;
    // A newly opened cursor has nothing parsed, so the remembered text must go or the parse below
    // could be skipped.
    m_writerText.clear();
  }
  cda_def* writer = m_writer.get();
  if (m_module) m_module->TraceSql((std::string("GXORCL2ResultSet::") + op).c_str(), text.c_str());
  // The same text as the last one stays parsed, with its bindings.
  if (text != m_writerText) {
    // Cleared before the parse, so that a failed oparse leaves no text that the next call would
    // take as parsed. Bindings belong to the parsed statement, hence both records of them are
    // reset as well.
    m_writerText.clear();
    m_boundAs.assign(m_changes.size(), BoundAs{});
    m_rowidBound = false;
    if (oparse(writer, text.c_str(), -1, 1, 1) != 0) return failed("oparse()");
    m_writerText = text;
  }
  // The bind hands over the address of the query cursor's ROWID, and oexec reads what is there at
  // that moment. One bind therefore serves later rows too. An insert has no :1 and passes rowid as
  // false.
  if (rowid && !m_rowidBound) {
    if (obndrn(writer, 1, m_cda->Cursor()->rowid, 16, 11, -1, nullptr, nullptr, -1, -1) != 0)
      return failed("obndrn()");
    m_rowidBound = true;
  }
  // Binds `data` of `length` and `type` to the column's placeholder unless it is bound so already.
  auto bind = [&](size_t i, int32_t marker, void* data, int32_t length, int32_t type, int16_t* indicator) {
    BoundAs now{data, length, type};
    BoundAs& was = m_boundAs[i];
    // Integers, doubles and dates sit inside the Change entry, so a new value at the same address
    // needs no new bind. A text of another length, or one whose buffer has moved, does.
    if (was.data == now.data && was.length == now.length && was.type == now.type) return 0;
    // Forgotten before the attempt, so that a failed bind is not remembered as done.
    was = BoundAs{};
    const int32_t rc = obndrn(writer, marker, data, length, type, -1, indicator, nullptr, -1, -1);
    if (rc == 0) was = now;
    return rc;
  };
  // The text can stay the same while m_changes grows: a DELETE run before the first Set leaves
  // m_boundAs empty, and the same DELETE after it skips the parse branch above.
  if (m_boundAs.size() < m_changes.size()) m_boundAs.resize(m_changes.size());
  // A DELETE has no placeholder but :1, so pending column values must not be bound to it.
  for (size_t i = 0; i < m_changes.size() && text.compare(0, 6, "DELETE") != 0; ++i) {
    Change& c = m_changes[i];
    if (!c.changed) continue;
    const int32_t marker = static_cast<int32_t>(i + 2);
    // Set again at each run, since the entry may have held NULL last time; -1 tells Oracle the
    // value is NULL.
    c.indicator = c.kind == Change::kNull ? -1 : 0;
    int32_t rc = 0;
    switch (c.kind) {
      case Change::kStream: {
        // The piecewise bind replaces whatever was bound to this placeholder, so the record is
        // emptied and a later plain value binds afresh.
        m_boundAs[i] = BoundAs{};
        const std::string name = ":" + std::to_string(marker);
        // The context pointer carries no address but the column number, i + 1, which GetBlobColumn
        // gets back from ogetpi. For column 3, i is 2, the placeholder is :4 and the context is 3.
        rc = obindps(writer, 0, name.c_str(), -1, reinterpret_cast<void*>(static_cast<uintptr_t>(i + 1)),
                     static_cast<int32_t>(c.streamLength), orcl2::SQLTypeToSQLCType(m_columns[i + 1].type), 0,
                     nullptr, nullptr, nullptr, 0, 0, 0, 0, 0, nullptr, nullptr, 0, 0);
        break;
      }
      case Change::kInteger: rc = bind(i, marker, &c.integer, 8, 3, &c.indicator); break;
      case Change::kDouble: rc = bind(i, marker, &c.real, 8, 4, &c.indicator); break;
      case Change::kText:
        // Type 5 is a NUL-terminated string, so the terminator is counted: "SCOTT" is bound with 6
        // bytes. The raw bytes below are bound with their exact size.
        rc = bind(i, marker, c.bytes.data(), static_cast<int32_t>(c.bytes.size() + 1), 5, &c.indicator);
        break;
      case Change::kBytes:
        rc = bind(i, marker, c.bytes.data(), static_cast<int32_t>(c.bytes.size()), 23, &c.indicator);
        break;
      case Change::kDate: rc = bind(i, marker, c.date, 7, 12, &c.indicator); break;
      default: rc = bind(i, marker, nullptr, 0, 5, &c.indicator); break;
    }
    if (rc != 0) return failed(c.kind == Change::kStream ? "obindps()" : "obndrn()");
  }
  if (oexec(writer) != 0) {
    // Being asked for a piece is no failure when the caller can be told of it. With a null
    // needData, as DeleteRow passes, it is logged as one.
    if (writer->rc == kNeedPiece && needData) {
      *needData = 1;
      m_piecePending = true;
      m_pieceType = GXOCI_FIRST_PIECE;
      return GX_OK;
    }
    return failed("oexec()");
  }
  return GX_OK;
}

HRESULT GXORCL2ResultSet::InsertRow(unsigned long* needData) {
  std::string text;
  bool refused = false;
  if (!ChangeText("INSERT", &text, &refused)) return refused ? GXE_NOTAVAILABLE : GX_OK;
  return RunChange("InsertRow", text, false, needData);
}

HRESULT GXORCL2ResultSet::UpdateRow(unsigned long* needData) {
  if (!needData) return Refuse(GXM_ORCL2_BADARGUMENT, GXE_CF_POINTER, "updateRow");
  *needData = 2;
  std::string text;
  bool refused = false;
  if (!ChangeText("UPDATE", &text, &refused)) return refused ? GXE_NOTAVAILABLE : GX_OK;
  if (m_cda) FlushLongData();
  return RunChange("UpdateRow", text, true, needData);
}

HRESULT GXORCL2ResultSet::DeleteRow() {
  std::string text;
  bool refused = false;
  // For a delete the only way to fail is a refused table name, so the flag needs no look.
  if (!ChangeText("DELETE", &text, &refused)) return GXE_NOTAVAILABLE;
  return RunChange("DeleteRow", text, true, nullptr);
}

// Tells the caller which column wants data next, 0 meaning none. After *needData came back as 1,
// the caller alternates between this and UpdateBlobPiece until 0 appears.
HRESULT GXORCL2ResultSet::GetBlobColumn(unsigned long* out) {
  if (!out) return Refuse(GXM_ORCL2_BADARGUMENT, GXE_CF_POINTER, "GetLongColumnIndex");
  *out = 0;
  if (!m_piecePending) return GX_OK;
  void* context = nullptr;
  uint32_t iteration = 0, index = 0;
  if (ogetpi(m_writer.get(), &m_pieceType, &context, &iteration, &index) != 0) {
    DSORCL2LogError(m_module.get(), m_conn->Lda(), m_conn->Hda(), m_writer.get(), "GetLongColumnIndex ogetpi()",
                    m_error.get());
    return GXE_NOTAVAILABLE;
  }
  *out = static_cast<unsigned long>(reinterpret_cast<uintptr_t>(context));
  return GX_OK;
}

// Sends one piece and lets the waiting oexec go on. A negative length ends the current column's
// value with an empty last piece; a length of 0 or more sends that many bytes as the kind of piece
// Oracle last asked for.
HRESULT GXORCL2ResultSet::UpdateBlobPiece(const unsigned char* bytes, int length) {
  if (!m_piecePending || !m_writer) return GXE_NOTAVAILABLE;
  cda_def* writer = m_writer.get();
  auto failed = [&](const char* label) {
    DSORCL2LogError(m_module.get(), m_conn->Lda(), m_conn->Hda(), writer, label, m_error.get());
    return GXE_NOTAVAILABLE;
  };
  uint8_t piece = m_pieceType;
  // osetpi takes the address of size and of the bytes, so both must stay alive until the oexec
  // below has returned.
  uint32_t size = length < 0 ? 0 : static_cast<uint32_t>(length);
  if (length < 0) piece = GXOCI_LAST_PIECE;
  if (osetpi(writer, piece, const_cast<unsigned char*>(bytes), &size) != 0) return failed("updateBlobPiece osetpi()");
  // Success means that the whole statement has run, with no stream column still waiting.
  if (oexec(writer) == 0) {
    m_piecePending = false;
    return GX_OK;
  }
  if (writer->rc != kNeedPiece) return failed("updateBlobPiece oexec()");
  void* context = nullptr;
  uint32_t iteration = 0, index = 0;
  // Fetches the kind of the next piece, which may continue this column or begin another stream
  // column.
  if (ogetpi(writer, &m_pieceType, &context, &iteration, &index) != 0) return failed("updateBlobPiece ogetpi()");
  return GX_OK;
}
