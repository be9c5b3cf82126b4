// The answers of the inheritance questions (an interface's or a coclass's
// IsA and Implements), kept while the model holds still: through one
// semantic or generation phase. Each answer is then computed once per
// element and name, so that a chain of N coclasses, each listing an
// interface of an N-deep chain, costs N x N steps instead of N x N x N.
// Outside a phase nothing is kept (a client of the object model may
// change the model between its calls).
#pragma once

#include <string>
#include <unordered_map>

namespace tidl {

class AncestryAnswers {
 public:
  // The answers to `question` ("IsA", "Implements", by interface or
  // coclass) about `name`, element -> 0 or 1; null outside a phase.
  static std::unordered_map<const void*, char>* For(const char* question, const std::string& name);

 private:
  friend class AncestryPhase;
  std::unordered_map<std::string, std::unordered_map<const void*, char>> m_answers;
};

// Keeps answers from its construction to its end; a phase inside another
// shares the outer one's.
class AncestryPhase {
 public:
  AncestryPhase();
  ~AncestryPhase();
  AncestryPhase(const AncestryPhase&) = delete;
  AncestryPhase& operator=(const AncestryPhase&) = delete;

 private:
  bool m_owner = false;
};

}  // namespace tidl
