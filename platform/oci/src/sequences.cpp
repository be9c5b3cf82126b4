/*
 * Draws, reads, creates and drops sequences, one row each in gxoci_sequences, through the login's
 * own SQLite connection. The row holds the next number to hand out, while the number last drawn
 * lives in the login's currval map, so CURRVAL works in a session only after its own NEXTVAL.
 * Every function checks the owner before it touches the table.
 */
#include "sequences.h"

#include "login.h"
#include "ora_codes.h"

#include "sqlite_query.h"

namespace gxoci {
namespace {

// The table stores no owner, so a name is accepted without one or with exactly the login's own
// user.
bool owner_matches(const Login& login, const std::string& owner) { return owner.empty() || owner == login.user(); }

}  // namespace

int sequence_next(Login& login, const std::string& owner, const std::string& name, int64_t& value, std::string& text) {
  if (!owner_matches(login, owner)) return kSequenceMissing;
  SqliteQuery read(login.db(), "SELECT next_value, increment, min_value, max_value, cycle FROM main.gxoci_sequences WHERE name = ?1");
  if (!read.ok()) return login.fail_from_sqlite();
  read.text(1, name);
  const int rc = read.step();
  if (rc != SQLITE_ROW) return rc == SQLITE_DONE ? kSequenceMissing : login.fail_from_sqlite();
  int64_t v = sqlite3_column_int64(*read, 0);
  const int64_t inc = sqlite3_column_int64(*read, 1);
  const int64_t lo = sqlite3_column_int64(*read, 2), hi = sqlite3_column_int64(*read, 3);
  const bool cycle = sqlite3_column_int(*read, 4) != 0;
  // next_value may lie one step past the limits, since the range is tested when a number is drawn
  // and not when the next one is stored. With limits 1 to 10 and increment 5 the draws are 1 and
  // 6; then the stored 11 fails here, or starts over at 1 with CYCLE.
  if (v > hi || v < lo) {
    if (!cycle) {
      text = "sequence " + name + ".NEXTVAL exceeds " + (inc > 0 ? "MAXVALUE" : "MINVALUE") +
             " and cannot be instantiated";
      return kSequenceExhausted;
    }
    v = inc > 0 ? lo : hi;
  }
  SqliteQuery write(login.db(), "UPDATE main.gxoci_sequences SET next_value = ?2 WHERE name = ?1");
  if (!write.ok()) return login.fail_from_sqlite();
  write.text(1, name);
  sqlite3_bind_int64(*write, 2, v + inc);  // bounded at creation, so this cannot overflow
  if (write.step() != SQLITE_DONE) return login.fail_from_sqlite();
  // Set after the update has succeeded, so a failed draw leaves CURRVAL as it was.
  login.currval[name] = v;
  value = v;
  return kOk;
}

int sequence_current(Login& login, const std::string& owner, const std::string& name, int64_t& value,
                     std::string& text) {
  if (!owner_matches(login, owner)) return kSequenceMissing;
  // The row is looked up although the value comes from memory, so a sequence that another session
  // dropped is not answered with an old number.
  SqliteQuery read(login.db(), "SELECT 1 FROM main.gxoci_sequences WHERE name = ?1");
  if (!read.ok()) return login.fail_from_sqlite();
  read.text(1, name);
  if (read.step() != SQLITE_ROW) return kSequenceMissing;
  auto it = login.currval.find(name);
  if (it == login.currval.end()) {
    text = "sequence " + name + ".CURRVAL is not yet defined in this session";
    return kCurrvalUndefined;
  }
  value = it->second;
  return kOk;
}

int create_sequence(Login& login, const SequenceOptions& o) {
  if (!owner_matches(login, o.owner)) return kNoTable;
  const int64_t inc = o.increment;
  // Defaults follow the direction: increment 1 runs from 1 up to kSequenceLimit and starts at 1,
  // increment -1 runs from -1 down to -kSequenceLimit and starts at -1.
  int64_t lo = o.has_min ? o.min : (inc > 0 ? 1 : -kSequenceLimit);
  int64_t hi = o.has_max ? o.max : (inc > 0 ? kSequenceLimit : -1);
  const int64_t start = o.has_start ? o.start : (inc > 0 ? lo : hi);
  auto in_bounds = [](int64_t v) { return v >= -kSequenceLimit && v <= kSequenceLimit; };
  if (inc == 0 || inc > kMaxIncrement || inc < -kMaxIncrement || !in_bounds(lo) || !in_bounds(hi) ||
      !in_bounds(start) || lo > hi || start < lo || start > hi) {
    login.fail(kInvalidSql, "sequence options out of range");
    return kInvalidSql;
  }
  // A sequence may not share its name with a table, view, index or trigger either. Schema names
  // are upper-cased for the comparison, o.name is compared as given.
  SqliteQuery used(login.db(),
             "SELECT 1 FROM main.sqlite_schema WHERE upper(name) = ?1 UNION ALL "
             "SELECT 1 FROM main.gxoci_sequences WHERE name = ?1");
  if (!used.ok()) return login.fail_from_sqlite();
  used.text(1, o.name);
  if (used.step() == SQLITE_ROW) return kNameUsed;
  SqliteQuery add(login.db(),
            "INSERT INTO main.gxoci_sequences(name, next_value, increment, min_value, max_value, cycle, cache) "
            "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
  if (!add.ok()) return login.fail_from_sqlite();
  add.text(1, o.name);
  sqlite3_bind_int64(*add, 2, start);
  sqlite3_bind_int64(*add, 3, inc);
  sqlite3_bind_int64(*add, 4, lo);
  sqlite3_bind_int64(*add, 5, hi);
  sqlite3_bind_int(*add, 6, o.cycle ? 1 : 0);
  sqlite3_bind_int64(*add, 7, o.cache);
  if (add.step() != SQLITE_DONE) return login.fail_from_sqlite();
  return kOk;
}

int drop_sequence(Login& login, const SequenceOptions& o) {
  if (!owner_matches(login, o.owner)) return kSequenceMissing;
  SqliteQuery drop(login.db(), "DELETE FROM main.gxoci_sequences WHERE name = ?1");
  if (!drop.ok()) return login.fail_from_sqlite();
  drop.text(1, o.name);
  if (drop.step() != SQLITE_DONE) return login.fail_from_sqlite();
  // Counts the rows of the delete just finished, so it must be read before the connection runs
  // another write.
  if (sqlite3_changes(login.db()) == 0) return kSequenceMissing;
  login.currval.erase(o.name);
  return kOk;
}

}  // namespace gxoci
