/*
 * Splits Transact-SQL text into tokens and recognises the statements that SQLite does not handle
 * itself. Tokenize comes first, SplitBatch cuts a batch at its semicolon tokens, and Classify
 * turns one statement into a filled Statement or leaves it as kSql. Tokens are views and offsets
 * into the source text, so that text must outlive them, and Classify must get tokens made from the
 * very text it is given.
 */
#include "tsql.h"

#include <cctype>
#include <charconv>
#include <cstdlib>

namespace gxct {
namespace {

// A name may start with '#' as a token, but IsPlainName refuses that character, so #t passes
// through in ordinary SQL and is rejected where a plain name is required.
bool IsNameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '#'; }
bool IsNameChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '#';
}

// Unquotes a name token ("x", [x]) or gives a word as it stands.
std::string NameOf(const Token& t) {
  // Only the outer quotes are removed. A doubled quote inside stays doubled, and IsPlainName then
  // refuses the name.
  if (t.kind == TokenKind::kQuotedName) return std::string(t.text.substr(1, t.text.size() - 2));
  return std::string(t.text);
}

bool IsName(const Token& t) { return t.kind == TokenKind::kWord || t.kind == TokenKind::kQuotedName; }

bool ParseLiteral(const std::vector<Token>& tk, size_t& i, Literal& out) {
  bool negative = false;
  // The tokenizer emits a sign as its own punctuation token, so it is joined to the number here.
  // On success i ends just past the literal.
  if (i < tk.size() && tk[i].kind == TokenKind::kPunct && (tk[i].text == "-" || tk[i].text == "+")) {
    negative = tk[i].text == "-";
    ++i;
  }
  if (i >= tk.size()) return false;
  const Token& t = tk[i++];
  if (t.kind == TokenKind::kNumber) {
    std::string digits(t.text);
    if (digits.find_first_of(".eE") == std::string::npos) {
      int64_t v = 0;
      auto r = std::from_chars(digits.data(), digits.data() + digits.size(), v);
      // The whole token must be consumed and fit in 64 bits, so 12ab and 9223372036854775808 are
      // both refused.
      if (r.ec != std::errc() || r.ptr != digits.data() + digits.size()) return false;
      out.kind = Literal::kInt;
      out.i = negative ? -v : v;
    } else {
      out.kind = Literal::kFloat;
      out.d = std::strtod(digits.c_str(), nullptr) * (negative ? -1 : 1);
    }
    return true;
  }
  if (negative) return false;
  if (t.kind == TokenKind::kString) {
    out.kind = Literal::kText;
    std::string_view body = t.text.substr(1, t.text.size() - 2);
    for (size_t k = 0; k < body.size(); ++k) {
      out.s += body[k];
      // A doubled quote is copied once and its twin skipped, so 'it''s' becomes it's.
      if (body[k] == '\'' && k + 1 < body.size() && body[k + 1] == '\'') ++k;
    }
    return true;
  }
  if (IsWord(t, "null")) {
    out.kind = Literal::kNull;
    return true;
  }
  return false;
}

bool ClassifyTran(const std::vector<Token>& tk, Statement& out, std::string& error) {
  // False means this is not a transaction statement, as with a BEGIN that lacks TRAN. True means
  // it was recognised, possibly with error set, so the caller must look at error as well.
  size_t i = 1;
  bool tran = i < tk.size() && (IsWord(tk[i], "tran") || IsWord(tk[i], "transaction"));
  if (IsWord(tk[0], "begin") || IsWord(tk[0], "save")) {
    if (!tran) return false;
    ++i;
  } else if (tran || (i < tk.size() && IsWord(tk[i], "work"))) {
    // TRAN, TRANSACTION or WORK is optional after COMMIT and ROLLBACK, which leaves i on the name
    // if there is one.
    ++i;
  }
  if (i < tk.size()) {
    // The name must be the last token; anything after it makes the statement wrong.
    if (!IsName(tk[i]) || !IsPlainName(NameOf(tk[i])) || i + 1 != tk.size()) {
      error = "Incorrect syntax near '" + std::string(tk[i].text) + "'.";
      return true;
    }
    out.name = NameOf(tk[i]);
  }
  if (IsWord(tk[0], "begin")) out.kind = StatementKind::kBeginTran;
  else if (IsWord(tk[0], "save")) out.kind = StatementKind::kSaveTran;
  else if (IsWord(tk[0], "commit")) out.kind = StatementKind::kCommitTran;
  else out.kind = StatementKind::kRollbackTran;
  if (out.kind == StatementKind::kSaveTran && out.name.empty()) {
    error = "SAVE TRANSACTION needs a savepoint name.";
  }
  return true;
}

bool ClassifyTrigger(std::string_view text, const std::vector<Token>& tk, Statement& out,
                     std::string& error) {
  // CREATE TRIGGER name ON table FOR|AFTER event[, event...] AS body
  size_t i = 2;
  // Returns true like the success path, so Classify tells the two apart by the error text.
  auto fail = [&](const char* what) {
    error = std::string("Incorrect syntax in CREATE TRIGGER: ") + what + ".";
    return true;
  };
  if (i >= tk.size() || !IsName(tk[i]) || !IsPlainName(NameOf(tk[i]))) return fail("trigger name");
  out.name = NameOf(tk[i++]);
  if (i >= tk.size() || !IsWord(tk[i++], "on")) return fail("ON expected");
  if (i >= tk.size() || !IsName(tk[i]) || !IsPlainName(NameOf(tk[i]))) return fail("table name");
  out.table = NameOf(tk[i++]);
  if (i >= tk.size() || !(IsWord(tk[i], "for") || IsWord(tk[i], "after"))) return fail("FOR expected");
  ++i;
  while (i < tk.size()) {
    if (IsWord(tk[i], "insert") || IsWord(tk[i], "update") || IsWord(tk[i], "delete")) {
      std::string ev(tk[i].text);
      // Events are stored in lower case whatever the source used.
      for (char& c : ev) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      out.events.push_back(ev);
    } else {
      return fail("INSERT, UPDATE or DELETE expected");
    }
    ++i;
    if (i < tk.size() && tk[i].text == ",") {
      ++i;
      // After a comma another event must follow, so "insert, as" fails on the next round.
      continue;
    }
    break;
  }
  if (out.events.empty() || out.events.size() > 3) return fail("events");
  if (i >= tk.size() || !IsWord(tk[i], "as")) return fail("AS expected");
  // Takes the raw text after AS, so comments, spacing and semicolons of the body survive.
  out.body = std::string(text.substr(tk[i].end));
  out.kind = StatementKind::kCreateTrigger;
  return true;
}

}  // namespace

bool IsWord(const Token& t, std::string_view lower) {
  // A quoted name does not match, so [use] is not taken for the keyword. The caller passes the
  // word in lower case, since only the token's side is folded.
  if (t.kind != TokenKind::kWord || t.text.size() != lower.size()) return false;
  for (size_t i = 0; i < lower.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(t.text[i])) != lower[i]) return false;
  }
  return true;
}

bool IsPlainName(std::string_view s) {
  // The length limit counts bytes. The casts to unsigned char matter because the character tests
  // are undefined for negative values.
  if (s.empty() || s.size() > kMaxNameBytes || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) {
    return false;
  }
  for (char c : s) {
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$')) return false;
  }
  return true;
}

bool Tokenize(std::string_view text, std::vector<Token>& out, std::string& error) {
  out.clear();
  size_t i = 0, n = text.size();
  while (i < n) {
    char c = text[i];
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
      continue;
    }
    // Comments are checked before punctuation; otherwise the two dashes would come out as separate
    // minus tokens.
    if (c == '-' && i + 1 < n && text[i + 1] == '-') {
      while (i < n && text[i] != '\n') ++i;
      continue;
    }
    if (c == '/' && i + 1 < n && text[i + 1] == '*') {
      size_t close = text.find("*/", i + 2);
      if (close == std::string_view::npos) {
        error = "Missing end comment mark '*/'.";
        return false;
      }
      i = close + 2;
      continue;
    }
    size_t start = i;
    TokenKind kind;
    if (c == '\'' || c == '"' || c == '[') {
      char close = c == '[' ? ']' : c;
      ++i;
      for (;;) {
        if (i >= n) {
          error = "Unclosed quotation mark.";
          return false;
        }
        if (text[i] == close) {
          // A doubled closing quote stays inside the token. Brackets have no such escape and end
          // at the first ']'.
          if (close != ']' && i + 1 < n && text[i + 1] == close) {
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        ++i;
      }
      kind = c == '\'' ? TokenKind::kString : TokenKind::kQuotedName;
    } else if (c == '@') {
      ++i;
      // A second '@' belongs to the same token, so @@isolation is one variable.
      if (i < n && text[i] == '@') ++i;
      while (i < n && IsNameChar(text[i])) ++i;
      kind = TokenKind::kVariable;
    } else if (std::isdigit(static_cast<unsigned char>(c)) ||
               (c == '.' && i + 1 < n && std::isdigit(static_cast<unsigned char>(text[i + 1])))) {
      // Letters are swallowed too, so 12ab is one number token that ParseLiteral later refuses. A
      // sign right after e is included, which keeps 1e-5 in one piece.
      while (i < n && (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '.')) {
        if ((text[i] == 'e' || text[i] == 'E') && i + 1 < n && (text[i + 1] == '-' || text[i + 1] == '+')) ++i;
        ++i;
      }
      kind = TokenKind::kNumber;
    } else if (IsNameStart(c)) {
      while (i < n && IsNameChar(text[i])) ++i;
      kind = TokenKind::kWord;
    } else {
      // Punctuation comes out one character at a time, so "<=" gives two tokens.
      ++i;
      kind = TokenKind::kPunct;
    }
    out.push_back(Token{kind, start, i, text.substr(start, i - start)});
  }
  return true;
}

std::vector<std::string_view> SplitBatch(std::string_view batch, const std::vector<Token>& tokens) {
  std::vector<std::string_view> out;
  // A trigger body may hold semicolons of its own, so the batch stays whole.
  if (tokens.size() >= 2 && IsWord(tokens[0], "create") && IsWord(tokens[1], "trigger")) {
    out.push_back(batch);
    return out;
  }
  size_t start = 0;
  for (const Token& t : tokens) {
    // A semicolon inside quotes is part of a larger token and does not split. "a;b;" gives three
    // pieces, the last one empty.
    if (t.kind == TokenKind::kPunct && t.text == ";") {
      out.push_back(batch.substr(start, t.begin - start));
      start = t.end;
    }
  }
  out.push_back(batch.substr(start));
  return out;
}

bool Classify(std::string_view text, const std::vector<Token>& tk, Statement& out, std::string& error) {
  out = Statement{};
  error.clear();
  // An empty piece, such as the one after a final semicolon, counts as kSql and succeeds.
  if (tk.empty()) return true;
  const Token& first = tk[0];
  if (IsWord(first, "begin") || IsWord(first, "commit") || IsWord(first, "rollback") ||
      IsWord(first, "save")) {
    if (ClassifyTran(tk, out, error)) return error.empty();
    return true;  // "begin" of something else: SQLite decides
  }
  if (IsWord(first, "use")) {
    if (tk.size() != 2 || !IsName(tk[1]) || !IsPlainName(NameOf(tk[1]))) {
      error = "USE needs one database name.";
      return false;
    }
    out.kind = StatementKind::kUse;
    out.name = NameOf(tk[1]);
    return true;
  }
  if (IsWord(first, "set") && tk.size() >= 2 && IsWord(tk[1], "identity_insert")) {
    if (tk.size() != 4 || !IsName(tk[2]) || !IsPlainName(NameOf(tk[2])) ||
        !(IsWord(tk[3], "on") || IsWord(tk[3], "off"))) {
      error = "SET IDENTITY_INSERT needs a table name and ON or OFF.";
      return false;
    }
    out.kind = StatementKind::kIdentityInsert;
    out.name = NameOf(tk[2]);
    out.on = IsWord(tk[3], "on");
    return true;
  }
  if (IsWord(first, "set") && tk.size() >= 2 && IsWord(tk[1], "transaction")) {
    // Level 2 is refused along with other values, so the digit can be read straight from the
    // one-character token below.
    if (tk.size() != 5 || !IsWord(tk[2], "isolation") || !IsWord(tk[3], "level") ||
        (tk[4].text != "0" && tk[4].text != "1" && tk[4].text != "3")) {
      error = "SET TRANSACTION ISOLATION LEVEL needs the level 0, 1 or 3.";
      return false;
    }
    out.kind = StatementKind::kSetIsolation;
    out.level = tk[4].text[0] - '0';
    return true;
  }
  if (IsWord(first, "lock") && tk.size() >= 2 && IsWord(tk[1], "table")) {
    if (tk.size() != 6 || !IsName(tk[2]) || !IsPlainName(NameOf(tk[2])) || !IsWord(tk[3], "in") ||
        !(IsWord(tk[4], "exclusive") || IsWord(tk[4], "share")) || !IsWord(tk[5], "mode")) {
      error = "LOCK TABLE needs a table name and IN EXCLUSIVE MODE or IN SHARE MODE.";
      return false;
    }
    out.kind = StatementKind::kLockTable;
    // Statement keeps the table but not whether the mode was SHARE or EXCLUSIVE.
    out.name = NameOf(tk[2]);
    return true;
  }
  if (IsWord(first, "create") && tk.size() >= 2 && IsWord(tk[1], "trigger")) {
    // ClassifyTrigger reports a wrong form through error while still returning true, hence the
    // second test.
    return ClassifyTrigger(text, tk, out, error) && error.empty();
  }
  if (IsWord(first, "drop") && tk.size() >= 2 && IsWord(tk[1], "trigger")) {
    if (tk.size() != 3 || !IsName(tk[2]) || !IsPlainName(NameOf(tk[2]))) {
      error = "DROP TRIGGER needs one trigger name.";
      return false;
    }
    out.kind = StatementKind::kDropTrigger;
    out.name = NameOf(tk[2]);
    return true;
  }
  if (IsWord(first, "exec") || IsWord(first, "execute")) {
    if (tk.size() < 2 || !IsName(tk[1])) {
      error = "EXECUTE needs a procedure name.";
      return false;
    }
    out.kind = StatementKind::kExec;
    out.name = NameOf(tk[1]);
    size_t i = 2;
    while (i < tk.size()) {
      // "@name =" before a value names the parameter; values go by position.
      if (tk[i].kind == TokenKind::kVariable && i + 1 < tk.size() && tk[i + 1].text == "=") i += 2;
      Literal lit;
      // For "exec p 1, @x = 'a'" the arguments become 1 and 'a'; the name @x is skipped and not
      // stored.
      if (!ParseLiteral(tk, i, lit)) {
        error = "EXECUTE arguments must be numbers, quoted texts or NULL.";
        return false;
      }
      out.args.push_back(std::move(lit));
      if (i < tk.size()) {
        if (tk[i].text != ",") {
          error = "Incorrect syntax near '" + std::string(tk[i].text) + "'.";
          return false;
        }
        ++i;
      }
    }
    return true;
  }
  if (IsWord(first, "print")) {
    size_t i = 1;
    Literal lit;
    // The check on i refuses further tokens after the text.
    if (!ParseLiteral(tk, i, lit) || lit.kind != Literal::kText || i != tk.size()) {
      error = "PRINT needs one quoted text.";
      return false;
    }
    out.kind = StatementKind::kPrint;
    out.body = lit.s;
    return true;
  }
  return true;
}

}  // namespace gxct
