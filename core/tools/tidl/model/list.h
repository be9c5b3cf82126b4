// The model's lists: C_List<T> holds pointers to model elements (the modules
// of a unit, the members of a scope, the methods of an interface ...), and
// GXStringList holds names. Both keep their entries in order (null entries
// included) and either own them (deleted with the list) or only refer to
// them; the flag is fixed when the list is made.
#pragma once

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "base/gx_string.h"
#include "diag/ytoken.h"
#include "model/deep_context.h"
#include "model/text.h"

namespace tidl {

// The storage and ownership shared by both list kinds.
template <class T>
class PointerList {
 public:
  explicit PointerList(char ownsElements = 1) : m_owns(ownsElements != 0) {}
  PointerList(const PointerList&) = delete;
  PointerList& operator=(const PointerList&) = delete;
  ~PointerList() {
    RemoveAll();
    TellGone(this);
  }

  bool OwnsElements() const { return m_owns; }
  int Count() const { return static_cast<int>(m_items.size()); }
  bool empty() const { return m_items.empty(); }

  // Adds one entry (null is stored like any other) at the end, or in front
  // when atEnd is false. An owning list owns the element from here on, also
  // when the append itself fails.
  void Append(T* element, char atEnd = 1) {
    try {
      if (atEnd) {
        m_items.push_back(element);
      } else {
        m_items.insert(m_items.begin(), element);
      }
    } catch (...) {
      if (m_owns) delete element;
      throw;
    }
  }
  // Only for an owning list: the element passes to the list.
  void Append(std::unique_ptr<T> element, char atEnd = 1) {
    TIDL_ASSERT(m_owns);
    Append(element.release(), atEnd);
  }

  // The entry at `index`, or null outside 0 to Count() - 1.
  T* GetNode(int index) const {
    if (index < 0 || index >= Count()) return nullptr;
    return m_items[static_cast<size_t>(index)];
  }

  // Empties the list; an owning list deletes its elements.
  void RemoveAll() {
    std::vector<T*> items = std::exchange(m_items, {});
    if (m_owns)
      for (T* element : items) delete element;
  }

  // Every entry of `other`, in order, appended as the same pointers: the
  // elements stay with whoever owns them, so this list must not own any
  // (an owning list that is still empty becomes a list of references).
  void Append(const PointerList& other) {
    TIDL_ASSERT(!m_owns || m_items.empty());
    m_owns = false;
    m_items.insert(m_items.end(), other.m_items.begin(), other.m_items.end());
  }
  void Copy(const PointerList& other) { Append(other); }

  // Reorders the entries: each entry, taken in list order, moves in front
  // of the first entry before it that it must stand before (`before(a, b)`
  // true); entries for which `before` answers false keep their order.
  template <class Before>
  void Sort(Before before) {
    for (size_t i = 1; i < m_items.size(); ++i) {
      for (size_t j = 0; j < i; ++j) {
        if (before(m_items[i], m_items[j])) {
          std::rotate(m_items.begin() + static_cast<std::ptrdiff_t>(j),
                      m_items.begin() + static_cast<std::ptrdiff_t>(i),
                      m_items.begin() + static_cast<std::ptrdiff_t>(i) + 1);
          break;
        }
      }
    }
  }

  // Moves the entries for which `last` answers true to the end; both groups
  // keep their order.
  template <class Last>
  void MoveLast(Last last) {
    std::stable_partition(m_items.begin(), m_items.end(), [&](T* element) { return !last(element); });
  }

  // Empties the list without deleting anything: the caller takes the
  // entries.
  std::vector<T*> TakeAll() { return std::exchange(m_items, {}); }

  // Replaces every entry by what `replace` answers for it.
  template <class Replace>
  void ReplaceEach(Replace replace) {
    for (T*& element : m_items) element = replace(element);
  }

  auto begin() const { return m_items.begin(); }
  auto end() const { return m_items.end(); }

 protected:
  // Takes out the entry at `at` and answers it, without deleting it.
  T* TakeAt(typename std::vector<T*>::iterator at) {
    T* element = *at;
    m_items.erase(at);
    return element;
  }
  std::vector<T*>& Items() { return m_items; }

 private:
  std::vector<T*> m_items;
  bool m_owns;
};

// The copy of one element for a deep copy: the element's own DeepClone.
template <class T>
std::unique_ptr<T> ListElemClone(T& element, DeepContext& context) {
  auto copy = element.DeepClone(context);
  T* typed = dynamic_cast<T*>(copy.get());
  TIDL_ASSERT(typed != nullptr || !copy);
  copy.release();
  return std::unique_ptr<T>(typed);
}

template <class T>
class C_List : public PointerList<T> {
 public:
  // The model makes its lists owning, in blocks of 32: the block size is
  // taken and ignored, storage grows as it needs.
  explicit C_List(char ownsElements = 1, int /*blockSize*/ = 32) : PointerList<T>(ownsElements) {}

  // Deep copy: a clone of every element in order, null entries kept. Each
  // clone gets its own copy of `context`, so what one element records there
  // reaches only its own parts. The copy owns the clones it made; when a
  // clone fails, those made so far are deleted and the failure passes on.
  C_List(const C_List& other, DeepContext& context) : PointerList<T>(1) { AppendClones(other, context); }

  // Appends a clone of every element of `other` in the same way (this list
  // must own its elements).
  void AppendClones(const C_List& other, DeepContext& context) {
    for (T* element : other) {
      if (!element) {
        this->Append(static_cast<T*>(nullptr));
        continue;
      }
      DeepContext own = context;
      this->Append(ListElemClone(*element, own));
    }
  }

  using PointerList<T>::Append;

  // Takes the first entry that is `element` (the same pointer) out of the
  // list without deleting it; null when it is not there.
  T* Detach(const T* element) {
    auto& items = this->Items();
    auto at = std::find(items.begin(), items.end(), element);
    return at == items.end() ? nullptr : this->TakeAt(at);
  }
  // Detach, then delete the element when the list owns it; true when it was
  // in the list.
  bool Remove(const T* element) {
    T* detached = Detach(element);
    if (!detached) return false;
    if (this->OwnsElements()) delete detached;
    return true;
  }
};

class GXStringList : public PointerList<GXString> {
 public:
  explicit GXStringList(char ownsElements = 1) : PointerList<GXString>(ownsElements) {}
  // Deep copy: a new string for every entry (null stays null); the copy owns
  // them.
  GXStringList(const GXStringList& other, DeepContext& /*context*/) : PointerList<GXString>(1) {
    for (const GXString* text : other)
      Append(CopyText(text));
  }

  // Takes the first entry equal to `text` (letter for letter) out of the
  // list without deleting it; null when there is none.
  GXString* Detach(const GXString& text) {
    auto& items = Items();
    auto at = std::find_if(items.begin(), items.end(), [&](const GXString* s) { return s && *s == text; });
    return at == items.end() ? nullptr : TakeAt(at);
  }
  // Detach, then delete the string when the list owns it; true when one was
  // removed.
  bool Remove(const GXString& text) {
    GXString* detached = Detach(text);
    if (!detached) return false;
    if (OwnsElements()) delete detached;
    return true;
  }
};

}  // namespace tidl
