// Test control of the client library (tests only): procedures that anonymous
// blocks call, scripted answers and failures of calls, delays, the log of
// parsed texts and call counts, database users, grants and the banner.
#pragma once

#include "oci7.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace gxoci_test {

struct Value {
  enum Kind { Null, Int, Real, Text, Blob };
  Kind kind = Null;
  int64_t i = 0;
  double r = 0;
  std::string s;  // Text and Blob

  static Value null() { return {}; }
  static Value integer(int64_t v) { Value x; x.kind = Int; x.i = v; return x; }
  static Value real(double v) { Value x; x.kind = Real; x.r = v; return x; }
  static Value text(std::string v) { Value x; x.kind = Text; x.s = std::move(v); return x; }
};

// One call of a registered procedure: its arguments in order (OUT ones come
// in null), and for a function its result. A procedure returns 0, or a code
// whose text (from `error`) the caller reads through oerhms.
struct Call {
  std::vector<Value> args;
  Value result;
  std::string error;
};

enum Mode { In = 1, Out = 2, InOut = 3 };
using Procedure = std::function<int(Call&)>;

// Registers (or replaces) a procedure, called as "BEGIN name(:a, ...); END;",
// or a function, called as "BEGIN :r := name(...); END;". Names ignore case
// and may hold dots.
GXOCI_API void register_procedure(const std::string& name, std::vector<Mode> modes, Procedure body);
GXOCI_API void register_function(const std::string& name, std::vector<Mode> modes, Procedure body);

// The next logons answer these codes in turn (0: log on as usual).
GXOCI_API void script_logons(std::vector<int> codes);
// The next call of `call` (its name, "oexec", "ofen", ...) fails with `code`
// without doing anything.
GXOCI_API void fail_next(const std::string& call, int code);
// The next call of `call` waits `milliseconds` first.
GXOCI_API void delay_next(const std::string& call, int milliseconds);

// Texts given to oparse, in order, as they were given.
GXOCI_API std::vector<std::string> parsed_texts();
// Calls of `call` since the last reset.
GXOCI_API int calls(const std::string& call);
// Forgets procedures, scripts, failures, delays, the log and the counts.
GXOCI_API void reset();

// Adds (or replaces) a user of the database file `db_path`, making the
// users table when there is none. The password is stored as a salted hash.
// Returns 0, or SQLite's result code.
GXOCI_API int add_user(const std::string& db_path, const std::string& user, const std::string& password);

// Records in the database file a grant the dictionary lists: of a table
// (all_tab_privs) or, with a column, of a column (all_col_privs). An empty
// grantor stands for the owner, the user logged on. Returns 0 or SQLite's code.
GXOCI_API int grant(const std::string& db_path, const std::string& table, const std::string& privilege,
                    const std::string& grantee, const std::string& column = {}, bool grantable = false,
                    const std::string& grantor = {});
// Sets the banner v$version shows for the database file.
GXOCI_API int set_banner(const std::string& db_path, const std::string& text);

}  // namespace gxoci_test
