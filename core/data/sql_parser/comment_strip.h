// Removing comments from a translated statement, in three passes over the
// text: block comments "/* … */", brace blocks "{ … }", and line comments
// "-- …" with their line end. A removed comment leaves no blank behind.
//
// Quoted texts ('…' with '' inside, "…") are never looked into, so a value
// can neither start nor end a comment; each pass also steps over the comments
// of the other kinds whole, so a quote inside a comment does not open a text.
// Brace blocks stop at the first ODBC escape ({call, {?=call, {fn, {d, {t,
// {ts, {oj, {escape): it and every later brace block stay. A "/*" without
// "*/" and a "--" without a line end stay, with the rest of the text.
#pragma once

#include <string>

namespace gx::sqlparse {

void StripComments(std::string& text);

}  // namespace gx::sqlparse
