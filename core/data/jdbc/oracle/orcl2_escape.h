// The JDBC escape syntax of an SQL text in Oracle's SQL, outside quoted
// texts and comments:
//
//   {fn name(args)}        name(args): the scalar functions' names are
//                          Oracle's own (an unknown name is written as given)
//   {dt 'date'} {dt 'time'}  TO_DATE('YYYY-MM-DD HH24:MI:SS' form, or the time
//                          alone with 'HH24:MI:SS')
//   {escape 'c'}           ESCAPE 'c', in place
//   {oj t1 LEFT OUTER JOIN t2 ON cond}   the tables in place of the escape,
//                          each condition a WHERE condition whose last column
//                          is marked optional: "cond ( + )"; beside an
//                          existing WHERE clause, that clause is kept whole
//                          in parentheses and the conditions are added to it
//   {d ...} {t ...} {ts ...} and any other brace: as they stand
//
// Newlines become blanks (not those that end a "--" comment).
#pragma once

#include <string>

#include "gx/types.h"

namespace orcl2 {

// Bounds of an outer-join escape: at most this many tables, names and
// conditions shorter than these.
constexpr size_t GX_ORCL2_OJ_TABLES = 100;
constexpr size_t GX_ORCL2_OJ_NAME = 100;
constexpr size_t GX_ORCL2_OJ_CONDITION = 254;

// 0; GXE_NOTAVAILABLE for an outer-join escape that cannot be read (no ON, no
// closing brace) or is beyond the bounds.
HRESULT EscapeSql(const std::string& in, std::string* out);

// The function's Oracle name when the escape tables know `name` (exactly,
// case included); false otherwise.
bool GetNativeFunction(const std::string& name, std::string* out);

}  // namespace orcl2
