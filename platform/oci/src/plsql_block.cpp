/*
 * Parses a BEGIN ... END block into a list of steps, each either a rewritten INSERT, UPDATE or
 * DELETE or a procedure call with its arguments. One cursor moves through the statement's tokens,
 * and each parsing method leaves it behind what it has read. Placeholders become indexes into the
 * placeholders of the whole block, so its steps share one set of binds. The first error stops the
 * parse, leaving its code and offset in the error and its wording in the message. Text literals
 * get their final pointers only once the list is complete.
 */
#include "plsql_block.h"

#include "ora_codes.h"

#include <charconv>

namespace gxoci {
namespace {

// Refers to the caller's statement, error and message, which must outlive it. The cursor i_ only
// goes back for error positions.
class BlockParser {
 public:
  BlockParser(const Statement& st, RewriteError& err, std::string& message)
      : st_(st), t_(st.tokens), err_(err), message_(message) {}

  bool parse(Block& out) {
    if (!expect_word("BEGIN")) return false;
    for (;;) {
      skip();
      // END is tested before the limit on calls, so a block with exactly kMaxBlockCalls steps
      // still passes.
      if (at_word("END")) break;
      if (i_ >= t_.size()) return fail("PLS-00103: encountered the end of the text");
      if (out.calls.size() >= kMaxBlockCalls) return fail("PLS-00123: program too large");
      if (at_word("NULL")) {
        ++i_;
        if (!expect_punct(';')) return false;
        continue;
      }
      if (i_ < t_.size() && t_[i_].punct(';')) {  // an empty step
        ++i_;
        continue;
      }
      BlockCall call;
      if (at_word("INSERT") || at_word("UPDATE") || at_word("DELETE")) {
        if (!parse_statement(call)) return false;
        out.calls.push_back(std::move(call));
        continue;
      }
      if (at_word("SELECT")) return fail("PLS-00428: an INTO clause is expected in this SELECT statement");
      // These words would otherwise be read as procedure names and reported as undeclared
      // identifiers. BEGIN and DECLARE are among them, so blocks do not nest.
      if (refused_word()) {
        return fail("PLS-00103: encountered the symbol \"" + t_[i_].name +
                    "\": a block holds only INSERT, UPDATE, DELETE and procedure calls");
      }
      if (!parse_call(call)) return false;
      out.calls.push_back(std::move(call));
    }
    ++i_;  // END
    skip();
    if (i_ < t_.size() && t_[i_].punct(';')) ++i_;
    skip();
    if (i_ < t_.size()) return fail("PLS-00103: encountered text after the end of the block");
    return true;
  }

 private:
  void skip() {
    while (i_ < t_.size() && t_[i_].kind == TokenKind::Space) ++i_;
  }
  bool at_word(const char* w) const { return i_ < t_.size() && t_[i_].is(w); }
  size_t offset() const { return i_ < t_.size() ? t_[i_].offset : (t_.empty() ? 0 : t_.back().offset); }
  // Reports the token under the cursor, so the cursor must stand on the offending token when this
  // is called. The column is the offset in the whole text plus one, and line breaks are not
  // counted.
  bool fail(const std::string& pls) {
    err_ = {kPlsqlError, offset(), {}};
    message_ = "line 1, column " + std::to_string(offset() + 1) + ": " + pls;
    return false;
  }
  bool expect_word(const char* w) {
    skip();
    if (!at_word(w)) return fail(std::string("PLS-00103: expected ") + w);
    ++i_;
    return true;
  }
  // Skips blanks first and moves on only when the character is there; otherwise the cursor stays
  // for the error position.
  bool expect_punct(char c) {
    skip();
    if (i_ >= t_.size() || !t_[i_].punct(c)) return fail(std::string("PLS-00103: expected '") + c + "'");
    ++i_;
    return true;
  }

  bool refused_word() const {
    static const char* const kWords[] = {"CREATE", "DROP",  "ALTER", "TRUNCATE", "COMMIT",  "ROLLBACK", "SAVEPOINT",
                                         "SET",    "GRANT", "LOCK",  "BEGIN",    "DECLARE", "WITH",     "RELEASE"};
    for (const char* w : kWords)
      if (at_word(w)) return true;
    return false;
  }

  // An INSERT, UPDATE or DELETE up to its ';', rewritten on its own; its
  // placeholders are the block's.
  bool parse_statement(BlockCall& call) {
    const size_t first = i_;
    int depth = 0;
    // A ';' inside parentheses does not end the statement. With a parenthesis left open the loop
    // runs to the end of the block and the next test reports it.
    for (; i_ < t_.size(); ++i_) {
      if (t_[i_].punct('(')) ++depth;
      if (t_[i_].punct(')')) --depth;
      if (depth == 0 && t_[i_].punct(';')) break;
    }
    if (i_ >= t_.size()) return fail("PLS-00103: expected ';' after the statement");
    // The statement's text is cut out of the source as one view, from its first token up to the
    // ';'. This relies on the tokens' texts pointing into the same buffer.
    const char* begin = t_[first].text.data();
    const std::string_view text(begin, static_cast<size_t>(t_[i_].text.data() - begin));
    ++i_;  // the ';'
    auto statement = std::make_shared<Statement>();
    RewriteError sub;
    if (!rewrite_statement(text, *statement, sub)) {
      // The inner offset counts from the start of the statement, so the statement's own position
      // is added: an error at 7 in a statement that starts at 6 is reported at 13.
      err_ = {sub.code, t_[first].offset + sub.offset, sub.message};
      message_ = sub.message;
      return false;
    }
    // The inner statement numbers its placeholders by itself. This list, in the inner order, gives
    // for each its index in the block, so that a bound value reaches the right place.
    for (const auto& name : statement->placeholders) call.binds.push_back(placeholder_index(st_, name));
    call.offset = t_[first].offset;
    call.statement = std::move(statement);
    return true;
  }

  // Reads "name(args);" or ":target := name(args);". The parentheses may be missing or empty, both
  // meaning no arguments. The start is remembered because resolve() runs after the ';' has been
  // passed.
  bool parse_call(BlockCall& call) {
    skip();
    const size_t start = offset();
    if (i_ < t_.size() && t_[i_].kind == TokenKind::Placeholder) {
      call.target = placeholder_index(st_, t_[i_].name);
      ++i_;
      skip();
      if (i_ >= t_.size() || t_[i_].kind != TokenKind::Assign) return fail("PLS-00103: expected ':='");
      ++i_;
      skip();
    }
    std::string name;
    for (;;) {
      if (i_ >= t_.size() || (t_[i_].kind != TokenKind::Word && t_[i_].kind != TokenKind::Quoted))
        return fail("PLS-00103: expected a procedure name");
      // Blanks around the dots are dropped, so "pkg . p" is looked up in the same form as "pkg.p".
      name += t_[i_].name;
      ++i_;
      skip();
      if (i_ < t_.size() && t_[i_].punct('.')) {
        name += '.';
        ++i_;
        skip();
        continue;
      }
      break;
    }
    if (i_ < t_.size() && t_[i_].punct('(')) {
      ++i_;
      skip();
      if (i_ < t_.size() && t_[i_].punct(')')) {
        ++i_;
      } else {
        for (;;) {
          if (call.args.size() >= kMaxCallArgs) return fail("PLS-00306: too many arguments");
          BlockArg arg;
          if (!parse_arg(arg)) return false;
          call.args.push_back(std::move(arg));
          skip();
          if (i_ < t_.size() && t_[i_].punct(',')) {
            ++i_;
            continue;
          }
          if (!expect_punct(')')) return false;
          break;
        }
      }
    }
    if (!expect_punct(';')) return false;
    return resolve(call, name, start);
  }

  // Reads one placeholder, number, string or NULL. A minus sign is accepted only before a number.
  bool parse_arg(BlockArg& arg) {
    skip();
    if (i_ >= t_.size()) return fail("PLS-00103: expected an argument");
    const Token& k = t_[i_];
    bool negative = false;
    if (k.punct('-')) {
      negative = true;
      ++i_;
      skip();
      if (i_ >= t_.size() || t_[i_].kind != TokenKind::Number) return fail("PLS-00103: expected a number");
    }
    const Token& v = t_[i_];
    ++i_;
    switch (v.kind) {
      case TokenKind::Placeholder:
        arg.bind = placeholder_index(st_, v.name);
        return true;
      case TokenKind::Number: {
        // The sign is joined on before the conversion, so the smallest 64-bit integer,
        // -9223372036854775808, still fits.
        std::string text = (negative ? "-" : "") + std::string(v.text);
        int64_t n;
        auto r = std::from_chars(text.data(), text.data() + text.size(), n);
        // The integer counts only if the whole text was used. "12.5" stops at the point and
        // 9223372036854775808 is out of range, so both are read again as doubles.
        if (r.ec == std::errc() && r.ptr == text.data() + text.size()) {
          arg.literal = Cell::integer(n);
          return true;
        }
        double d;
        auto rd = std::from_chars(text.data(), text.data() + text.size(), d);
        if (rd.ec != std::errc() || rd.ptr != text.data() + text.size()) return fail("PLS-00103: bad number");
        arg.literal = Cell::real(d);
        return true;
      }
      case TokenKind::String: {
        // the quotes dropped, doubled quotes made single
        for (size_t c = 1; c + 1 < v.text.size(); ++c) {
          arg.literal_text.push_back(v.text[c]);
          if (v.text[c] == '\'') ++c;
        }
        // Only marks the literal as text. A pointer to literal_text set here could break when the
        // argument moves into the list, so parse_block() sets it at the end.
        arg.literal = Cell::text(nullptr, 0);
        return true;
      }
      case TokenKind::Word:
        // NULL leaves the argument as constructed, with neither bind nor literal set.
        if (v.is("NULL")) return true;
        [[fallthrough]];
      default:
        // Steps back so that the error points at the token that was turned down.
        --i_;
        return fail("PLS-00103: expected a placeholder or a literal");
    }
  }

  // Looks the procedure up and checks the call against it: a target is required for a function and
  // forbidden for a procedure, the argument counts must match, and each argument with the Out mode
  // must be a placeholder, since a literal cannot receive a value.
  bool resolve(BlockCall& call, const std::string& name, size_t start) {
    const size_t here = i_;
    auto fail_at = [&](const std::string& text) {
      // fail() reports the cursor's position, so the cursor is moved to the token at `start` for
      // the report and then put back.
      i_ = 0;
      while (i_ < t_.size() && t_[i_].offset < start) ++i_;
      const bool r = fail(text);
      i_ = here;
      return r;
    };
    call.procedure = find_procedure(name);
    if (!call.procedure) return fail_at("PLS-00201: identifier '" + name + "' must be declared");
    if (call.target && !call.procedure->is_function)
      return fail_at("PLS-00222: no function with name '" + name + "' exists in this scope");
    if (!call.target && call.procedure->is_function)
      return fail_at("PLS-00221: '" + name + "' is not a procedure or is undefined");
    if (call.args.size() != call.procedure->modes.size())
      return fail_at("PLS-00306: wrong number or types of arguments in call to '" + name + "'");
    for (size_t a = 0; a < call.args.size(); ++a)
      if ((call.procedure->modes[a] & gxoci_test::Out) && !call.args[a].bind)
        return fail_at("PLS-00363: expression cannot be used as an assignment target");
    return true;
  }

  const Statement& st_;
  const std::vector<Token>& t_;
  RewriteError& err_;
  std::string& message_;
  size_t i_ = 0;
};

}  // namespace

// `out` is reset first; after a failure it may hold the steps read before the error and should not
// be run. After success, adding or copying calls could leave text literals pointing at old
// storage.
bool parse_block(const Statement& st, Block& out, RewriteError& err, std::string& message) {
  out = Block{};
  BlockParser p(st, err, message);
  if (!p.parse(out)) return false;
  // text literals point at their own storage, now that the calls stand still
  for (auto& call : out.calls)
    for (auto& arg : call.args)
      if (arg.literal.kind == Cell::Text) arg.literal = Cell::text(arg.literal_text.data(), arg.literal_text.size());
  return true;
}

}  // namespace gxoci
