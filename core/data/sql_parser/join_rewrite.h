// Outer-join rewriting: turns the "(+)" markers of an accepted statement into
// the outer-join syntax of the target database, by searching and editing the
// text (the parse tree is not used; the parse only gives the marker counts).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace gx::sqlparse {

enum class JoinFamily {
  None,          // markers stay
  StarEquals,    // a *= b, a =* b
  OuterKeyword,  // OUTER before the marked table in the FROM list
  JoinOn,        // a LEFT OUTER JOIN ... ON for each marked table (join_on_rewrite.h)
};

// The family a database name asks for (case-sensitive searches, in order:
// "SQL Server", "SQLServer", "Sybase"; "Informix"; "db2", "DB2").
JoinFamily JoinFamilyOf(std::string_view dbName);

// True when the database takes no AS ("sql server", "sqlserver", "sybase",
// "db2", case-sensitive).
bool DropsAs(std::string_view dbName);

// A statement whose text holds more markers than this is not rewritten (it
// is passed on as refused), which keeps the backward searches of each marker
// to a bounded multiple of the text's length.
inline constexpr size_t kMaxJoinMarkers = 256;

enum class JoinRewrite {
  Done,     // rewritten, or nothing to rewrite
  TooMany,  // more than kMaxJoinMarkers markers: `text` untouched
  Refused,  // the statement's meaning cannot be kept (join_on_rewrite.h): `text` untouched
};

// Runs the right rewrite when `rightMarkers` > 0, then the left one when
// `leftMarkers` > 0; the JoinOn family rewrites every marker at once.
JoinRewrite ReplaceJoins(std::string& text, JoinFamily family, unsigned rightMarkers, unsigned leftMarkers);

}  // namespace gx::sqlparse
