// The SQL text helpers of the driver's statements.
#pragma once

#include <string>

namespace syb2 {

// The JDBC date and time escapes of `in` as Transact-SQL literals: "{d
// ...}", "{t ...}" and "{ts ...}" (through the kit's date reader, up to the
// next '}' or the end) become '<yyyy-mm-dd hh:mm:ss>' or, without a date,
// '<hh:mm:ss>' (each field reduced into its range); any other '{' is left
// out. The rest is copied as it stands.
void EscapeSql(const std::string& in, std::string* out);

// The one table of a simple query ("SELECT list FROM t [hints] [alias]
// [WHERE ...]", tokens between blanks and tabs, keywords in any case, the
// table the token after the first FROM);
// empty for any other text: another first word, a list of tables or a
// join (a ',' in the table's place or after the table or its alias). The
// hints INDEX, PREFETCH, LRU, MRU, HOLDLOCK, NOHOLDLOCK, SHARED and
// PARALLEL are passed over with their arguments.
std::string GetSybTableName(const std::string& sql);

}  // namespace syb2
