// The interface and coclass wrappers: each answers its own interface and,
// as the type it is, IGXTypeSpec and IGXType.
#include <memory>
#include <new>

#include "com/model.h"
#include "com/parser.h"
#include "com/type_spec_ops.h"
#include "parse/oml_parser.h"

namespace tidlobj {
namespace {

using tidl::C_Class;
using tidl::C_Interface;

// A type wrapper: Face first, then the type's IGXTypeSpec and IGXType.
template <class Model, class Face, const GUID& FaceIid>
using TypeFaced = WithFaces<GXWrapper<Model, Face, FaceIid>, IGXTypeSpec, IGXType>;

// A method joins an owning list only when nothing owns it yet; null
// changes nothing. The grammar's skip mark is cleared, as for a method
// written in the body.
HRESULT AppendMethod(CompilerState& state, ErrorState& error, tidl::C_List<tidl::C_Method>& list, IGXMethod* item) {
  // A null method is reported as success, unlike the entry and super operations below, which
  // assert that they were given an element.
  tidl::C_Method* method = ModelOf<tidl::C_Method>(item, IID_IGXMethod);
  if (!method) return GX_OK;
  // The append comes before the flag change, so a method that is refused keeps its skip mark.
  if (!AppendOwned(state, list, method)) return error.Refuse();
  // MF_Skipped is a bit number, not a mask. A bit number of 3, for example, would give the mask 8
  // and its complement 0xF7, which clears that bit and keeps the other seven. The cast brings the
  // wider result of ~ back to the width of the flags.
  method->m_flags &= static_cast<uint8_t>(~(1u << tidl::MF_Skipped));
  return GX_OK;
}

// A flattened list takes a free method itself, else a flat copy of one
// placed elsewhere (held by `interface` or, without one, `coclass`).
HRESULT AppendFlatMethod(CompilerState& state, tidl::C_List<tidl::C_Method>& list, IGXMethod* item,
                         C_Interface* interface, C_Class* coclass) {
  tidl::C_Method* method = ModelOf<tidl::C_Method>(item, IID_IGXMethod);
  if (!method) return GX_OK;
  std::unique_ptr<tidl::C_Method> flat;
  // Take succeeds when the state was holding the method, which means that no list owned it. From
  // that moment this function is its owner, so the pointer must go into the unique_ptr at once.
  if (state.Take(static_cast<const tidl::C_YaccToken*>(method))) {
    flat.reset(method);
  } else {
    // The method already has a place and stays there, and the list gets a separate object. The two
    // holder arguments matter in this branch alone: a free method goes in as it is.
    flat = method->FlatCopy(interface, coclass);
  }
  // Done on the object that enters the list. When that is a copy, the original method keeps its
  // own mark.
  flat->m_flags &= static_cast<uint8_t>(~(1u << tidl::MF_Skipped));
  list.Append(std::move(flat));
  return GX_OK;
}

// A lazily made owning list of a container (a coclass's interface entries,
// an entry's method entries) takes a free element; `link` sets its back
// link to the container.
template <class T, class Link>
HRESULT AddToLazyList(CompilerState& state, ErrorState& error, tidl::C_YaccToken& container,
                      std::unique_ptr<tidl::C_List<T>>& list, T* element, Link link) {
  // A null element is stopped by the assertion on the container, before the list is created.
  container.TIDL_ASSERT(element != nullptr, 0);
  // The list is made before the append is tried. If the first element is refused, the container is
  // left with an empty list and no longer with null.
  if (!list) list = std::make_unique<tidl::C_List<T>>(1);
  if (!AppendOwned(state, *list, element)) return error.Refuse();
  // The link is set after the element has joined the list, so a refused element keeps the back
  // link it had.
  link(*element);
  return GX_OK;
}

// Works on the live C_Interface: the lists it hands out are views of the model's members, so later
// additions show through them. Methods go to two separate lists, m_methods through AddMethod and
// m_flatMethods through AddFlatMethod, and GetMethods shows the first one.
class GXInterface final : public TypeSpecOps<TypeFaced<C_Interface, IGXIDLInterface, IID_IGXIDLInterface>> {
 public:
  using TypeSpecOps::TypeSpecOps;

  HRESULT GetAccess(unsigned long* access) override {
    return Run([&]() -> HRESULT {
      if (!access) return m_error.Refuse();
      *access = model()->m_access;
      return GX_OK;
    });
  }
  HRESULT SetAccess(unsigned long access) override {
    return Run([&]() -> HRESULT {
      // Compared while still an unsigned long, so a large number cannot be cut down to a valid
      // access value by the cast. The enumerator named here is the highest value let through.
      if (access > tidl::ACC_private_protected) return m_error.Refuse();
      model()->m_access = static_cast<tidl::Access>(access);
      return GX_OK;
    });
  }
  HRESULT GetSuperNames(IGXStringList** out) override {
    // The model is passed as the holder because the name list lives inside this interface and its
    // view ends with it. The list pointer is null when no super names are set.
    return HandOut(out, [&] { return Get_IGXStringList(model()->m_superNames.get(), model(), state(), module()); });
  }
  // The interface takes a copy of the names (the list stays with its
  // holder); null clears them.
  HRESULT SetSuperNames(IGXStringList* names) override {
    return Run([&]() -> HRESULT {
      auto* list = ModelOf<tidl::GXStringList>(names, IID_IGXStringList);
      // A caller may pass back the very list it got from GetSuperNames. Replacing it would destroy
      // the object that its wrapper still points at, so nothing is done.
      if (list == model()->m_superNames.get()) return GX_OK;
      tidl::DeepContext context;
      // The copy is complete before the assignment releases the old list. Views of the old list
      // must not be used after this.
      model()->m_superNames = list ? std::make_unique<tidl::GXStringList>(*list, context) : nullptr;
      return GX_OK;
    });
  }
  HRESULT SetEJB(IGXClass* coclass) override {
    return Run([&]() -> HRESULT {
      model()->SetEJB(ModelOf<C_Class>(coclass, IID_IGXClass));
      return GX_OK;
    });
  }
  HRESULT GetNumberOfInheritedMethods(unsigned long* count) override {
    return Run([&]() -> HRESULT {
      if (!count) return m_error.Refuse();
      *count = static_cast<unsigned long>(model()->GetNumberOfInheritedMethods());
      return GX_OK;
    });
  }
  HRESULT SetSiblingEJB(IGXIDLInterface* sibling) override {
    return Run([&]() -> HRESULT {
      model()->SetSiblingEJB(ModelOf<C_Interface>(sibling, IID_IGXIDLInterface));
      return GX_OK;
    });
  }
  HRESULT GetSupers(IGXIDLInterfaceList** out) override {
    return HandOut(out, [&] { return Get_IGXIDLInterfaceList(&model()->m_supers, model(), state(), module()); });
  }
  // The supers refer to interfaces: any interface, repeats included.
  HRESULT AddSuper(IGXIDLInterface* super) override {
    return Run([&]() -> HRESULT {
      C_Interface* item = ModelOf<C_Interface>(super, IID_IGXIDLInterface);
      // Null is an assertion here, while AddMethod takes it as nothing to do.
      model()->TIDL_ASSERT(item != nullptr, 0);
      if (!AppendOwned(*state(), model()->m_supers, item)) return m_error.Refuse();
      return GX_OK;
    });
  }
  HRESULT GetMethods(IGXMethodList** out) override {
    return HandOut(out, [&] { return Get_IGXMethodList(&model()->m_methods, model(), state(), module()); });
  }
  HRESULT AddMethod(IGXMethod* method) override {
    return Run([&] { return AppendMethod(*state(), m_error, model()->m_methods, method); });
  }
  HRESULT AddFlatMethod(IGXMethod* method) override {
    // The second holder is null because a flat copy belongs to this interface. GXClass passes the
    // same pair the other way round.
    return Run([&] { return AppendFlatMethod(*state(), model()->m_flatMethods, method, model(), nullptr); });
  }
  HRESULT ResolveSupers() override {
    return Run([&]() -> HRESULT {
      model()->ResolveSupers();
      return GX_OK;
    });
  }
};

// Follows the same pattern as GXInterface, with one more kind of list: its interface entries sit
// in a list that is created by the first Add. The super class is held twice, as a name and as a
// pointer, and the two are read separately.
class GXClass final : public TypeSpecOps<TypeFaced<C_Class, IGXClass, IID_IGXClass>> {
 public:
  using TypeSpecOps::TypeSpecOps;

  HRESULT GetSuperName(char* buffer, unsigned long size) override {
    return TextOut(buffer, size, [&] { return model()->m_superName.get(); });
  }
  HRESULT GetSuper(IGXClass** out) override {
    return HandOut(out, [&] { return Get_IGXClass(model()->m_super, state(), module()); });
  }
  HRESULT SetSuperName(char* name) override {
    return Run([&]() -> HRESULT {
      // Changes the name alone. m_super, which GetSuper hands out, is left as it was, so the two
      // can differ after this call.
      model()->m_superName = name && *name ? std::make_unique<tidl::GXString>(name) : nullptr;
      return GX_OK;
    });
  }
  // Null until the first entry is added.
  HRESULT GetInterfaces(IGXIDLInterfaceSpecList** out) override {
    return HandOut(out, [&] {
      return Get_IGXIDLInterfaceSpecList(model()->m_interfaceSpecs.get(), model(), state(), module());
    });
  }
  HRESULT Add(IGXIDLInterfaceSpec* spec) override {
    return Run([&] {
      // The last argument ties the entry to this coclass. GXInterfaceSpec::GetCoClass reads that
      // link.
      return AddToLazyList(*state(), m_error, *model(), model()->m_interfaceSpecs,
                           ModelOf<tidl::C_InterfaceSpec>(spec, IID_IGXIDLInterfaceSpec),
                           [&](tidl::C_InterfaceSpec& s) { s.m_class = model(); });
    });
  }
  HRESULT GetMethods(IGXMethodList** out) override {
    return HandOut(out, [&] { return Get_IGXMethodList(&model()->m_methods, model(), state(), module()); });
  }
  HRESULT AddMethod(IGXMethod* method) override {
    return Run([&] { return AppendMethod(*state(), m_error, model()->m_methods, method); });
  }
  HRESULT AddFlatMethod(IGXMethod* method) override {
    return Run([&] { return AppendFlatMethod(*state(), model()->m_flatMethods, method, nullptr, model()); });
  }
  HRESULT SetEJBInterfaces(IGXIDLInterface* first, IGXIDLInterface* second) override {
    return Run([&]() -> HRESULT {
      // Both parameters have the same type, so the compiler will not notice a swap: the first is
      // the home interface, the second the remote one. The model stores plain pointers and
      // ownership does not move.
      model()->m_ejbHome = ModelOf<C_Interface>(first, IID_IGXIDLInterface);
      model()->m_ejbRemote = ModelOf<C_Interface>(second, IID_IGXIDLInterface);
      return GX_OK;
    });
  }
};

// A coclass's entry for one interface it implements.
class GXInterfaceSpec final
    : public FlaggedDecorationsOps<NamedTextOps<GXWrapper<tidl::C_InterfaceSpec, IGXIDLInterfaceSpec, IID_IGXIDLInterfaceSpec>>> {
 public:
  using FlaggedDecorationsOps::FlaggedDecorationsOps;

  HRESULT SetName(char* name) override {
    return Run([&]() -> HRESULT {
      // The name and its m_deleteName flag are handed over together because they must change
      // together. Assigning m_name alone would leave the flag describing the previous text.
      ReplaceFlagged(*state(), model()->m_name, model()->m_deleteName, NewText(name));
      return GX_OK;
    });
  }
  // Null until the first method entry is added.
  HRESULT GetMethods(IGXMethodSpecList** out) override {
    return HandOut(out, [&] { return Get_IGXMethodSpecList(model()->m_methodSpecs, model(), state(), module()); });
  }
  HRESULT AddMethod(IGXMethodSpec* method) override {
    return Run([&]() -> HRESULT {
      tidl::C_MethodSpec* item = ModelOf<tidl::C_MethodSpec>(method, IID_IGXMethodSpec);
      model()->TIDL_ASSERT(item != nullptr, 0);
      if (!model()->m_methodSpecs) {
        model()->m_methodSpecs = new tidl::C_List<tidl::C_MethodSpec>(1);
        // The list is held by a raw pointer, so the flag beside it is set in the same step. Other
        // code that creates this list has to do the same.
        model()->m_deleteMethods = 1;
      }
      if (!AppendOwned(*state(), *model()->m_methodSpecs, item)) return m_error.Refuse();
      // This link is the reason method entries are added here and not through the list's own
      // Append, which refuses them.
      item->m_interfaceSpec = model();
      return GX_OK;
    });
  }
  HRESULT GetSupers(IGXIDLInterfaceSpecList** out) override {
    return HandOut(out, [&] { return Get_IGXIDLInterfaceSpecList(&model()->m_supers, model(), state(), module()); });
  }
  HRESULT AddSuper(IGXIDLInterfaceSpec* super) override {
    return Run([&]() -> HRESULT {
      tidl::C_InterfaceSpec* item = ModelOf<tidl::C_InterfaceSpec>(super, IID_IGXIDLInterfaceSpec);
      model()->TIDL_ASSERT(item != nullptr, 0);
      // The super entry joins the list without a change to its m_class. A caller that needs the
      // coclass link sets it with SetCoClass.
      if (!AppendOwned(*state(), model()->m_supers, item)) return m_error.Refuse();
      return GX_OK;
    });
  }
  HRESULT GetCoClass(IGXClass** out) override {
    return HandOut(out, [&] { return Get_IGXClass(model()->m_class, state(), module()); });
  }
  HRESULT SetCoClass(IGXClass* coclass) override {
    return Run([&]() -> HRESULT {
      // Sets the link in one direction. The entry is not put into the coclass's list; GXClass::Add
      // does both.
      model()->m_class = ModelOf<C_Class>(coclass, IID_IGXClass);
      return GX_OK;
    });
  }
  // The resolved interface when there is one (SetInterface, or the
  // semantic phase); else the first interface of the interface spec's name, letter
  // for letter, in the current unit's modules, then in the unit itself.
  HRESULT GetInterface(IGXIDLInterface** out) override {
    return Run([&]() -> HRESULT {
      if (!out) return m_error.Refuse();
      *out = nullptr;
      // The result of a name search is not stored in m_interface. Each call without a resolved
      // interface searches again and so sees interfaces added since the last one.
      C_Interface* found = model()->m_interface;
      if (!found) {
        tidl::GXString* name = model()->GetName();
        tidl::TIDL_ASSERT(name != nullptr);
        // The search depends on the session's current unit, so without a resolved interface this
        // call needs a parser that has one.
        tidl::C_TranslationUnit* unit = state()->session.parser->GetUnit();
        tidl::TIDL_ASSERT(unit != nullptr);
        found = FindInterface(*unit, *name);
        if (!found) {
          return NothingNamed(m_error, "No interface found for spec: ", tidl::TIDL_MSG_NO_INTERFACE_FOR_SPEC, name);
        }
      }
      *out = Get_IGXIDLInterface(found, state(), module());
      return *out ? GX_OK : m_error.Refuse();
    });
  }
  HRESULT SetInterface(IGXIDLInterface* item) override {
    return Run([&]() -> HRESULT {
      // Once this is set, GetInterface returns it without looking at the entry's name or at the
      // current unit.
      model()->m_interface = ModelOf<C_Interface>(item, IID_IGXIDLInterface);
      return GX_OK;
    });
  }
 private:
  static C_Interface* FindIn(tidl::C_NameSpace& scope, const tidl::GXString& name) {
    for (C_Interface* item : scope.m_interfaces) {
      // Null elements and interfaces without a name are passed over. The first match in list order
      // wins, so a later interface of the same name is not reached.
      if (item && item->GetName() && *item->GetName() == name) return item;
    }
    return nullptr;
  }
  static C_Interface* FindInterface(tidl::C_TranslationUnit& unit, const tidl::GXString& name) {
    // The order matters when a name occurs twice: with a "Foo" in a module and another in the unit
    // itself, the module's one is returned. FindIn looks at a scope's own interfaces and does not
    // go down into nested scopes.
    for (tidl::C_Module* mod : unit.m_modules) {
      if (!mod) continue;
      if (C_Interface* item = FindIn(*mod, name)) return item;
    }
    return FindIn(unit, name);
  }
};

}  // namespace

// The wrapper classes sit in an unnamed namespace, so code in other files creates them through
// these three functions.
IGXIDLInterfaceSpec* Get_IGXIDLInterfaceSpec(tidl::C_InterfaceSpec* item, const StatePtr& state, IGXModule* module) {
  return MakeWrapper<GXInterfaceSpec>(item, state, module);
}
IGXIDLInterface* Get_IGXIDLInterface(C_Interface* item, const StatePtr& state, IGXModule* module) {
  return MakeWrapper<GXInterface>(item, state, module);
}
IGXClass* Get_IGXClass(C_Class* item, const StatePtr& state, IGXModule* module) {
  return MakeWrapper<GXClass>(item, state, module);
}

}  // namespace tidlobj
