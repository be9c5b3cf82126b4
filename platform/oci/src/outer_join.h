// Queries that mark outer joins with "(+)" in their WHERE clause, turned into
// LEFT JOINs: "SELECT ... FROM a, b WHERE a.x = b.x (+) AND a.y > 1" becomes
// "SELECT ... FROM a LEFT JOIN b ON (a.x = b.x) WHERE a.y > 1". Only the
// plain form is taken: a FROM list of tables (with aliases), conditions joined
// by AND, each marked one an equality whose marked side is a qualified column
// of one table. Anything else holding the marker is refused.
#pragma once

#include "sql_lexer.h"

#include <string>
#include <vector>

namespace gxoci {

struct RewriteError;

// True when the tokens hold the marker: '(' '+' ')', blanks allowed between.
bool has_outer_join_marker(const std::vector<Token>& tokens);

// Rewrites the query in `tokens` (a SELECT holding the marker) into `out`:
// tokens of the input and tokens of static text. On refusal sets `err`.
bool rewrite_outer_joins(const std::vector<Token>& tokens, std::vector<Token>& out, RewriteError& err);

}  // namespace gxoci
