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

}  // namespace syb2
