// The outer joins of the "db2" family: every marked table of a statement
// becomes a LEFT OUTER JOIN of its own with its marked conditions as the ON
// condition, in an order in which each ON condition names only tables
// joined before it; the other conditions stay in the WHERE clause, so they
// still filter the joined rows as the portable statement means. The tables
// that are not outer-joined are joined with CROSS JOIN (their conditions
// are in the WHERE clause as before).
//
//   SELECT ... FROM a, b, c WHERE a.id = b.aid(+) AND b.id = c.bid(+) AND a.k > 1
//   SELECT ... FROM a LEFT OUTER JOIN b ON a.id = b.aid LEFT OUTER JOIN c ON b.id = c.bid WHERE a.k > 1
//
// A statement whose meaning this cannot keep is refused: markers outside the
// top-level WHERE clause of one plain SELECT (a subquery, a union), a FROM
// entry that is not a table with an optional alias, a marked condition with
// OR or an unqualified column, markers of two tables in one condition,
// tables outer-joined to each other or every table marked, a marked table
// that depends on a name not in the FROM list, and "SELECT *" when the order
// of the tables must change.
#pragma once

#include <string>

namespace gx::sqlparse {

// Rewrites `text` in place; false, with `text` untouched, when refused.
bool RewriteJoinsOn(std::string& text);

}  // namespace gx::sqlparse
