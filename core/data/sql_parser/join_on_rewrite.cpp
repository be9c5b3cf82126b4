/*
 * Turns a SELECT that marks outer-joined columns with "(+)" in its WHERE clause into one with LEFT
 * OUTER JOIN ... ON, joining the unmarked tables with CROSS JOIN. The text is cut into tokens
 * holding only ranges, and the stages work on token indices: find the clauses, read the FROM
 * entries, sort the conditions into plain ones and ON conditions, order the entries, write the new
 * text. Each stage needs the results of the one before, and the first that meets something it
 * cannot interpret ends the attempt, leaving the caller's text as it was.
 */
#include "join_on_rewrite.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <string_view>
#include <vector>

namespace gx::sqlparse {
namespace {

// A FROM list longer than this is not rewritten (the ordering is quadratic
// in the entries).
constexpr size_t kMaxFromEntries = 256;

// Marker is exactly the three characters "(+)"; written with blanks inside it becomes Open, Other,
// Close. Other is a single character, so "<=" gives two tokens.
enum class Kind { Word, Quoted, Marker, Open, Close, Comma, Star, Other };

struct Token {
  Kind kind;
  size_t begin, end;  // the text's range
  // A parenthesis carries the depth outside it, so a pair matches: in "f(a)" the depths are 0, 0,
  // 1, 0.
  int depth;          // parentheses around it
};

bool IsWordChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '$' || c == '#';
}

std::vector<Token> Tokens(const std::string& t) {
  std::vector<Token> out;
  int depth = 0;
  for (size_t i = 0; i < t.size();) {
    const char c = t[i];
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
      continue;
    }
    const size_t start = i;
    if (c == '\'' || c == '"') {
      for (++i; i < t.size(); ++i)
        if (t[i] == c) {
          if (i + 1 < t.size() && t[i + 1] == c) ++i;  // a doubled quote
          else break;
        }
      // At a closing quote this steps past it; in an unterminated text `i` is already at the end,
      // and the minimum keeps the range inside the text.
      i = std::min(i + 1, t.size());
      out.push_back({Kind::Quoted, start, i, depth});
    } else if (t.compare(i, 3, "(+)") == 0) {
      // Tested before the single parenthesis, which would otherwise take the "(" and raise the
      // depth.
      i += 3;
      out.push_back({Kind::Marker, start, i, depth});
    } else if (IsWordChar(c)) {
      while (i < t.size() && IsWordChar(t[i])) ++i;
      out.push_back({Kind::Word, start, i, depth});
    } else if (c == '(') {
      out.push_back({Kind::Open, start, ++i, depth++});
    } else if (c == ')') {
      // Kept at 0 for a surplus ")": with a negative depth no later keyword would count as
      // top-level.
      depth = std::max(0, depth - 1);
      out.push_back({Kind::Close, start, ++i, depth});
    } else {
      ++i;
      out.push_back({c == ',' ? Kind::Comma : c == '*' ? Kind::Star : Kind::Other, start, i, depth});
    }
  }
  return out;
}

bool SameWord(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

// Serves one Run. The tokens are offsets into m_text, so m_text must stay unchanged until Emit has
// copied everything it needs.
class Rewrite {
 public:
  explicit Rewrite(std::string& text) : m_text(text), m_tokens(Tokens(text)) {}

  // A statement without any marker can pass as well; its commas then become CROSS JOIN.
  bool Run() {
    if (!FindClauses() || !ReadFrom() || !ReadWhere() || !Order()) return false;
    Emit();
    return true;
  }

 private:
  struct Entry {
    size_t begin, end;         // the entry's text
    std::string name, alias;   // the table and its alias (may be empty)
    bool marked = false;
    // Indices into m_entries, not pointers, so they do not depend on where the vector keeps its
    // elements.
    std::vector<size_t> deps;  // entries its ON condition names
    std::vector<std::string> on;  // its conditions, markers removed
  };

  std::string_view Text(const Token& k) const { return std::string_view(m_text).substr(k.begin, k.end - k.begin); }
  // Only depth 0 counts, so the FROM of a subquery or inside a function's parentheses is not taken
  // for the clause. `i` must be a valid index.
  bool IsWord(size_t i, std::string_view w) const {
    return m_tokens[i].kind == Kind::Word && m_tokens[i].depth == 0 && SameWord(Text(m_tokens[i]), w);
  }

  // SELECT ... FROM (entries) WHERE (conditions) [tail], with every marker
  // at the top level of the conditions.
  bool FindClauses() {
    if (m_tokens.empty() || !IsWord(0, "SELECT")) return false;
    static constexpr std::string_view kTail[] = {"GROUP", "HAVING", "ORDER", "FOR", "FETCH", "OPTIMIZE", "LIMIT", "WITH"};
    static constexpr std::string_view kSets[] = {"UNION", "INTERSECT", "EXCEPT", "MINUS"};
    // The else-chain enforces the order FROM, WHERE, tail: a tail word counts only after WHERE,
    // and the first one found stays.
    for (size_t i = 0; i < m_tokens.size(); ++i) {
      for (std::string_view w : kSets)
        if (IsWord(i, w)) return false;
      if (m_from == npos && IsWord(i, "FROM")) m_from = i;
      else if (m_from != npos && m_where == npos && IsWord(i, "WHERE")) m_where = i;
      else if (m_where != npos && m_tail == npos)
        for (std::string_view w : kTail)
          if (IsWord(i, w)) m_tail = i;
    }
    if (m_from == npos || m_where == npos) return false;
    // One past the last token, so m_tail always bounds the conditions.
    if (m_tail == npos) m_tail = m_tokens.size();
    // A marker in the select list, in the tail or inside parentheses, as in "UPPER(c.name(+))",
    // refuses the statement.
    for (size_t i = 0; i < m_tokens.size(); ++i)
      if (m_tokens[i].kind == Kind::Marker && (i < m_where || i >= m_tail || m_tokens[i].depth != 0)) return false;
    return true;
  }

  // Each entry a table name with an optional alias, nothing else.
  bool ReadFrom() {
    size_t first = m_from + 1;
    // Runs up to and including WHERE, which closes the last entry as a comma closes the others.
    // "orders o, customers AS c" gives entries of 2 and 3 tokens; "a,,b" gives one of 0 and is
    // refused.
    for (size_t i = first; i <= m_where; ++i) {
      if (i < m_where && m_tokens[i].kind != Kind::Comma) continue;
      const size_t n = i - first;
      if (n < 1 || n > 3 || (n == 3 && !IsWord(first + 1, "AS"))) return false;
      // Subqueries and quoted names fail here because their tokens are not words; JOIN and ON
      // refuse a list that already uses join syntax.
      for (size_t k = first; k < i; ++k)
        if (m_tokens[k].kind != Kind::Word || IsWord(k, "JOIN") || IsWord(k, "ON")) return false;
      Entry e;
      e.begin = m_tokens[first].begin;
      e.end = m_tokens[i - 1].end;
      e.name = std::string(Text(m_tokens[first]));
      if (n >= 2) e.alias = std::string(Text(m_tokens[i - 1]));
      m_entries.push_back(std::move(e));
      if (m_entries.size() > kMaxFromEntries) return false;
      first = i + 1;
    }
    return !m_entries.empty();
  }

  // The entry a qualifier names (its alias, else its name or the name's
  // last part); npos for none.
  size_t EntryOf(std::string_view qualifier) const {
    // An alias hides the table name: "emp e" answers to "e" but not to "emp". Without an alias
    // "hr.emp" answers to "hr.emp" and "emp". The first match in FROM order wins.
    for (size_t e = 0; e < m_entries.size(); ++e) {
      const Entry& x = m_entries[e];
      if (!x.alias.empty()) {
        if (SameWord(x.alias, qualifier)) return e;
        continue;
      }
      std::string_view name = x.name;
      if (SameWord(name, qualifier)) return e;
      const size_t dot = name.rfind('.');
      if (dot != std::string_view::npos && SameWord(name.substr(dot + 1), qualifier)) return e;
    }
    return npos;
  }

  // The conditions at the top level of the WHERE clause, split at AND (the
  // AND of a BETWEEN excepted).
  bool ReadWhere() {
    size_t first = m_where + 1;
    bool between = false;
    // The pass at m_tail closes the last condition without reading a token there. In "a BETWEEN 1
    // AND 5 AND b = 2" the flag uses up the first AND, so the split comes after 5.
    for (size_t i = first; i <= m_tail; ++i) {
      if (i < m_tail) {
        if (IsWord(i, "BETWEEN")) between = true;
        if (!IsWord(i, "AND")) continue;
        if (between) {
          between = false;
          continue;
        }
      }
      if (i == first) return false;
      if (!ReadCondition(first, i)) return false;
      first = i + 1;
    }
    return true;
  }

  // Takes the tokens [first, end), which must not be empty. An unmarked condition keeps its text
  // and returns to the WHERE clause; a marked one moves to the ON list of its table.
  bool ReadCondition(size_t first, size_t end) {
    const std::string_view text =
        std::string_view(m_text).substr(m_tokens[first].begin, m_tokens[end - 1].end - m_tokens[first].begin);
    bool marked = false;
    for (size_t i = first; i < end; ++i) marked |= m_tokens[i].kind == Kind::Marker;
    if (!marked) {
      m_plain.emplace_back(text);
      return true;
    }
    // The marked table: the qualifier of the column before each marker.
    size_t table = npos;
    for (size_t i = first; i < end; ++i) {
      if (m_tokens[i].kind != Kind::Marker) continue;
      // In "o.id = c.order_id(+)" the word before the marker is "c.order_id", and its qualifier
      // "c" names the entry. A marker after anything but a qualified column is refused.
      if (i == first || m_tokens[i - 1].kind != Kind::Word) return false;
      const std::string_view column = Text(m_tokens[i - 1]);
      const size_t dot = column.rfind('.');
      if (dot == std::string_view::npos) return false;
      const size_t e = EntryOf(column.substr(0, dot));
      // All markers of one condition must name the same table; "a.x(+) = b.y(+)" is refused.
      if (e == npos || (table != npos && e != table)) return false;
      table = e;
    }
    // What else it names: qualified columns of other tables; an OR, or an
    // unqualified name that is no keyword or function, and its meaning is
    // not known for sure.
    static constexpr std::string_view kWords[] = {"NOT", "NULL", "IS", "LIKE", "IN", "BETWEEN", "AND", "ESCAPE"};
    std::vector<size_t> deps;
    for (size_t i = first; i < end; ++i) {
      const Token& k = m_tokens[i];
      if (k.kind != Kind::Word) continue;
      const std::string_view w = Text(k);
      if (SameWord(w, "OR")) return false;
      // Without this, the dot in 1.5 would make "1" look like a table qualifier.
      if (std::isdigit(static_cast<unsigned char>(w[0]))) continue;
      const size_t dot = w.rfind('.');
      if (dot == std::string_view::npos) {
        const bool function = i + 1 < end && m_tokens[i + 1].kind == Kind::Open;
        if (!function && std::none_of(std::begin(kWords), std::end(kWords), [&](std::string_view x) {
              return SameWord(x, w);
            }))
          return false;
        continue;
      }
      const size_t e = EntryOf(w.substr(0, dot));
      if (e == npos) return false;
      // The marked table itself is left out: as its own dependency it would wait for itself, and
      // Order could never place it.
      if (e != table && std::find(deps.begin(), deps.end(), e) == deps.end()) deps.push_back(e);
    }
    Entry& t = m_entries[table];
    t.marked = true;
    for (size_t d : deps)
      if (std::find(t.deps.begin(), t.deps.end(), d) == t.deps.end()) t.deps.push_back(d);
    // Copies the stretches between the markers, so "o.id = c.order_id(+)" becomes "o.id =
    // c.order_id". After a marker at the very end, the last stretch is empty.
    std::string on;
    size_t from = m_tokens[first].begin;
    for (size_t i = first; i < end; ++i) {
      if (m_tokens[i].kind != Kind::Marker) continue;
      on.append(m_text, from, m_tokens[i].begin - from);
      from = m_tokens[i].end;
    }
    on.append(m_text, from, m_tokens[end - 1].end - from);
    t.on.push_back(std::move(on));
    return true;
  }

  // Entries in FROM order where they may stand there: an outer-joined one
  // once every table its ON condition names is placed.
  bool Order() {
    std::vector<bool> placed(m_entries.size(), false);
    // Each round places the first entry that may stand next, or gives up, so the loop ends. For
    // "customers c, orders o" with c depending on o, the first round takes o and the second c:
    // m_order is {1, 0}.
    while (m_order.size() < m_entries.size()) {
      size_t pick = npos;
      for (size_t e = 0; e < m_entries.size() && pick == npos; ++e) {
        if (placed[e]) continue;
        const Entry& x = m_entries[e];
        // A marked entry also has to wait for a first table, even with no dependencies, since a
        // LEFT OUTER JOIN needs something on its left.
        if (!x.marked) pick = e;
        else if (!m_order.empty() && std::all_of(x.deps.begin(), x.deps.end(), [&](size_t d) { return placed[d]; }))
          pick = e;
      }
      if (pick == npos) return false;  // outer-joined to each other, or all marked
      placed[pick] = true;
      m_order.push_back(pick);
    }
    bool moved = false;
    for (size_t i = 0; i < m_order.size(); ++i) moved |= m_order[i] != i;
    if (moved)  // SELECT * would list the columns in another order
      for (size_t i = 1; i < m_from; ++i)
        if (m_tokens[i].kind == Kind::Star && m_tokens[i].depth == 0 &&
            (m_tokens[i - 1].kind != Kind::Other || m_text[m_tokens[i - 1].begin] != '.'))
          return false;
    return true;
  }

  // "SELECT o.id FROM orders o, customers c WHERE o.cust = c.id(+) AND o.total > 5" becomes
  // "SELECT o.id FROM orders o LEFT OUTER JOIN customers c ON o.cust = c.id WHERE o.total > 5".
  void Emit() {
    std::string out(m_text, 0, m_tokens[m_from].end);
    out.push_back(' ');
    for (size_t i = 0; i < m_order.size(); ++i) {
      const Entry& x = m_entries[m_order[i]];
      if (i > 0) out.append(x.marked ? " LEFT OUTER JOIN " : " CROSS JOIN ");
      out.append(m_text, x.begin, x.end - x.begin);
      // Order puts an unmarked entry first, so no ON condition is dropped by the test on `i`.
      // ReadCondition marks an entry only together with adding a condition, so ON is never left
      // empty.
      if (i > 0 && x.marked) {
        out.append(" ON ");
        for (size_t k = 0; k < x.on.size(); ++k) {
          if (k) out.append(" AND ");
          out.append(x.on[k]);
        }
      }
    }
    // If every condition moved to an ON, the loop does not run and no WHERE is written.
    for (size_t k = 0; k < m_plain.size(); ++k) {
      out.append(k ? " AND " : " WHERE ");
      out.append(m_plain[k]);
    }
    if (m_tail < m_tokens.size()) {
      out.push_back(' ');
      out.append(m_text, m_tokens[m_tail].begin, std::string::npos);
    }
    m_text = std::move(out);
  }

  static constexpr size_t npos = static_cast<size_t>(-1);
  std::string& m_text;
  const std::vector<Token> m_tokens;
  size_t m_from = npos, m_where = npos, m_tail = npos;
  std::vector<Entry> m_entries;
  std::vector<std::string> m_plain;
  // The FROM index for each output position.
  std::vector<size_t> m_order;
};

}  // namespace

bool RewriteJoinsOn(std::string& text) {
  // Working on a copy keeps the caller's text unchanged when the rewrite is refused, and also when
  // an allocation throws midway.
  std::string copy = text;
  if (!Rewrite(copy).Run()) return false;
  text = std::move(copy);
  return true;
}

}  // namespace gx::sqlparse
