// The semantic phase of an interface: its bases found by name, the
// inheritance questions, the deep method walk and the forward list. Every
// walk over the bases keeps its own stack: an inheritance chain is as long
// as the input makes it.
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/names.h"
#include "base/reserved_words.h"
#include "driver/session.h"
#include "elements/ancestry.h"
#include "elements/depth_first.h"
#include "elements/interface.h"
#include "elements/name_space.h"
#include "diag/semantic_report.h"
#include "parse/oml_parser.h"

namespace tidl {

namespace {

C_List<C_Interface>& Supers(C_Interface& node) { return node.m_supers; }
std::string SimpleName(C_Interface& node) { return node.GetName() ? node.GetName()->str() : std::string(); }

// Finds the bases named by `self`'s super names (its own step only).
void ResolveOwnSupers(C_Interface& self) {
  if (!self.m_superNames) return;
  int names = self.m_superNames->Count();
  if (names < self.m_supers.Count()) InternalCompilerError();
  if (names == self.m_supers.Count()) return;
  for (int i = self.m_supers.Count(); i < names; ++i) {
    GXString* name = self.m_superNames->GetNode(i);
    self.TIDL_ASSERT(name, 0);
    C_TypeSpec* found = nullptr;
    theParser()->GetSymbolTable()->Lookup(name->c_str(), &found, &C_Interface::m_className);
    auto* base = dynamic_cast<C_Interface*>(found);
    if (!base || base->GetTypeTag() != TT_Interface) {
      ReportSemantic(self, TIDL_MSG_UNKNOWN_SUPER, TIDL_SEV_ERROR,
                     {*name, self.GetName() ? *self.GetName() : GXString()});
    }
    self.m_supers.Append(base);
  }
}

}  // namespace

void C_Interface::ResolveSupers() {
  if (m_resolveState == 2) return;
  // An interface is done when all its bases are; meeting one that is still
  // being resolved closes a cycle.
  std::vector<C_Interface*> path{this};
  m_resolveState = 1;
  ResolveOwnSupers(*this);
  WalkDepthFirst(
      this, Supers,
      [&path](C_Interface& base) {
        if (base.m_resolveState == 2) return false;
        if (base.m_resolveState == 1) {
          // Every interface on the way may be asked again: the phase ends
          // here, and a later question must not walk the cycle.
          for (C_Interface* on : path) on->m_resolveState = 0;
          ReportSemantic(base, TIDL_MSG_INTERFACE_CYCLE, TIDL_SEV_ERROR, {base.GetName() ? *base.GetName() : GXString()});
        }
        base.m_resolveState = 1;
        path.push_back(&base);
        ResolveOwnSupers(base);
        return true;
      },
      [&path](C_Interface& done) {
        done.m_resolveState = 2;
        path.pop_back();
      });
}

namespace {

// The inheritance walk of IsA and Implements: `matches` on this interface
// or an ancestor, IGXObject ending the walk upwards. Each ancestor is asked
// once (a cycle or a diamond is not walked twice).
template <class Matches>
char WalkAncestors(C_Interface* start, Matches matches) {
  std::vector<C_Interface*> pending{start};
  std::unordered_set<C_Interface*> seen{start};
  while (!pending.empty()) {
    C_Interface* node = pending.back();
    pending.pop_back();
    if (matches(*node)) return 1;
    GXString* name = node->GetName();
    if (name && name->equals(IGXObject_Name, 1)) continue;
    // Reversed, so the first base is asked first.
    for (int i = node->m_supers.Count() - 1; i >= 0; --i) {
      C_Interface* base = node->m_supers.GetNode(i);
      if (base && seen.insert(base).second) pending.push_back(base);
    }
  }
  return 0;
}

// The same walk, its answers kept through the phase (elements/ancestry.h):
// each interface is answered once for each question and name, after its
// bases (a post-order walk on a stack of its own).
template <class Matches>
char AskAncestors(C_Interface* start, const char* question, const GXString& name, Matches matches) {
  std::unordered_map<const void*, char>* answers = AncestryAnswers::For(question, name.str());
  if (!answers) return WalkAncestors(start, matches);
  if (auto known = answers->find(start); known != answers->end()) return known->second;
  struct Frame {
    C_Interface* node;
    int next;
    char answer;
  };
  std::vector<Frame> stack;
  std::unordered_set<C_Interface*> open;
  const auto enter = [&](C_Interface* node) {
    char answer = matches(*node) ? 1 : 0;
    if (answer) {
      (*answers)[node] = 1;
      return answer;
    }
    stack.push_back({node, 0, 0});
    open.insert(node);
    return answer;
  };
  if (enter(start)) return 1;
  while (!stack.empty()) {
    Frame& top = stack.back();
    GXString* own = top.node->GetName();
    bool upwards = !top.answer && !(own && own->equals(IGXObject_Name, 1));
    if (upwards && top.next < top.node->m_supers.Count()) {
      C_Interface* base = top.node->m_supers.GetNode(top.next++);
      if (!base || open.count(base)) continue;
      if (auto known = answers->find(base); known != answers->end()) {
        top.answer = known->second;
        continue;
      }
      if (enter(base)) stack.back().answer = 1;
      continue;
    }
    Frame done = top;
    stack.pop_back();
    open.erase(done.node);
    (*answers)[done.node] = done.answer;
    if (!stack.empty() && done.answer) stack.back().answer = 1;
  }
  return (*answers)[start];
}

}  // namespace

char C_Interface::IsA(GXString* name) {
  if (!name) return 0;
  // Asked before the scope's check reached it (a bean's types may sit in
  // any module): the bases are found first.
  ResolveSupers();
  return AskAncestors(this, "interface IsA", *name, [name](C_Interface& node) {
    GXString* own = node.GetName();
    return own && own->equals(*name, 1);
  });
}

char C_Interface::Implements(GXString& name) {
  ResolveSupers();
  return AskAncestors(this, "interface Implements", name, [&name](C_Interface& node) {
    GXString* own = node.GetQualifiedName();
    return own && own->equals(name, 1);
  });
}

int C_Interface::GetNumberOfInheritedMethods() {
  if (m_numInheritedMethods != -1) return m_numInheritedMethods;
  // Post-order over the bases not yet seen (by simple name); each keeps the
  // count reached through it, its own methods left out.
  std::unordered_set<std::string> seen;
  std::vector<C_Interface*> path;
  m_numInheritedMethods = 0;
  WalkDepthFirst(
      this, Supers,
      [&](C_Interface& base) {
        if (!seen.insert(SimpleName(base)).second) return false;
        base.m_numInheritedMethods = 0;
        path.push_back(&base);
        return true;
      },
      [&](C_Interface& done) {
        if (&done == this) return;
        path.pop_back();
        C_Interface* parent = path.empty() ? this : path.back();
        parent->m_numInheritedMethods += done.m_numInheritedMethods + done.m_methods.Count();
      });
  return m_numInheritedMethods;
}

void C_Interface::DeepEnumMethods(const std::function<void(C_Method*)>& visit, std::unordered_set<std::string>& seen,
                                  C_Interface* stop, char caseSensitive) {
  GXString* stopName = stop ? stop->GetName() : nullptr;
  WalkDepthFirst(
      this, Supers,
      [&](C_Interface& base) {
        GXString* name = base.GetName();
        if (stopName && name && name->equals(*stopName, caseSensitive)) return false;
        return seen.insert(SimpleName(base)).second;
      },
      [&](C_Interface& done) {
        for (C_Method* method : done.m_methods) {
          done.TIDL_ASSERT(method, 0);
          visit(method);
        }
      });
}

int C_Interface::PopulateForwards(C_List<C_TypeSpec>& out) {
  for (C_Interface* base : m_supers) {
    TIDL_ASSERT(base, 0);
    if (!base->IsSet(DEC_no_gen)) m_forwards.Append(base);
  }
  for (C_Method* method : m_methods) {
    TIDL_ASSERT(method, 0);
    method->PopulateForwards(m_forwards);
  }
  out.Append(m_forwards);
  return m_forwards.Count();
}

void C_Interface::PopulateTypeDefs(C_List<C_TypeDef>& out) {
  for (C_Method* method : m_methods) {
    TIDL_ASSERT(method, 0);
    method->PopulateTypeDefs(out);
  }
}

namespace {

// A method or parameter named by a reserved word of C++ or Java would
// make a header or a class that does not compile: refused where it is
// written.
void CheckNames(C_Interface& type) {
  const std::string owner = type.GetName() ? type.GetName()->str() : std::string();
  for (C_Method* method : type.m_methods) {
    type.TIDL_ASSERT(method, 0);
    const std::string name = method->GetName() ? method->GetName()->str() : std::string();
    if (const char* languages = ReservedIn(name))
      ReportSemantic(*method, TIDL_MSG_RESERVED_WORD, TIDL_SEV_ERROR, {"method", name, owner, languages});
    if (!method->m_parameters) continue;
    for (C_Parameter* parameter : method->m_parameters->m_parameters) {
      method->TIDL_ASSERT(parameter, 0);
      GXString* identifier = parameter->GetIdentifier();
      if (!identifier) continue;
      if (const char* languages = ReservedIn(identifier->str()))
        ReportSemantic(*parameter, TIDL_MSG_RESERVED_WORD, TIDL_SEV_ERROR,
                       {"parameter", identifier->str(), owner + "::" + name, languages});
    }
  }
}

}  // namespace

void C_Interface::CheckSemantics() {
  ResolveSupers();
  CheckNames(*this);
  for (C_Method* method : m_methods) {
    TIDL_ASSERT(method, 0);
    method->MapParametersDecorations();
  }
  if (!theSwitches() || theSwitches()->mapParameters) {
    for (C_Method* method : m_methods) {
      TIDL_ASSERT(method, 0);
      method->MapParameters();
    }
  }
}

}  // namespace tidl
