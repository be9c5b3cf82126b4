// SqlScanner: cuts a statement of the portable SQL dialect into the tokens the
// grammar reads. At each position the longest match wins, and between matches
// of the same length the earlier kind below:
//   "#" lines (at a line start, after blanks), "//" to the line end, the
//   texts "(*.**)" and "'.*'", punctuation and operators, numbers, keywords
//   (any case), names, white space, "$EOT$", and any other single character.
// Comments, white space and unknown characters give no token. Every piece of
// the statement goes into the translation except, for the databases that do
// not take it, the keyword AS, whose places the scanner records.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace gx::sqlparse {

struct TextRange {
  size_t begin;
  size_t end;
};

class SqlScanner {
 public:
  // `dropAs`: record each AS keyword for leaving out of the translation. The
  // text is not copied: it must outlive the scanner.
  SqlScanner(std::string_view text, bool dropAs) : m_text(text), m_dropAs(dropAs) {}

  // The kind of the next token (a token number of the grammar), 0 at the end.
  int Next();

  // The AS keywords to leave out, in text order.
  const std::vector<TextRange>& Dropped() const { return m_dropped; }

 private:
  int Word(size_t start);
  int Number(size_t start);
  size_t RestOfLine(size_t from) const;

  std::string_view m_text;
  size_t m_pos = 0;
  bool m_dropAs;
  std::vector<TextRange> m_dropped;
};

}  // namespace gx::sqlparse
