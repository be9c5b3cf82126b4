// DeepLinks: what a deep copy of a whole unit keeps beside the context.
// Every element copied is recorded under its original, one map per kind
// (ordered by the original's address, so nothing depends on hash order).
// A copy refers to the elements it does not own (a method's return type,
// an entry's interface, a coclass's base) by the original's pointer first
// and asks for the link to be mended; once the whole tree is copied,
// Resolve turns every such pointer into the copy of what it named. A link
// to something the copy did not include stays as it was.
#pragma once

#include <cstdint>
#include <map>
#include <new>
#include <tuple>
#include <utility>
#include <vector>

#include "model/deep_context.h"
#include "model/list.h"

namespace tidl {

class C_TypeSpec;
class C_TypeDecl;
class C_Struct;
class C_Union;
class C_Enum;
class C_Exception;
class C_Sequence;
class C_Symbol;
class C_Attribute;
class C_Decorations;

class DeepLinks {
 public:
  DeepLinks() = default;
  DeepLinks(const DeepLinks&) = delete;
  DeepLinks& operator=(const DeepLinks&) = delete;

  // Records `copy` as the copy of `original` in the map of kind T. The
  // first copy recorded for an original stays.
  template <class T>
  void Record(const T* original, T* copy) {
    if (++m_recorded == m_failAt) throw std::bad_alloc();
    Map<T>().emplace(original, copy);
  }
  // The copy of `original`, null when none was recorded.
  template <class T>
  T* Find(const T* original) const {
    const auto& map = std::get<Kind<T>>(m_kinds).index;
    auto at = map.find(original);
    return at == map.end() ? nullptr : at->second;
  }

  // `field` names an original for now; Resolve puts its copy there.
  template <class T>
  void Link(T*& field) {
    if (!field) return;
    m_pending.push_back({&field, [](void* at, const DeepLinks& links) {
                           T*& pointer = *static_cast<T**>(at);
                           if (T* copy = links.Find<T>(pointer)) pointer = copy;
                         }});
  }
  // The same for every entry of a list of references.
  template <class T>
  void LinkEntries(PointerList<T>& list) {
    m_pending.push_back({&list, [](void* at, const DeepLinks& links) {
                           static_cast<PointerList<T>*>(at)->ReplaceEach([&links](T* entry) {
                             T* copy = entry ? links.Find<T>(entry) : nullptr;
                             return copy ? copy : entry;
                           });
                         }});
  }
  // Mends every link asked for, in the order they were asked.
  void Resolve() {
    for (const Pending& pending : m_pending) pending.resolve(pending.field, *this);
    m_pending.clear();
  }

  // For tests: the nth record (counting from 1) fails as an allocation
  // would; 0 never.
  void FailAt(int64_t n) { m_failAt = n; }
  int64_t Recorded() const { return m_recorded; }

 private:
  template <class T>
  struct Kind {
    std::map<const T*, T*> index;
  };
  template <class T>
  std::map<const T*, T*>& Map() {
    return std::get<Kind<T>>(m_kinds).index;
  }
  struct Pending {
    void* field;
    void (*resolve)(void*, const DeepLinks&);
  };

  std::tuple<Kind<C_NameSpace>, Kind<C_Module>, Kind<C_Interface>, Kind<C_Class>, Kind<C_InterfaceSpec>,
             Kind<C_MethodSpec>, Kind<C_ParameterSpecs>, Kind<C_ParameterSpec>, Kind<C_Method>,
             Kind<C_ParameterList>, Kind<C_Parameter>, Kind<C_TypeDef>, Kind<C_TypeSpec>, Kind<C_TypeDecl>,
             Kind<C_Struct>, Kind<C_Union>, Kind<C_Enum>, Kind<C_Exception>, Kind<C_Sequence>, Kind<C_Symbol>,
             Kind<C_Attribute>, Kind<C_Decorations>>
      m_kinds;
  std::vector<Pending> m_pending;
  int64_t m_failAt = 0;
  int64_t m_recorded = 0;
};

// The context's links, when the copy has them: a copy made without (of a
// single element, say) shares what it does not own.
template <class T>
void DeepRecord(DeepContext& context, const T* original, T* copy) {
  if (context.links) context.links->Record(original, copy);
}
template <class T>
void DeepLink(DeepContext& context, T*& field) {
  if (context.links) context.links->Link(field);
}
// A list of references: the same entries, mended later.
template <class T>
void DeepLinkEntries(DeepContext& context, PointerList<T>& copy, const PointerList<T>& original) {
  copy.Append(original);
  if (context.links) context.links->LinkEntries(copy);
}

// A list copied as its original holds it: an owning list gets clones of
// the elements, a list of references the same entries, mended later.
template <class T>
void DeepCopyList(DeepContext& context, C_List<T>& copy, const C_List<T>& original) {
  if (original.OwnsElements()) {
    copy.AppendClones(original, context);
  } else {
    DeepLinkEntries(context, copy, original);
  }
}

// Enters `value` in a slot of `context` and answers the context, for the
// copies that must fill a slot before their base part is copied.
template <class S, class V>
DeepContext& DeepEnter(DeepContext& context, S* DeepContext::*slot, V* value) {
  context.*slot = value;
  return context;
}

}  // namespace tidl
