// The conversion of one statement of the portable SQL dialect for a named
// database: parse, drop AS, rewrite the outer joins, remove comments. It keeps
// no state between calls, so any number of threads convert at once.
#pragma once

#include <string>
#include <string_view>

namespace gx::sqlparse {

// The translation of `statement` for the database `dbName`. A statement the
// grammar refuses (or one with too many join markers) comes back as it was,
// less its comments. So does one whose outer joins the target's form cannot
// express faithfully; then *refused (when given) is set, and the caller
// must not run the statement. Throws std::bad_alloc when memory runs out.
std::string ConvertStatement(std::string_view dbName, std::string_view statement, bool* refused = nullptr);

}  // namespace gx::sqlparse
