/*
 * Moves the marked conditions of a SELECT into LEFT JOIN clauses by rearranging tokens, without
 * building a syntax tree. The steps run in a fixed order, as each reads the token indexes stored
 * by the ones before: clause positions, tables of the FROM list, conditions of the WHERE clause,
 * join order, output. A step that refuses the query fills the error and returns false, which ends
 * the rewrite. The output is first touched when every check has passed, so a refusal leaves it as
 * it was.
 */
#include "outer_join.h"

#include "ora_codes.h"
#include "sql_rewrite.h"

#include <string_view>

namespace gxoci {
namespace {

// SQLite joins at most 64 tables in one query.
constexpr size_t kMaxJoinTables = 64;

// Indexes into the input tokens, so a range stays meaningful only while that vector is unchanged.
struct Range {
  size_t begin = 0, end = 0;  // token indexes, end excluded
};

// One entry of the FROM list. read_from_list() fills the tokens and the key, condition() the join
// details, and order_tables() sets `placed`. conds and marker_spans run in parallel: the span at
// index c lies inside the condition at index c, so the two must grow together.
struct Table {
  Range tokens;
  std::string key;  // the alias, else the table name, in upper case
  bool optional = false;
  bool placed = false;
  std::vector<size_t> deps;   // tables an ON condition of this one reads
  std::vector<Range> conds;   // its ON conditions, without the marker
  std::vector<std::pair<size_t, size_t>> marker_spans;  // marker token ranges inside conds
};

std::string upper(std::string_view s) {
  std::string u(s);
  for (auto& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

// Keywords are words too, so callers that must not take JOIN or ON for a name have to exclude
// them.
bool is_name(const Token& t) { return t.kind == TokenKind::Word || t.kind == TokenKind::Quoted; }

// A quoted name is folded to upper case, so "Emp" gets the key EMP and is matched without regard
// to case.
std::string name_key(const Token& t) { return t.kind == TokenKind::Word ? t.name : upper(t.name); }

// The working state of one rewrite. It keeps references to the tokens and the error, so both must
// outlive it, and its lists are never reset, so one object serves one call of rewrite().
class Query {
 public:
  Query(const std::vector<Token>& t, RewriteError& err) : t_(t), err_(err) {}

  bool rewrite(std::vector<Token>& out) {
    if (!find_clauses() || !read_from_list() || !read_where()) return false;
    if (!order_tables()) return false;
    emit(out);
    return true;
  }

 private:
  // Index of the first token from `i` on that is not blank, or `end`. A start beyond `end` comes
  // back unchanged, which is why callers test with >= and not ==.
  size_t next(size_t i, size_t end) const {
    while (i < end && t_[i].kind == TokenKind::Space) ++i;
    return i;
  }

  // The marker starting at `i` ('(' '+' ')' with blanks between); sets `after`.
  bool marker(size_t i, size_t end, size_t& after) const {
    // `after` is set only on success; it is the index just past ')'. Loops that skip a marker set
    // i to after - 1, because their own ++i adds the last step.
    if (i >= end || !t_[i].punct('(')) return false;
    const size_t plus = next(i + 1, end);
    if (plus >= end || !t_[plus].punct('+')) return false;
    const size_t close = next(plus + 1, end);
    if (close >= end || !t_[close].punct(')')) return false;
    after = close + 1;
    return true;
  }

  // Returns false so that callers can fail and return in one statement. A position past the last
  // token is reported at the last token, and an empty input at offset 0.
  bool fail(int code, size_t at, std::string text) {
    err_.code = code;
    err_.offset = at < t_.size() ? t_[at].offset : (t_.empty() ? 0 : t_.back().offset);
    err_.message = std::move(text);
    return false;
  }
  bool refuse(size_t at, const char* why) {
    return fail(kOuterJoinOr, at, std::string("outer join operator (+) not allowed here: ") + why);
  }

  // Finds SELECT, the top-level FROM and WHERE and where the clauses after
  // WHERE start; a marker anywhere but at the top level of WHERE is refused.
  bool find_clauses() {
    const size_t first = next(0, t_.size());
    if (first >= t_.size() || !t_[first].is("SELECT")) return refuse(first, "only in a plain SELECT");
    int depth = 0;
    // Starting after SELECT keeps index 0 out of reach for FROM, WHERE and the tail, so 0 can mean
    // "not found" in from_, where_ and tail_.
    for (size_t i = first + 1; i < t_.size(); ++i) {
      size_t after;
      if (marker(i, t_.size(), after)) {
        // This stops markers before WHERE and after its end. One nested in parentheses inside
        // WHERE passes here and is judged in condition(), which knows whether the parentheses
        // merely wrap the whole condition.
        if (!where_ || tail_) return refuse(i, "only in the conditions of the WHERE clause");
        i = after - 1;
        continue;
      }
      const Token& k = t_[i];
      if (k.punct('(')) ++depth;
      if (k.punct(')')) --depth;
      // Keywords inside parentheses belong to subqueries or function calls: the FROM in
      // EXTRACT(YEAR FROM d) must not be taken for the clause.
      if (depth != 0 || k.kind != TokenKind::Word) continue;
      if (k.is("FROM") && !from_) {
        from_ = i;
      } else if (k.is("WHERE") && from_ && !where_ && !tail_) {
        where_ = i;
      } else if (from_ && !tail_ &&
                 (k.is("GROUP") || k.is("HAVING") || k.is("ORDER") || k.is("UNION") || k.is("INTERSECT") ||
                  k.is("EXCEPT") || k.is("MINUS") || k.is("FOR") || k.is("LIMIT"))) {
        if (k.is("UNION") || k.is("INTERSECT") || k.is("EXCEPT") || k.is("MINUS"))
          return refuse(i, "only in a query of one SELECT");
        tail_ = i;
      } else if (where_ && !tail_ && k.is("OR")) {
        return refuse(i, "not in a WHERE clause joined by OR (ORA-01719: operand of OR or IN)");
      }
    }
    if (!from_ || !where_) return refuse(first, "only in the WHERE clause");
    return true;
  }

  // Reads entries of the form name, qualifier.name, or either with an alias, separated by commas,
  // up to WHERE. "s.orders o" gets the key O and "s.orders" the key ORDERS. Explicit joins and
  // subqueries are refused.
  bool read_from_list() {
    const size_t end = where_;
    size_t i = from_ + 1;
    for (;;) {
      Table table;
      size_t k = next(i, end);
      table.tokens.begin = k;
      if (k >= end || !is_name(t_[k])) return refuse(k, "only over a FROM list of plain tables");
      const Token* name = &t_[k];
      k = next(k + 1, end);
      if (k < end && t_[k].punct('.')) {
        k = next(k + 1, end);
        if (k >= end || !is_name(t_[k])) return refuse(k, "only over a FROM list of plain tables");
        name = &t_[k];
        k = next(k + 1, end);
      }
      table.key = name_key(*name);
      // A following name is the alias unless it begins a join. Such a keyword is left in place,
      // and the comma test below then refuses it.
      if (k < end && is_name(t_[k]) && !t_[k].is("JOIN") && !t_[k].is("LEFT") && !t_[k].is("INNER") &&
          !t_[k].is("CROSS") && !t_[k].is("NATURAL") && !t_[k].is("ON") && !t_[k].is("USING")) {
        table.key = name_key(t_[k]);
        k = next(k + 1, end);
      }
      table.tokens.end = k;
      // Trailing blanks are cut so that emit() can put its own separators right after the table.
      while (table.tokens.end > table.tokens.begin && t_[table.tokens.end - 1].kind == TokenKind::Space)
        --table.tokens.end;
      if (tables_.size() >= kMaxJoinTables) return refuse(k, "over at most 64 tables");
      // Equal keys would make a qualifier ambiguous, since find_table() returns the first match; a
      // table listed twice needs an alias.
      for (const Table& other : tables_)
        if (other.key == table.key) return refuse(table.tokens.begin, "over tables named apart");
      tables_.push_back(std::move(table));
      if (k >= end) break;
      if (!t_[k].punct(',')) return refuse(k, "only over a FROM list of plain tables");
      i = k + 1;
    }
    return true;
  }

  // Index of the table with this alias or name, or -1. Once a table has an alias, its own name no
  // longer matches.
  long find_table(const Token& qualifier) const {
    const std::string key = name_key(qualifier);
    for (size_t n = 0; n < tables_.size(); ++n)
      if (tables_[n].key == key) return static_cast<long>(n);
    return -1;
  }

  // Splits the WHERE clause at its top-level ANDs (not BETWEEN's) and sorts
  // the conditions into join conditions and the rest.
  bool read_where() {
    const size_t end = tail_ ? tail_ : t_.size();
    size_t start = where_ + 1;
    int depth = 0;
    bool between = false;
    // The extra pass at i == end closes the last condition, which has no AND after it.
    for (size_t i = start; i <= end; ++i) {
      if (i < end) {
        size_t after;
        if (marker(i, end, after)) {
          i = after - 1;
          continue;
        }
        const Token& k = t_[i];
        if (k.punct('(')) ++depth;
        if (k.punct(')')) --depth;
        if (depth != 0) continue;
        if (k.is("BETWEEN")) between = true;
        if (!k.is("AND")) continue;
        // The first AND after BETWEEN belongs to it. In "a.x BETWEEN 1 AND 5 AND a.y = 2" the
        // first AND clears the flag and the second one splits.
        if (between) {
          between = false;
          continue;
        }
      }
      if (!condition({start, i})) return false;
      start = i + 1;
    }
    return true;
  }

  Range trim(Range r) const {
    while (r.begin < r.end && t_[r.begin].kind == TokenKind::Space) ++r.begin;
    while (r.end > r.begin && t_[r.end - 1].kind == TokenKind::Space) --r.end;
    return r;
  }

  // The closing parenthesis of the one opening at `open`, or `end`.
  size_t closing(size_t open, size_t end) const {
    int depth = 0;
    for (size_t i = open; i < end; ++i) {
      if (t_[i].punct('(')) ++depth;
      if (t_[i].punct(')') && --depth == 0) return i;
    }
    return end;
  }

  // Checks one condition and files it. Without a marker it goes to rest_ unchanged; with one it
  // becomes an ON condition of the marked table. An unmarked condition on an outer-joined table
  // therefore stays in WHERE and filters after the join.
  bool condition(Range whole) {
    whole = trim(whole);
    if (whole.begin >= whole.end) return refuse(whole.begin, "between conditions joined by AND");
    Range r = whole;
    // drop parentheses around the whole condition, unless they are a marker
    for (;;) {
      size_t after;
      if (r.end - r.begin < 2 || !t_[r.begin].punct('(') || marker(r.begin, r.end, after)) break;
      // The first parenthesis must close at the very end to be dropped: "(a.x = b.x (+))" loses
      // its pair, "(a.x) = (b.x)" keeps both.
      if (closing(r.begin, r.end) != r.end - 1) break;
      r = trim({r.begin + 1, r.end - 1});
    }
    std::vector<size_t> markers;
    // Holds three states: r.end while no '=' has been seen, r.begin once the condition is known
    // not to be a plain equality, and otherwise the index of the one '='.
    size_t equals = r.end;
    int depth = 0;
    for (size_t i = r.begin; i < r.end; ++i) {
      size_t after;
      if (marker(i, r.end, after)) {
        if (depth != 0) return refuse(i, "only on a column of an equality");
        markers.push_back(i);
        i = after - 1;
        continue;
      }
      const Token& k = t_[i];
      if (k.punct('(')) ++depth;
      if (k.punct(')')) --depth;
      if (depth != 0) continue;
      if (k.is("OR") || k.is("IN")) return refuse(i, "not in an operand of OR or IN (ORA-01719)");
      if (k.punct('=') && equals == r.end) equals = i;
      else if (k.punct('=') || k.punct('<') || k.punct('>') || k.punct('!') || k.is("LIKE") || k.is("BETWEEN") ||
               k.is("IS") || k.is("NOT") || k.is("EXISTS"))
        equals = r.begin;  // not a plain equality
    }
    if (markers.empty()) {
      rest_.push_back(whole);
      return true;
    }
    if (markers.size() > 1)
      return fail(kOuterJoinOnePredicate, markers[1], "a predicate may reference only one outer-joined table");
    if (equals == r.end || equals == r.begin) return refuse(markers[0], "only in an equality of two sides");
    const size_t mark = markers[0];
    size_t mark_end = mark;
    marker(mark, r.end, mark_end);
    const bool left_marked = mark < equals;
    // Between the marker and the '=', or the end of the condition when the marker is on the right,
    // only blanks may stand. "b.x (+) + 1 = a.x" is refused.
    if (left_marked ? next(mark_end, r.end) != equals : next(mark_end, r.end) != r.end)
      return refuse(mark, "right after the column it marks");
    // the marked side: qualifier '.' column
    const Range side = trim(left_marked ? Range{r.begin, mark} : Range{equals + 1, mark});
    // Exactly three parts are taken: with "s.b.x" the scan stops at b and finds more tokens after
    // it, so the condition is refused.
    const size_t q = side.begin, dot = next(q + 1, side.end), col = next(dot + 1, side.end);
    if (q >= side.end || !is_name(t_[q]) || dot >= side.end || !t_[dot].punct('.') || col >= side.end ||
        !is_name(t_[col]) || next(col + 1, side.end) != side.end)
      return refuse(side.begin, "after a column qualified by its table");
    const long optional = find_table(t_[q]);
    if (optional < 0) return refuse(q, "after a column of a table of the FROM list");
    Table& table = tables_[static_cast<size_t>(optional)];
    // One marked condition is enough to make the table optional, and further ones for the same
    // table add to its ON clause.
    table.optional = true;
    const Range other = left_marked ? Range{equals + 1, r.end} : Range{r.begin, equals};
    for (size_t i = other.begin; i < other.end; ++i) {
      if (!is_name(t_[i])) continue;
      const size_t d = next(i + 1, other.end);
      if (d >= other.end || !t_[d].punct('.')) continue;
      // Tables read on the other side must be joined earlier: "a.x + c.y = b.z (+)" makes b depend
      // on a and c. The marked table itself is left out, since waiting for itself it could never
      // be placed.
      const long dep = find_table(t_[i]);
      if (dep >= 0 && dep != optional) table.deps.push_back(static_cast<size_t>(dep));
    }
    // The condition is stored without its outer parentheses, because emit() adds a pair of its
    // own.
    table.conds.push_back(r);
    table.marker_spans.emplace_back(mark, mark_end);
    return true;
  }

  // Tables that are never the marked side first, in their order; then each
  // marked table once the tables its conditions read are placed.
  bool order_tables() {
    for (size_t n = 0; n < tables_.size(); ++n)
      if (!tables_[n].optional) tables_[n].placed = true, base_.push_back(n);
    // A LEFT JOIN needs something on its left. "a.x = b.x (+) AND b.y = a.y (+)" over just a and b
    // marks both and ends here.
    if (base_.empty()) return fail(kOuterJoinTwoTables, from_, "two tables cannot be outer-joined to each other");
    for (;;) {
      bool progress = false, left = false;
      for (size_t n = 0; n < tables_.size(); ++n) {
        Table& table = tables_[n];
        if (table.placed) continue;
        bool ready = true;
        // A table placed earlier in the same pass counts at once. For FROM c, b, a with b
        // depending on a and c on b, the first pass places b and the second c.
        for (size_t d : table.deps) ready = ready && tables_[d].placed;
        if (!ready) {
          left = true;
          continue;
        }
        table.placed = true;
        joined_.push_back(n);
        progress = true;
      }
      if (!left) return true;
      // A pass that places nothing would repeat forever; the tables left over wait for each other
      // in a circle.
      if (!progress) return fail(kOuterJoinTwoTables, where_, "two tables cannot be outer-joined to each other");
    }
  }

  // Adds text that is not in the input. The callers pass string literals, so a token that merely
  // views its text stays valid, and `at` lends it the offset of a nearby input token.
  void text(std::vector<Token>& out, std::string_view s, size_t at) const {
    out.push_back(Token{TokenKind::Space, s, at < t_.size() ? t_[at].offset : 0, {}});
  }
  void copy(std::vector<Token>& out, Range r) const {
    for (size_t i = r.begin; i < r.end; ++i) out.push_back(t_[i]);
  }

  // Writes the select list, the unmarked tables, the joins, the remaining conditions and the tail.
  // Tables come in placement order, so an ON clause finds the tables it depends on to its left.
  // `out` is cleared first and so must not be the input vector. If every condition was marked, no
  // WHERE is written.
  void emit(std::vector<Token>& out) const {
    out.clear();
    copy(out, {0, from_ + 1});
    text(out, " ", from_);
    for (size_t b = 0; b < base_.size(); ++b) {
      if (b) text(out, ", ", from_);
      copy(out, tables_[base_[b]].tokens);
    }
    for (size_t n : joined_) {
      const Table& table = tables_[n];
      text(out, " LEFT JOIN ", table.tokens.begin);
      copy(out, table.tokens);
      text(out, " ON ", table.tokens.begin);
      for (size_t c = 0; c < table.conds.size(); ++c) {
        if (c) text(out, " AND ", table.conds[c].begin);
        text(out, "(", table.conds[c].begin);
        // The condition is copied in two pieces around the marker, which leaves the marker out.
        const auto [mark, mark_end] = table.marker_spans[c];
        copy(out, {table.conds[c].begin, mark});
        copy(out, {mark_end, table.conds[c].end});
        text(out, ")", table.conds[c].end - 1);
      }
    }
    for (size_t c = 0; c < rest_.size(); ++c) {
      text(out, c ? " AND " : " WHERE ", rest_[c].begin);
      copy(out, rest_[c]);
    }
    if (tail_) {
      text(out, " ", tail_);
      copy(out, {tail_, t_.size()});
    }
  }

  const std::vector<Token>& t_;
  RewriteError& err_;
  size_t from_ = 0, where_ = 0, tail_ = 0;
  std::vector<Table> tables_;
  std::vector<size_t> base_, joined_;
  std::vector<Range> rest_;
};

}  // namespace

// Looks at the tokens alone, not at where they stand, so COUNT(+) in a select list also counts;
// the rewrite then refuses such a query.
bool has_outer_join_marker(const std::vector<Token>& t) {
  for (size_t i = 0; i < t.size(); ++i) {
    if (!t[i].punct('(')) continue;
    size_t k = i + 1;
    while (k < t.size() && t[k].kind == TokenKind::Space) ++k;
    if (k >= t.size() || !t[k].punct('+')) continue;
    ++k;
    while (k < t.size() && t[k].kind == TokenKind::Space) ++k;
    if (k < t.size() && t[k].punct(')')) return true;
  }
  return false;
}

bool rewrite_outer_joins(const std::vector<Token>& tokens, std::vector<Token>& out, RewriteError& err) {
  Query q(tokens, err);
  return q.rewrite(out);
}

}  // namespace gxoci
