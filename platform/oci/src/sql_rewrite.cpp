/*
 * Turns a statement into text that SQLite accepts, or into parsed fields where the text alone is
 * not enough. rewrite_statement lexes the text, classifies it by its leading words, reads the
 * names and options its kind needs and hands most kinds to build_sqlite_text, which copies the
 * tokens and replaces those SQLite would not understand. The helpers walk one token vector by
 * index through a Reader that skips blanks. Placeholders are numbered by name as they are met, and
 * placeholder_index finds such a number again. The kind must be set before the text is built,
 * because it decides which replacements apply.
 */
#include "sql_rewrite.h"

#include "ora_codes.h"
#include "outer_join.h"
#include "sqlite_query.h"

#include <cctype>
#include <charconv>

namespace gxoci {
namespace {

// Bounds-checked access to a vector it does not own. Past the end at() gives null and word() gives
// false, so callers can chain look-aheads without testing the size. It holds a reference, so edits
// to the vector show through, but indexes and pointers taken before an insertion may no longer
// fit.
class Reader {
 public:
  explicit Reader(const std::vector<Token>& t) : t_(t) {}
  // Index of the next token that is not blank, from `i` on.
  size_t next(size_t i) const {
    while (i < t_.size() && t_[i].kind == TokenKind::Space) ++i;
    return i;
  }
  const Token* at(size_t i) const { return i < t_.size() ? &t_[i] : nullptr; }
  bool word(size_t i, const char* w) const { return i < t_.size() && t_[i].is(w); }

 private:
  const std::vector<Token>& t_;
};

bool is_name(const Token* t) { return t && (t->kind == TokenKind::Word || t->kind == TokenKind::Quoted); }

// Reads "name" or "owner.name" from `i`; moves `i` past it.
bool read_object_name(const Reader& r, size_t& i, std::string& owner, std::string& name) {
  i = r.next(i);
  if (!is_name(r.at(i))) return false;
  name = r.at(i)->name;
  size_t j = r.next(i + 1);
  if (r.at(j) && r.at(j)->punct('.')) {
    const size_t k = r.next(j + 1);
    if (!is_name(r.at(k))) return false;
    // The first name turns out to be the owner: scott.emp gives owner SCOTT and name EMP. Without
    // a dot, owner keeps what the caller had in it.
    owner = name;
    name = r.at(k)->name;
    i = k + 1;
  } else {
    i = i + 1;
  }
  return true;
}

// The lexer delivers a sign as a token of its own, so "-5" and "- 5" both give -5.
bool read_integer(const Reader& r, size_t& i, int64_t& v) {
  i = r.next(i);
  bool negative = false;
  if (r.at(i) && (r.at(i)->punct('-') || r.at(i)->punct('+'))) {
    negative = r.at(i)->punct('-');
    i = r.next(i + 1);
  }
  const Token* t = r.at(i);
  if (!t || t->kind != TokenKind::Number) return false;
  const char* b = t->text.data();
  const char* e = b + t->text.size();
  auto res = std::from_chars(b, e, v);
  // The whole token must be consumed, so 1.5 and 1e3 are refused, as is a number too large for 64
  // bits.
  if (res.ec != std::errc() || res.ptr != e) return false;
  if (negative) v = -v;
  ++i;
  return true;
}

// Reads the name, then the options in whatever order they come. Ranges are not compared here:
// create_sequence does that, and it also fills in the defaults where has_start, has_min or has_max
// is false.
bool parse_create_sequence(const Reader& r, size_t i, const std::vector<Token>& t, SequenceOptions& s,
                           RewriteError& err) {
  if (!read_object_name(r, i, s.owner, s.name)) {
    err = {kInvalidSql, i < t.size() ? t[i].offset : 0, {}};
    return false;
  }
  for (i = r.next(i); i < t.size(); i = r.next(i)) {
    // Stays on the option's first word while i moves on, so an error points at the option and not
    // at its value.
    const Token& w = t[i];
    auto fail = [&] {
      err = {kInvalidSql, w.offset, {}};
      return false;
    };
    if (w.punct(';')) {
      ++i;
      continue;
    }
    if (w.is("START") || w.is("INCREMENT")) {
      const bool start = w.is("START");
      const size_t k = r.next(i + 1);
      if (!r.word(k, start ? "WITH" : "BY")) return fail();
      i = k + 1;
      int64_t v;
      if (!read_integer(r, i, v)) return fail();
      if (start) s.start = v, s.has_start = true;
      else s.increment = v;
      if (!start && v == 0) return fail();
    } else if (w.is("MINVALUE") || w.is("MAXVALUE") || w.is("CACHE")) {
      ++i;
      int64_t v;
      if (!read_integer(r, i, v)) return fail();
      if (w.is("MINVALUE")) s.min = v, s.has_min = true;
      else if (w.is("MAXVALUE")) s.max = v, s.has_max = true;
      else s.cache = v;
    } else if (w.is("NOMINVALUE") || w.is("NOMAXVALUE") || w.is("NOCACHE") || w.is("ORDER") ||
               w.is("NOORDER") || w.is("NOCYCLE")) {
      ++i;
    } else if (w.is("CYCLE")) {
      s.cycle = true;
      ++i;
    } else {
      return fail();
    }
  }
  return true;
}

// Kind of a statement from its leading words.
StatementKind classify(const Reader& r, size_t first) {
  const Token* t = r.at(first);
  if (!t || t->kind != TokenKind::Word) return StatementKind::Other;
  if (t->is("SELECT") || t->is("WITH")) return StatementKind::Query;
  if (t->is("INSERT")) return StatementKind::Insert;
  if (t->is("UPDATE")) return StatementKind::Update;
  if (t->is("DELETE")) return StatementKind::Delete;
  if (t->is("BEGIN") || t->is("DECLARE")) return StatementKind::Block;
  const size_t second = r.next(first + 1);
  if (t->is("COMMIT")) return StatementKind::Commit;
  // Going back to a savepoint does not end the transaction, so it is kept apart from a full
  // rollback.
  if (t->is("ROLLBACK")) return r.word(second, "TO") ? StatementKind::Other : StatementKind::Rollback;
  if (t->is("SAVEPOINT") || t->is("RELEASE")) return StatementKind::Other;
  if (t->is("CREATE")) {
    if (r.word(second, "SEQUENCE")) return StatementKind::CreateSequence;
    if (r.word(second, "OR")) return StatementKind::CreateOrReplace;  // checked further by the caller
    return StatementKind::Ddl;
  }
  if (t->is("DROP")) {
    if (r.word(second, "SEQUENCE")) return StatementKind::DropSequence;
    if (r.word(second, "TRIGGER")) return StatementKind::DropTrigger;
    if (r.word(second, "TABLE")) return StatementKind::DropTable;
    return StatementKind::Ddl;
  }
  if (t->is("ALTER")) {
    if (r.word(second, "TRIGGER")) return StatementKind::AlterTrigger;
    if (r.word(second, "TABLE")) return StatementKind::AlterTableTriggers;  // checked further by the caller
    return StatementKind::Ddl;
  }
  if (t->is("TRUNCATE")) return StatementKind::Ddl;
  if (t->is("SET") && r.word(second, "TRANSACTION")) return StatementKind::SetTransaction;
  return StatementKind::Other;
}

bool keyword_statement(const Token* t) {
  static const char* const kAllowed[] = {"SELECT",   "WITH",    "INSERT", "UPDATE",    "DELETE",
                                         "BEGIN",    "DECLARE", "COMMIT", "ROLLBACK",  "SAVEPOINT",
                                         "RELEASE",  "CREATE",  "DROP",   "ALTER",     "TRUNCATE",
                                         "SET"};
  if (!t || t->kind != TokenKind::Word) return false;
  for (const char* w : kAllowed)
    if (t->name == w) return true;
  return false;
}

// The same name gets the same number: :a, :b, :a give 1, 2, 1. emplace leaves an existing entry
// alone, and a new number is the list's size plus one, so placeholders[n - 1] is the name with
// number n.
size_t add_placeholder(Statement& st, const std::string& name) {
  auto [it, added] = st.placeholder_numbers.emplace(name, st.placeholders.size() + 1);
  if (added) st.placeholders.push_back(name);
  return it->second;
}

// SET TRANSACTION READ ONLY | READ WRITE | ISOLATION LEVEL READ COMMITTED |
// ISOLATION LEVEL SERIALIZABLE, from the word after TRANSACTION.
bool parse_set_transaction(const Reader& r, size_t i, const std::vector<Token>& t, Statement& st, RewriteError& err) {
  auto at = [&](size_t k) { return k < t.size() ? t[k].offset : (t.empty() ? 0 : t.back().offset); };
  // All four words are looked up at once. In a short statement the later indexes lie past the end,
  // where word() is false.
  const size_t a = r.next(i), b = r.next(a + 1), c = r.next(b + 1), d = r.next(c + 1);
  size_t end;
  if (r.word(a, "READ") && r.word(b, "ONLY")) {
    st.transaction = TransactionMode::ReadOnly, end = b + 1;
  } else if (r.word(a, "READ") && r.word(b, "WRITE")) {
    st.transaction = TransactionMode::ReadWrite, end = b + 1;
  } else if (r.word(a, "ISOLATION") && r.word(b, "LEVEL") && r.word(c, "SERIALIZABLE")) {
    st.transaction = TransactionMode::Serializable, end = c + 1;
  } else if (r.word(a, "ISOLATION") && r.word(b, "LEVEL") && r.word(c, "READ") && r.word(d, "COMMITTED")) {
    st.transaction = TransactionMode::ReadCommitted, end = d + 1;
  } else {
    err = {kInvalidSql, at(a), {}};
    return false;
  }
  end = r.next(end);
  // One semicolon may close the statement; a further token gives kNotProperlyEnded.
  if (end < t.size() && t[end].punct(';')) end = r.next(end + 1);
  if (end < t.size()) {
    err = {kNotProperlyEnded, at(end), {}};
    return false;
  }
  return true;
}

// The name alone proves nothing, as a column may be called COUNT. The caller also asks for an
// opening parenthesis after it.
bool is_aggregate(const Token& t) {
  static const char* const kAggregates[] = {"COUNT", "SUM",    "AVG",      "MIN",    "MAX",
                                            "TOTAL", "STDDEV", "VARIANCE", "GROUP_CONCAT"};
  if (t.kind != TokenKind::Word) return false;
  for (const char* a : kAggregates)
    if (t.name == a) return true;
  return false;
}

// Tells a clause word from an alias: in "FROM emp WHERE" the word after the table is not its
// alias. A quoted "WHERE" is not a Word token and so may be one.
bool ends_table_entry(const Token* t) {
  static const char* const kWords[] = {"WHERE", "ORDER", "GROUP",   "HAVING", "UNION", "INTERSECT", "EXCEPT", "MINUS",
                                       "LIMIT", "FOR",   "JOIN",    "LEFT",   "INNER", "CROSS",     "NATURAL", "ON",
                                       "USING", "START", "CONNECT", "WINDOW"};
  if (!t || t->kind != TokenKind::Word) return false;
  for (const char* w : kWords)
    if (t->name == w) return true;
  return false;
}

// For "SELECT list FROM table [[AS] alias] [WHERE ...] [ORDER BY ...]" (no
// DISTINCT, grouping, aggregate, compound or second table): the index of the
// top-level FROM and of the token naming the table in the list.
bool single_table_query(const std::vector<Token>& t, const Reader& r, size_t first, size_t& from, size_t& qualifier) {
  if (!r.word(first, "SELECT")) return false;
  const size_t after_select = r.next(first + 1);
  if (r.word(after_select, "DISTINCT") || r.word(after_select, "UNIQUE")) return false;
  int depth = 0;
  from = 0;
  for (size_t i = first + 1; i < t.size(); ++i) {
    const Token& k = t[i];
    if (k.punct('(')) ++depth;
    if (k.punct(')')) --depth;
    // Tested at every depth, so an aggregate inside a subquery rules the statement out too. The
    // clause words below count only outside parentheses.
    if (is_aggregate(k) && r.at(r.next(i + 1)) && r.at(r.next(i + 1))->punct('(')) return false;
    if (depth != 0 || k.kind != TokenKind::Word) continue;
    if (k.is("FROM") && !from) from = i;
    if (k.is("GROUP") || k.is("HAVING") || k.is("UNION") || k.is("INTERSECT") || k.is("EXCEPT") || k.is("MINUS") ||
        k.is("JOIN") || k.is("CONNECT"))
      return false;
  }
  if (!from) return false;
  size_t i = r.next(from + 1);
  if (!is_name(r.at(i))) return false;
  // Moves on to the last name given to the table: for "FROM scott.emp e" it goes from SCOTT to EMP
  // to E. The alias has to win, because SQLite no longer accepts the table's own name once there
  // is one.
  qualifier = i;
  i = r.next(i + 1);
  if (r.at(i) && r.at(i)->punct('.')) {
    i = r.next(i + 1);
    if (!is_name(r.at(i))) return false;
    qualifier = i;
    i = r.next(i + 1);
  }
  if (r.word(i, "AS")) i = r.next(i + 1);
  if (is_name(r.at(i)) && !ends_table_entry(r.at(i))) {
    qualifier = i;
    i = r.next(i + 1);
  }
  const Token* rest = r.at(i);
  // Whatever else follows means a shape not handled here: a comma, for example, starts a second
  // table.
  return !rest || rest->punct(';') || rest->is("WHERE") || rest->is("ORDER") || rest->is("LIMIT");
}

// Drops a trailing "FOR UPDATE [OF ...] [NOWAIT]": SQLite's transactions lock
// what the query reads already.
void drop_for_update(std::vector<Token>& t, const Reader& r) {
  int depth = 0;
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i].punct('(')) ++depth;
    if (t[i].punct(')')) --depth;
    // Cuts off everything from FOR on, a closing semicolon included. The depth test leaves text
    // inside parentheses alone.
    if (depth == 0 && t[i].is("FOR") && r.word(r.next(i + 1), "UPDATE")) {
      t.resize(i);
      return;
    }
  }
}

// Writes the statement for SQLite from the tokens.
bool build_sqlite_text(const std::vector<Token>& t, const Reader& r, size_t first, Statement& st, RewriteError& err) {
  const bool trigger = (st.kind == StatementKind::CreateOrReplace && st.object_type == "TRIGGER") ||
                       (st.kind == StatementKind::Ddl && r.word(r.next(first + 1), "TRIGGER"));
  // TABLE may also be the third word, as in CREATE TEMP TABLE.
  const bool table_ddl = (st.kind == StatementKind::Ddl || st.kind == StatementKind::AlterTableTriggers) &&
                         (r.word(r.next(first + 1), "TABLE") || r.word(r.next(r.next(first + 1) + 1), "TABLE"));
  std::string out;
  out.reserve(t.size() * 4);
  size_t i = 0;
  if (st.kind == StatementKind::CreateOrReplace) {
    // CREATE OR REPLACE: the library drops the old object first
    out = "CREATE ";
    i = r.next(r.next(r.next(first + 1) + 1) + 1);  // the word TRIGGER or VIEW
  }
  for (; i < t.size(); ++i) {
    const Token& k = t[i];
    switch (k.kind) {
      case TokenKind::Question:
        // SQLite would read a bare question mark as a parameter of its own, which has no name to
        // number it by.
        err = {kInvalidCharacter, k.offset, {}};
        return false;
      case TokenKind::Placeholder: {
        const size_t dot = r.next(i + 1);
        // In a trigger, :NEW.sal means a column of the changed row and not a value to bind, so it
        // becomes NEW.sal. In other statements, or without the dot, :NEW is an ordinary
        // placeholder.
        if (trigger && (k.name == "NEW" || k.name == "OLD") && r.at(dot) && r.at(dot)->punct('.')) {
          out += k.name;
          break;
        }
        // The numbered form lets a repeated name share one parameter: "a = :x OR b = :x" becomes
        // "a = ?1 OR b = ?1".
        out += "?" + std::to_string(add_placeholder(st, k.name));
        break;
      }
      case TokenKind::Word: {
        // owner.sequence.NEXTVAL, sequence.NEXTVAL (and CURRVAL)
        const size_t d1 = r.next(i + 1), n1 = r.next(d1 + 1);
        const size_t d2 = r.next(n1 + 1), n2 = r.next(d2 + 1);
        auto seq_word = [&](size_t at) { return r.word(at, "NEXTVAL") || r.word(at, "CURRVAL"); };
        // emp_seq.NEXTVAL becomes a call of gxoci_nextval with the name EMP_SEQ, and i jumps to
        // the last word used so that it is not copied as well.
        if (r.at(d1) && r.at(d1)->punct('.') && seq_word(n1)) {
          out += std::string(r.word(n1, "NEXTVAL") ? "gxoci_nextval(" : "gxoci_currval(") + quote_sql(k.name, '\'') + ")";
          st.uses_sequences = true;
          i = n1;
          break;
        }
        // Has to be matched at the owner: once that word and its dot were copied, the function
        // call would end up behind "scott." and the statement would not parse. The sequence's name
        // goes first, the owner second.
        if (r.at(d1) && r.at(d1)->punct('.') && is_name(r.at(n1)) && r.at(d2) && r.at(d2)->punct('.') && seq_word(n2)) {
          out += std::string(r.word(n2, "NEXTVAL") ? "gxoci_nextval(" : "gxoci_currval(") +
                 quote_sql(r.at(n1)->name, '\'') + "," + quote_sql(k.name, '\'') + ")";
          st.uses_sequences = true;
          i = n2;
          break;
        }
        // SQLite gives a column declared LONG numeric affinity, which would store the text 007 as
        // the number 7. LONG RAW is left as written.
        if (table_ddl && k.name == "LONG" && !r.word(d1, "RAW")) {
          out += "CLOB";  // text affinity, so long texts are kept as written
          break;
        }
        // Copies the text and not the upper-case name, so the statement keeps the case it was
        // written in.
        out += k.text;
        break;
      }
      default:
        out += k.text;
        break;
    }
  }
  st.sql = std::move(out);
  return true;
}

}  // namespace

// Accepts the name with or without its colon and in either case: ":emp" and "EMP" find the same
// number. Numbers start at 1, so 0 can mean unknown.
size_t placeholder_index(const Statement& st, std::string_view name) {
  if (!name.empty() && name[0] == ':') name.remove_prefix(1);
  std::string key(name);
  for (auto& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  auto it = st.placeholder_numbers.find(key);
  return it == st.placeholder_numbers.end() ? 0 : it->second;
}

// Starts from an empty Statement, so nothing is left over from an earlier use. CREATE SEQUENCE,
// SET TRANSACTION and the enabling or disabling of triggers return parsed fields without SQL text,
// a block returns its tokens, and the other kinds end with text in st.sql.
bool rewrite_statement(std::string_view text, Statement& st, RewriteError& err) {
  st = Statement{};
  std::vector<Token> tokens;
  LexError lex;
  if (!lex_sql(text, tokens, lex)) {
    err = {lex.code, lex.offset, {}};
    return false;
  }
  Reader r(tokens);
  const size_t first = r.next(0);
  if (!keyword_statement(r.at(first))) {
    err = {kInvalidSql, first < tokens.size() ? tokens[first].offset : 0, {}};
    return false;
  }
  st.kind = classify(r, first);
  const size_t second = r.next(first + 1);
  switch (st.kind) {
    case StatementKind::Block:
      // Numbers run through the whole block in order of appearance. The tokens kept in st view the
      // caller's text, which must therefore outlive their use.
      for (const Token& k : tokens)
        if (k.kind == TokenKind::Placeholder) add_placeholder(st, k.name);
      st.tokens = std::move(tokens);
      return true;
    case StatementKind::CreateSequence:
      return parse_create_sequence(r, r.next(second + 1), tokens, st.sequence, err);
    case StatementKind::DropSequence: {
      size_t i = second + 1;
      if (!read_object_name(r, i, st.sequence.owner, st.sequence.name)) {
        err = {kInvalidSql, tokens[second].offset, {}};
        return false;
      }
      break;
    }
    case StatementKind::CreateOrReplace: {
      const size_t rep = r.next(second + 1), trg = r.next(rep + 1);
      if (!r.word(rep, "REPLACE") || !(r.word(trg, "TRIGGER") || r.word(trg, "VIEW"))) {
        err = {kInvalidSql, tokens[second].offset, {}};
        return false;
      }
      // build_sqlite_text reads this to tell a trigger from a view, so it has to be set before the
      // text is written.
      st.object_type = tokens[trg].name;
      std::string owner;
      size_t i = trg + 1;
      if (!read_object_name(r, i, owner, st.object)) {
        err = {kInvalidSql, tokens[trg].offset, {}};
        return false;
      }
      break;
    }
    case StatementKind::AlterTrigger: {
      std::string owner;
      size_t i = second + 1;
      if (!read_object_name(r, i, owner, st.object)) {
        err = {kInvalidSql, tokens[second].offset, {}};
        return false;
      }
      i = r.next(i);
      if (r.word(i, "ENABLE") || r.word(i, "DISABLE")) {
        st.enable = r.word(i, "ENABLE");
      } else {
        // When the statement ends too early there is no token to point at, so the error points at
        // the end of the text.
        err = {kInvalidSql, i < tokens.size() ? tokens[i].offset : text.size(), {}};
        return false;
      }
      return true;
    }
    case StatementKind::AlterTableTriggers: {
      std::string owner;
      size_t i = second + 1;
      if (!read_object_name(r, i, owner, st.object)) {
        err = {kInvalidSql, tokens[second].offset, {}};
        return false;
      }
      const size_t verb = r.next(i), all = r.next(verb + 1), trg = r.next(all + 1);
      if ((r.word(verb, "ENABLE") || r.word(verb, "DISABLE")) && r.word(all, "ALL") && r.word(trg, "TRIGGERS")) {
        st.enable = r.word(verb, "ENABLE");
        return true;
      }
      st.kind = StatementKind::Ddl;  // any other ALTER TABLE goes to SQLite
      break;
    }
    case StatementKind::DropTrigger:
    case StatementKind::DropTable: {
      std::string owner;
      size_t i = second + 1;
      if (r.word(r.next(i), "IF")) break;  // DROP ... IF EXISTS: SQLite's own form
      if (!read_object_name(r, i, owner, st.object)) {
        err = {kInvalidSql, tokens[second].offset, {}};
        return false;
      }
      break;
    }
    default:
      break;
  }
  // TRUNCATE was classed as Ddl, so it is recognised by its word. "TRUNCATE TABLE scott.emp"
  // becomes DELETE FROM "EMP": the owner is read but not used, and SQLite ignores the case of
  // table names. The name can be put between quotes as it is, since the lexer lets no double quote
  // into it.
  if (r.at(first)->is("TRUNCATE")) {
    std::string owner, table;
    size_t i = second + 1;
    if (!r.word(second, "TABLE") || !read_object_name(r, i, owner, table)) {
      err = {kInvalidSql, tokens[first].offset, {}};
      return false;
    }
    st.sql = "DELETE FROM \"" + table + "\"";
    return true;
  }
  if (st.kind == StatementKind::SetTransaction) return parse_set_transaction(r, r.next(second + 1), tokens, st, err);
  if (st.kind == StatementKind::Delete && !r.word(second, "FROM")) {
    // "DELETE t WHERE ..." deletes from t
    static constexpr std::string_view kFrom = " FROM";
    // Goes in as a Space token so that it is copied unchanged, and its text is static because the
    // token keeps just a view of it. "DELETE emp" becomes "DELETE FROM emp". From here on first
    // still fits, but second no longer does.
    tokens.insert(tokens.begin() + static_cast<std::ptrdiff_t>(first) + 1,
                  Token{TokenKind::Space, kFrom, tokens[first].offset, {}});
  }
  if (st.kind == StatementKind::Query) {
    // Comes before the single-table test, which would refuse "FROM emp FOR UPDATE" because FOR is
    // not among the words it lets follow a table.
    drop_for_update(tokens, r);
    if (has_outer_join_marker(tokens)) {
      std::vector<Token> joined;
      if (!rewrite_outer_joins(tokens, joined, err)) return false;
      // The joined tokens are a new vector, so they need their own Reader and a new first index.
      // Such a query gets no rowid column.
      Reader jr(joined);
      return build_sqlite_text(joined, jr, jr.next(0), st, err);
    }
    size_t from = 0, qualifier = 0;
    // Two texts are built here. For "SELECT ename FROM emp e" sql_plain keeps the query as it is,
    // and sql becomes "SELECT ename , e.rowid FROM emp e". The added column is last, so the
    // positions of the others do not change.
    if (single_table_query(tokens, r, first, from, qualifier)) {
      if (!build_sqlite_text(tokens, r, first, st, err)) return false;
      // Moved aside because the second build writes st.sql again. Placeholders keep their numbers
      // in both texts, since add_placeholder finds each name already known.
      st.sql_plain = std::move(st.sql);
      // Uses the token's text and not its name, so a quoted alias keeps its quotes. The string
      // must live until the second text is built, because the inserted token only views it.
      const std::string column = ", " + std::string(tokens[qualifier].text) + ".rowid ";
      std::vector<Token> with_rowid(tokens);
      with_rowid.insert(with_rowid.begin() + static_cast<std::ptrdiff_t>(from),
                        Token{TokenKind::Space, column, tokens[from].offset, {}});
      Reader wr(with_rowid);
      if (!build_sqlite_text(with_rowid, wr, first, st, err)) return false;
      st.rowid_column = true;
      return true;
    }
  }
  return build_sqlite_text(tokens, r, first, st, err);
}

}  // namespace gxoci
