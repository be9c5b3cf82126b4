// ConvertStatement: the steps of a conversion.
#include "sql_convert.h"

#include "comment_strip.h"
#include "join_rewrite.h"
#include "sql_parse.h"

namespace gx::sqlparse {
namespace {

// `text` less the ranges the scanner left out of the translation.
std::string Translation(std::string_view text, const std::vector<TextRange>& dropped) {
  std::string out;
  out.reserve(text.size() + text.size() / 2);
  size_t from = 0;
  for (const TextRange& r : dropped) {
    out.append(text.substr(from, r.begin - from));
    from = r.end;
  }
  out.append(text.substr(from));
  return out;
}

}  // namespace

std::string ConvertStatement(std::string_view dbName, std::string_view statement, bool* refused) {
  if (refused) *refused = false;
  SqlParse parse(statement, DropsAs(dbName));
  std::string out;
  if (ParseStatement(parse)) {
    out = Translation(statement, parse.scanner.Dropped());
    // Comments go first, so that the join rewrite reads only SQL.
    StripComments(out);
    switch (ReplaceJoins(out, JoinFamilyOf(dbName), parse.rightMarkers, parse.leftMarkers)) {
      case JoinRewrite::Done: return out;
      case JoinRewrite::TooMany: break;
      case JoinRewrite::Refused:
        if (refused) *refused = true;
        break;
    }
  }
  out.assign(statement);
  StripComments(out);
  return out;
}

}  // namespace gx::sqlparse
