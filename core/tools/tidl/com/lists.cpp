// The list wrappers: one template over the model's element lists, and the
// list of names. A view reads and edits the live model list; it ends with
// the element that holds the list.
#include <iostream>
#include <memory>
#include <new>

#include "com/model.h"

namespace tidlobj {
namespace {

using tidl::C_List;

// How a list of T hands out and takes in its elements: the element's
// interface, and the wrapper of one element.
template <class T, class Element>
struct ElementKind;

// The general template is declared but has no body, so a list over an element type without a
// specialization fails to compile. Stored is the model type asked of ModelOf when an element comes
// in, and Wrap makes the interface when one goes out.
template <>
struct ElementKind<tidl::C_Module, IGXMod> {
  static constexpr const GUID& iid = IID_IGXMod;
  using Stored = tidl::C_Module;
  static IGXMod* Wrap(tidl::C_Module* e, const StatePtr& s, IGXModule* m) { return Get_IGXMod(e, s, m); }
};

template <>
struct ElementKind<tidl::C_Interface, IGXIDLInterface> {
  static constexpr const GUID& iid = IID_IGXIDLInterface;
  using Stored = tidl::C_Interface;
  static IGXIDLInterface* Wrap(tidl::C_Interface* e, const StatePtr& s, IGXModule* m) {
    return Get_IGXIDLInterface(e, s, m);
  }
};

template <>
struct ElementKind<tidl::C_Class, IGXClass> {
  static constexpr const GUID& iid = IID_IGXClass;
  using Stored = tidl::C_Class;
  static IGXClass* Wrap(tidl::C_Class* e, const StatePtr& s, IGXModule* m) { return Get_IGXClass(e, s, m); }
};

// The imported units are scopes; each is handed out as the unit it is.
template <>
struct ElementKind<tidl::C_NameSpace, IGXTranslationUnit> {
  // Elements are recognised by the interface of a translation unit although the list is typed by
  // its base, C_NameSpace. This is the case for which Stored exists apart from T.
  static constexpr const GUID& iid = IID_IGXTranslationUnit;
  using Stored = tidl::C_TranslationUnit;
  static IGXTranslationUnit* Wrap(tidl::C_NameSpace* e, const StatePtr& s, IGXModule* m) {
    // The cast gives null when the scope is not a translation unit. ElementAt reports a refusal if
    // no wrapper comes back.
    return Get_IGXTranslationUnit(dynamic_cast<tidl::C_TranslationUnit*>(e), s, m);
  }
};

// Covers the kinds where the list's element type and the stored type are the same. The interface
// ID is pasted from the element's name, so IGXMethod picks IID_IGXMethod and a name without a
// matching constant does not compile.
#define GX_TIDLOBJ_ELEMENT_KIND(T, Element, Get)                                         \
  template <>                                                                             \
  struct ElementKind<tidl::T, Element> {                                                  \
    static constexpr const GUID& iid = IID_##Element;                                     \
    using Stored = tidl::T;                                                               \
    static Element* Wrap(tidl::T* e, const StatePtr& s, IGXModule* m) { return Get(e, s, m); } \
  }
GX_TIDLOBJ_ELEMENT_KIND(C_InterfaceSpec, IGXIDLInterfaceSpec, Get_IGXIDLInterfaceSpec);
GX_TIDLOBJ_ELEMENT_KIND(C_Method, IGXMethod, Get_IGXMethod);
GX_TIDLOBJ_ELEMENT_KIND(C_MethodSpec, IGXMethodSpec, Get_IGXMethodSpec);
GX_TIDLOBJ_ELEMENT_KIND(C_Attribute, IGXIDLAttribute, Get_IGXIDLAttribute);
GX_TIDLOBJ_ELEMENT_KIND(C_Parameter, IGXParameter, Get_IGXParameter);
GX_TIDLOBJ_ELEMENT_KIND(C_ParameterSpec, IGXParameterSpec, Get_IGXParameterSpec);
GX_TIDLOBJ_ELEMENT_KIND(C_Symbol, IGXSymbol, Get_IGXSymbol);
GX_TIDLOBJ_ELEMENT_KIND(C_TypeDecl, IGXTypeDecl, Get_IGXTypeDecl);
GX_TIDLOBJ_ELEMENT_KIND(C_Type, IGXType, Get_IGXType);
GX_TIDLOBJ_ELEMENT_KIND(C_TypeSpec, IGXTypeSpec, Get_IGXTypeSpec);
#undef GX_TIDLOBJ_ELEMENT_KIND

// The lists whose Append is refused with a line on standard output: a
// method entry's and a parameter spec's place needs back links this list
// cannot set (IGXIDLInterfaceSpec::AddMethod and IGXParameterSpecList::Add
// set them).
template <class T>
constexpr const char* kAppendRefused = nullptr;
// A non-null text switches Append to its refusing branch for this element type. The choice is made
// at compile time and affects each list of that type.
template <>
constexpr const char* kAppendRefused<tidl::C_MethodSpec> = "FATAL: GXMethodSpecList::Append does not set backpointer";
// Applies to the plain list handed out by GXParameterSpecList::GetParameterList. Its elements can
// be read and removed through that view, but additions go through GXParameterSpecList::Add.
template <>
constexpr const char* kAppendRefused<tidl::C_ParameterSpec> = "FATAL: GXParamSpecList::Append does not set backpointer";

// One class serves every element list: T is the model's element, ListFace and ListIid the list's
// interface, and Element the interface of one entry. ElementKind joins the two sides. Elements
// come in through ModelOf and go out through Wrap, while the list object stays in the model and is
// edited in place.
template <class T, class ListFace, const GUID& ListIid, class Element>
class GXElementList final : public GXWrapper<C_List<T>, ListFace, ListIid> {
  using Base = GXWrapper<C_List<T>, ListFace, ListIid>;
  using Kind = ElementKind<T, Element>;

 public:
  using Base::Base;

  // An owning list takes only an element that nothing owns yet; a
  // referring list takes any, repeats included.
  HRESULT Append(Element* element) override {
    // The base class depends on the template's parameters, so its members are found only through
    // this->. Without it the names would not be looked up in the base.
    return this->Run([&]() -> HRESULT {
      if constexpr (kAppendRefused<T> != nullptr) {
        std::cout << kAppendRefused<T> << std::endl;
        return this->m_error.Refuse();
      }
      T* item = ModelOf<typename Kind::Stored>(element, Kind::iid);
      // A null element, or one that is not of the stored kind, is refused along with one that
      // already has an owner.
      if (!item || !AppendOwned(*this->state(), *this->model(), item)) return this->m_error.Refuse();
      return GX_OK;
    });
  }
  // An element taken out of an owning list is kept by the compiler state,
  // so its wrappers and the model's links to it stay valid.
  HRESULT Remove(Element* element, char* removed) override {
    return this->Run([&]() -> HRESULT {
      T* item = ModelOf<typename Kind::Stored>(element, Kind::iid);
      // Both pointers are checked before the list is touched, so an element is not taken out
      // without the caller being told.
      if (!item || !removed) return this->m_error.Refuse();
      // Null means that the element was not in this list. This is reported as 0 with GX_OK, not as
      // a failure.
      T* detached = this->model()->Detach(item);
      *removed = detached ? 1 : 0;
      // A referring list does not own the element, so it is simply dropped from the list. Handing
      // it to the state as well would give it two owners and delete it twice.
      if (detached && this->model()->OwnsElements()) this->state()->Keep(std::unique_ptr<tidl::C_YaccToken>(detached));
      return GX_OK;
    });
  }
  // A position at or past the end is refused.
  HRESULT ElementAt(unsigned long index, Element** out) override {
    return this->Run([&]() -> HRESULT {
      if (!out) return this->m_error.Refuse();
      *out = nullptr;
      // The test is made in unsigned long, before the index is narrowed to int, so a huge index
      // cannot turn into a valid position. With a count of 3, positions 0 to 2 pass and 3 is
      // refused. An empty list refuses every position.
      if (index >= static_cast<unsigned long>(this->model()->Count())) return this->m_error.Refuse();
      T* item = this->model()->GetNode(static_cast<int>(index));
      // An empty slot in the list is a success with a null result. Callers therefore have to test
      // the pointer as well as the return value.
      if (!item) return GX_OK;
      *out = Kind::Wrap(item, this->state(), this->module());
      // There was an element, so a null pointer at this point means that its wrapper could not be
      // made.
      return *out ? GX_OK : this->m_error.Refuse();
    });
  }
  HRESULT GetSize(unsigned long* count) override {
    return this->Run([&]() -> HRESULT {
      if (!count) return this->m_error.Refuse();
      *count = static_cast<unsigned long>(this->model()->Count());
      return GX_OK;
    });
  }
};

// A list of texts, not of model elements: strings are copied in and out, and entries are matched
// by their text. It therefore needs no ElementKind and no rule about owners.
class GXStrList final : public GXWrapper<tidl::GXStringList, IGXStringList, IID_IGXStringList> {
 public:
  using GXWrapper::GXWrapper;

  // Null and empty texts both enter as an empty entry.
  HRESULT Append(char* text) override {
    return Run([&]() -> HRESULT {
      // The entry is a new string made from the caller's text, so the caller may reuse or free its
      // buffer afterwards.
      model()->Append(new tidl::GXString(text ? text : ""));
      return GX_OK;
    });
  }
  HRESULT Remove(char* text, char* removed) override {
    return Run([&]() -> HRESULT {
      // Checked first, so that nothing is removed when the outcome cannot be reported. The line
      // below maps null to "" just as Append does, so an entry added as null can be removed with
      // either null or "".
      if (!removed) return m_error.Refuse();
      *removed = model()->Remove(tidl::GXString(text ? text : "")) ? 1 : 0;
      return GX_OK;
    });
  }
  // A position at or past the end is the compiler's internal error.
  HRESULT ElementAt(unsigned long index, char* buffer, unsigned long size) override {
    return Run([&]() -> HRESULT {
      if (!buffer) return m_error.Refuse();
      // The assertion must stay ahead of GetNode, because the cast to int is harmless only for an
      // index below the count. GXElementList answers the same mistake with a refusal instead.
      tidl::TIDL_ASSERT(index < static_cast<unsigned long>(model()->Count()));
      const tidl::GXString* text = model()->GetNode(static_cast<int>(index));
      // A null node reads as "", the same as an empty entry, so this call does not tell the two
      // apart.
      GXStr2Lpstr(text ? text->c_str() : "", buffer, size);
      return GX_OK;
    });
  }
  HRESULT GetSize(unsigned long* count) override {
    return Run([&]() -> HRESULT {
      if (!count) return m_error.Refuse();
      *count = static_cast<unsigned long>(model()->Count());
      return GX_OK;
    });
  }
};

// A method's parameters, with the method they belong to.
class GXParameterList final : public GXWrapper<tidl::C_ParameterList, IGXParameterList, IID_IGXParameterList> {
 public:
  using GXWrapper::GXWrapper;

  HRESULT GetMethod(IGXMethod** out) override {
    return HandOut(out, [&] { return Get_IGXMethod(model()->m_method, state(), module()); });
  }
  HRESULT GetParamList(IGXParamList** out) override {
    // The parameters are a member of the C_ParameterList, so the C_ParameterList is passed as the
    // holder. The view edits the same list as Add below.
    return HandOut(out, [&] { return Get_IGXParamList(&model()->m_parameters, model(), state(), module()); });
  }
  HRESULT SetMethod(IGXMethod* method) override {
    return Run([&]() -> HRESULT {
      // Sets the link from the list to the method. Nothing is written to the method itself, so
      // this call does not make the method use this list.
      model()->m_method = ModelOf<tidl::C_Method>(method, IID_IGXMethod);
      return GX_OK;
    });
  }
  // Takes a free parameter only (the list owns its parameters).
  HRESULT Add(IGXParameter* parameter) override {
    return Run([&]() -> HRESULT {
      auto* item = ModelOf<tidl::C_Parameter>(parameter, IID_IGXParameter);
      // Null is refused here and does not reach the append.
      if (!item || !AppendOwned(*state(), model()->m_parameters, item)) return m_error.Refuse();
      return GX_OK;
    });
  }
};

// A method entry's parameter specs, with the entry they belong to.
class GXParameterSpecList final
    : public GXWrapper<tidl::C_ParameterSpecs, IGXParameterSpecList, IID_IGXParameterSpecList> {
 public:
  // The holder goes to the base and is also kept here, because this wrapper makes further wrappers
  // of the same list and has to give them the same holder.
  GXParameterSpecList(tidl::C_ParameterSpecs* list, StatePtr state, IGXModule* module,
                      const void* holder)
      : GXWrapper(list, std::move(state), module, holder), m_holder(holder) {}

  HRESULT GetParameterList(IGXParamSpecList** out) override {
    // A C_ParameterSpecs is itself the list of specs, so the model is passed as the list. Its
    // holder is the one this wrapper was given, not the model as in GXParameterList.
    return HandOut(out, [&] { return Get_IGXParamSpecList(model(), m_holder, state(), module()); });
  }
  // Takes a free spec only; hands out a second wrapper of this list.
  HRESULT Add(IGXParameterSpec* spec, IGXParameterSpecList** out) override {
    return Run([&]() -> HRESULT {
      // Tested before the append: a call without a place for the result leaves the list as it was.
      if (!out) return m_error.Refuse();
      *out = nullptr;
      auto* item = ModelOf<tidl::C_ParameterSpec>(spec, IID_IGXParameterSpec);
      // The template argument names the element type, and the C_ParameterSpecs is passed as its
      // list base.
      if (!item || !AppendOwned<tidl::C_ParameterSpec>(*state(), *model(), item)) return m_error.Refuse();
      *out = Get_IGXParameterSpecList(model(), m_holder, state(), module());
      return *out ? GX_OK : m_error.Refuse();
    });
  }
  HRESULT GetMethod(IGXMethodSpec** out) override {
    return HandOut(out, [&] { return Get_IGXMethodSpec(model()->m_methodSpec, state(), module()); });
  }
  HRESULT SetMethod(IGXMethodSpec* method) override {
    return Run([&]() -> HRESULT {
      // As in GXParameterList, this sets the list's link to its method entry and leaves the entry
      // unchanged.
      model()->m_methodSpec = ModelOf<tidl::C_MethodSpec>(method, IID_IGXMethodSpec);
      return GX_OK;
    });
  }

 private:
  // Passed on to other wrappers and never dereferenced in this class, which is why an untyped
  // pointer is enough.
  const void* m_holder;
};

template <class List, class Model>
List* MakeList(Model* list, const void* holder, const StatePtr& state, IGXModule* module) {
  // A list that was never created gives a null wrapper. The getters of lazily made lists count on
  // this, for example GXClass::GetInterfaces before the first Add.
  if (!list) return nullptr;
  // The constructor takes the holder last, while this function and its callers pass it second.
  // Failed allocation gives null, the same result as a missing list.
  return new (std::nothrow) List(list, state, module, holder);
}

}  // namespace

IGXModList* Get_IGXModList(C_List<tidl::C_Module>* list, const void* holder, const StatePtr& state,
                           IGXModule* module) {
  return MakeList<GXElementList<tidl::C_Module, IGXModList, IID_IGXModList, IGXMod>>(list, holder, state, module);
}

IGXUnitList* Get_IGXUnitList(C_List<tidl::C_NameSpace>* list, const void* holder,
                             const StatePtr& state, IGXModule* module) {
  return MakeList<GXElementList<tidl::C_NameSpace, IGXUnitList, IID_IGXUnitList, IGXTranslationUnit>>(
      list, holder, state, module);
}

IGXIDLInterfaceList* Get_IGXIDLInterfaceList(C_List<tidl::C_Interface>* list, const void* holder,
                                             const StatePtr& state, IGXModule* module) {
  return MakeList<GXElementList<tidl::C_Interface, IGXIDLInterfaceList, IID_IGXIDLInterfaceList, IGXIDLInterface>>(
      list, holder, state, module);
}

IGXClassList* Get_IGXClassList(C_List<tidl::C_Class>* list, const void* holder,
                               const StatePtr& state, IGXModule* module) {
  return MakeList<GXElementList<tidl::C_Class, IGXClassList, IID_IGXClassList, IGXClass>>(list, holder, state,
                                                                                         module);
}

// Writes one maker per row. The function name and the interface ID both come from List:
// IGXMethodList gives Get_IGXMethodList and IID_IGXMethodList. The row must name the element type
// and interface of an existing ElementKind, or MakeList will not compile.
#define GX_TIDLOBJ_LIST_MAKER(List, T, Element)                                                        \
  List* Get_##List(C_List<tidl::T>* list, const void* holder, const StatePtr& state,           \
                   IGXModule* module) {                                                                    \
    return MakeList<GXElementList<tidl::T, List, IID_##List, Element>>(list, holder, state, module);       \
  }
GX_TIDLOBJ_LIST_MAKER(IGXIDLInterfaceSpecList, C_InterfaceSpec, IGXIDLInterfaceSpec)
GX_TIDLOBJ_LIST_MAKER(IGXMethodList, C_Method, IGXMethod)
GX_TIDLOBJ_LIST_MAKER(IGXMethodSpecList, C_MethodSpec, IGXMethodSpec)
GX_TIDLOBJ_LIST_MAKER(IGXIDLAttributeList, C_Attribute, IGXIDLAttribute)
GX_TIDLOBJ_LIST_MAKER(IGXParamList, C_Parameter, IGXParameter)
GX_TIDLOBJ_LIST_MAKER(IGXParamSpecList, C_ParameterSpec, IGXParameterSpec)
GX_TIDLOBJ_LIST_MAKER(IGXSymbolList, C_Symbol, IGXSymbol)
GX_TIDLOBJ_LIST_MAKER(IGXTypeDeclList, C_TypeDecl, IGXTypeDecl)
GX_TIDLOBJ_LIST_MAKER(IGXTypeList, C_Type, IGXType)
GX_TIDLOBJ_LIST_MAKER(IGXTypeSpecList, C_TypeSpec, IGXTypeSpec)
#undef GX_TIDLOBJ_LIST_MAKER

IGXParameterList* Get_IGXParameterList(tidl::C_ParameterList* item, const StatePtr& state, IGXModule* module) {
  return MakeWrapper<GXParameterList>(item, state, module);
}
// Takes a holder and goes through MakeList, unlike Get_IGXParameterList above, because
// GXParameterSpecList needs the holder for the wrappers it makes later.
IGXParameterSpecList* Get_IGXParameterSpecList(tidl::C_ParameterSpecs* list, const void* holder,
                                               const StatePtr& state, IGXModule* module) {
  return MakeList<GXParameterSpecList>(list, holder, state, module);
}

// GXInterface::GetSuperNames passes a null list when there are no names, and MakeList answers with
// null.
IGXStringList* Get_IGXStringList(tidl::GXStringList* list, const void* holder, const StatePtr& state,
                                 IGXModule* module) {
  return MakeList<GXStrList>(list, holder, state, module);
}

}  // namespace tidlobj
