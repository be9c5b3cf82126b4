// The open string of the driver's PostgreSQL switch: "DSN=<name>;UID=<user>;
// PWD=<password>", the parts in any order and their names in any case.
#pragma once

#include <string>

// The parts, each at most 255 characters; false for a string without DSN,
// a part without '=', a name the switch does not know, or a DSN holding
// '{', '}' or '='. The values are used as values, never as connect text.
bool GXODBC2PgParseOpen(const std::string& info, std::string* dsn, std::string* user, std::string* password);
