// The scope wrappers: a plain scope (IGXNameSpace), a module (IGXMod and
// its scope) and a translation unit (IGXTranslationUnit and its scope).
#include <memory>
#include <new>

#include "com/model.h"
#include "com/parser.h"
#include "model/deep_links.h"
#include "parse/oml_parser.h"

namespace tidlobj {
namespace {

using tidl::C_Module;
using tidl::C_NameSpace;
using tidl::C_TranslationUnit;

// A scope owns its decorations: a free set passes to it, one of another
// element is copied; the set replaced stays alive in the state.
template <class Wrapper>
HRESULT SetScopeDecorations(Wrapper& w, IGXDecorations* item) {
  return w.RunOp([&]() -> HRESULT {
    tidl::C_Decorations* given = ModelOf<tidl::C_Decorations>(item, IID_IGXDecorations);
    if (given && given == w.ModelObject()->GetDecorations()) return GX_OK;
    ReplaceOwned(*w.StateOf(), w.ModelObject()->m_decorations, DecorationsFor(*w.StateOf(), given));
    return GX_OK;
  });
}

// Every type of `scope` computes its names again; an interface's or a
// coclass's qualified name (when it has a dot) is added to `table`, as the
// parser adds it.
void ForgetTypeNames(C_NameSpace& scope, tidl::C_SymbolTable& table) {
  auto forget = [](auto& list) {
    for (auto* type : list)
      if (type) type->ForgetNames();
  };
  forget(scope.m_structs);
  forget(scope.m_unions);
  forget(scope.m_enums);
  forget(scope.m_sequences);
  forget(scope.m_typeDefs);
  forget(scope.m_typeDecls);
  auto qualify = [&](auto& list) {
    for (auto* type : list) {
      if (!type) continue;
      type->ForgetNames();
      tidl::GXString* qualified = type->GetQualifiedName();
      if (qualified && qualified->indexOf('.') >= 0) table.AddUnder(qualified->str(), type);
    }
  };
  qualify(scope.m_interfaces);
  qualify(scope.m_classes);
}

// The operations of IGXNameSpace over any scope.
template <class Base>
class NameSpaceOps : public NamedTextOps<Base> {
 public:
  using NamedTextOps<Base>::NamedTextOps;
  HRESULT GetCoClasses(IGXClassList** out) override {
    return this->HandOut(out, [&] { return Get_IGXClassList(&Scope()->m_classes, Scope(), this->state(), this->module()); });
  }
  HRESULT GetInterfaces(IGXIDLInterfaceList** out) override {
    return this->HandOut(out,
                [&] { return Get_IGXIDLInterfaceList(&Scope()->m_interfaces, Scope(), this->state(), this->module()); });
  }
  HRESULT GetTypeDecls(IGXTypeDeclList** out) override {
    return this->HandOut(
        out, [&] { return Get_IGXTypeDeclList(&Scope()->m_typeDecls, Scope(), this->state(), this->module()); });
  }
  HRESULT GetImports(IGXStringList** out) override {
    return this->HandOut(out, [&] { return Get_IGXStringList(&Scope()->m_imports, Scope(), this->state(), this->module()); });
  }
  HRESULT GetImportedUnits(IGXUnitList** out) override {
    return this->HandOut(out,
                [&] { return Get_IGXUnitList(&Scope()->m_importedUnits, Scope(), this->state(), this->module()); });
  }
  HRESULT GetVariables(IGXSymbolList** out) override {
    return this->HandOut(
        out, [&] { return Get_IGXSymbolList(&Scope()->m_variables, Scope(), this->state(), this->module()); });
  }
  // The unit the scope belongs to, found by walking outwards.
  HRESULT GetTranslationUnit(IGXNameSpace** out) override {
    return this->HandOut(out, [&]() -> IGXNameSpace* {
      C_NameSpace* scope = Scope();
      for (int step = 0; scope && scope->GetScope() != tidl::NS_TranslationUnit && step < 1024; ++step) {
        auto* mod = dynamic_cast<C_Module*>(scope);
        scope = mod ? mod->m_outerScope : nullptr;
      }
      if (!scope || scope->GetScope() != tidl::NS_TranslationUnit) return nullptr;
      return Get_IGXNameSpace(scope, this->state(), this->module());
    });
  }
  HRESULT GetPackage(char* buffer, unsigned long size) override {
    return this->TextOut(buffer, size, [&] { return Scope()->GetPackage(); });
  }
  // A scope with a package of its own keeps it. The types below the scope
  // take the package as if it had been written first: their names are
  // computed again, and their qualified names enter the symbol table.
  HRESULT SetPackage(char* text) override {
    return this->Run([&]() -> HRESULT {
      Scope()->TIDL_ASSERT(!Scope()->m_package, 0);
      Scope()->SetPackage(NewText(text));
      ForgetTypeNames(*Scope(), *this->state()->session.parser->GetSymbolTable());
      if (auto* unit = dynamic_cast<C_TranslationUnit*>(Scope())) {
        for (C_Module* mod : unit->m_modules)
          if (mod) ForgetTypeNames(*mod, *this->state()->session.parser->GetSymbolTable());
      }
      return GX_OK;
    });
  }
  // A free coclass or interface joins the scope and the parser's symbol
  // table, where the lookups find it.
  HRESULT AddClass(IGXClass* coclass) override {
    return AddType(ModelOf<tidl::C_Class>(coclass, IID_IGXClass), Scope()->m_classes);
  }
  HRESULT AddInterface(IGXIDLInterface* item) override {
    return AddType(ModelOf<tidl::C_Interface>(item, IID_IGXIDLInterface), Scope()->m_interfaces);
  }
  // A free declaration or symbol joins the scope's list.
  HRESULT AddTypeDecl(IGXTypeDecl* item) override {
    return AddFree(ModelOf<tidl::C_TypeDecl>(item, IID_IGXTypeDecl), Scope()->m_typeDecls);
  }
  HRESULT AddUnit(IGXTranslationUnit* unit) override {
    return this->Run([&]() -> HRESULT {
      C_TranslationUnit* item = ModelOf<C_TranslationUnit>(unit, IID_IGXTranslationUnit);
      if (!item || item == Scope() || !AppendOwned<C_NameSpace>(*this->state(), Scope()->m_importedUnits, item))
        return this->m_error.Refuse();
      return GX_OK;
    });
  }
  HRESULT AddSymbol(IGXSymbol* item) override {
    return AddFree(ModelOf<tidl::C_Symbol>(item, IID_IGXSymbol), Scope()->m_variables);
  }
  HRESULT Add(char* text) override {
    return this->Run([&]() -> HRESULT {
      if (!text || !*text) return this->m_error.Refuse();
      Scope()->m_imports.Append(new tidl::GXString(text));
      return GX_OK;
    });
  }

  auto* ModelObject() { return this->model(); }
  CompilerState* StateOf() { return this->state().get(); }

 protected:
  C_NameSpace* Scope() { return this->model(); }
  // A new wrapper of the scope's decorations, null when it has none.
  HRESULT HandDecorations(IGXDecorations** out) {
    return this->HandOut(out, [&]() -> IGXDecorations* {
      tidl::C_Decorations* decorations = this->model()->GetDecorations();
      return decorations ? Get_IGXDecorations(decorations, this->state(), this->module()) : nullptr;
    });
  }
  template <class T>
  HRESULT AddType(T* item, tidl::C_List<T>& list) {
    return this->Run([&]() -> HRESULT {
      Scope()->TIDL_ASSERT(item != nullptr, 0);
      if (!AppendOwned(*this->state(), list, item)) return this->m_error.Refuse();
      item->SetNameSpace(Scope());
      this->state()->session.parser->GetSymbolTable()->Add(item);
      return GX_OK;
    });
  }
  template <class T>
  HRESULT AddFree(T* item, tidl::C_List<T>& list) {
    return this->Run([&]() -> HRESULT {
      if (!item || !AppendOwned(*this->state(), list, item)) return this->m_error.Refuse();
      return GX_OK;
    });
  }
};

using PlainBase = GXWrapper<C_NameSpace, IGXNameSpace, IID_IGXNameSpace>;
class GXNameSpace final : public NameSpaceOps<PlainBase> {
 public:
  using NameSpaceOps::NameSpaceOps;
};

class GXMod final : public NameSpaceOps<WithFaces<GXWrapper<C_Module, IGXMod, IID_IGXMod>, IGXNameSpace>> {
 public:
  using NameSpaceOps::NameSpaceOps;

  HRESULT SetName(char* text) override {
    return Run([&]() -> HRESULT {
      model()->SetName(NewText(text));
      return GX_OK;
    });
  }
  HRESULT GetDecorations(IGXDecorations** out) override { return HandDecorations(out); }
  HRESULT SetDecorations(IGXDecorations* item) override { return SetScopeDecorations(*this, item); }
  HRESULT GetOuterScope(IGXNameSpace** out) override {
    return this->HandOut(out, [&]() -> IGXNameSpace* {
      C_NameSpace* outer = model()->m_outerScope;
      return outer ? Get_IGXNameSpace(outer, state(), module()) : nullptr;
    });
  }
  // A scope of the same module object may not enclose itself.
  HRESULT SetOuterScope(IGXNameSpace* item) override {
    return Run([&]() -> HRESULT {
      C_NameSpace* outer = ModelOf<C_NameSpace>(item, IID_IGXNameSpace);
      if (outer == model()) return m_error.Refuse();
      model()->m_outerScope = outer;
      return GX_OK;
    });
  }
  HRESULT SetModuleAbstract(char abstract) override {
    return Run([&]() -> HRESULT {
      if (!model()->GetDecorations()) model()->SetDecorations(std::make_unique<tidl::C_Decorations>());
      model()->GetDecorations()->SetFlag(tidl::DEC_abstract_module, abstract != 0);
      return GX_OK;
    });
  }
  HRESULT IsModuleAbstract(char* abstract) override {
    return Run([&]() -> HRESULT {
      if (!abstract) return m_error.Refuse();
      *abstract = model()->IsSet(tidl::DEC_abstract_module) || model()->m_classes.empty() ? 1 : 0;
      return GX_OK;
    });
  }
};

class GXTranslationUnit final : public NameSpaceOps<WithFaces<GXWrapper<C_TranslationUnit, IGXTranslationUnit,
                                                                        IID_IGXTranslationUnit>,
                                                              IGXNameSpace>> {
 public:
  using NameSpaceOps::NameSpaceOps;

  HRESULT GetName(char*, unsigned long) override { return NotImplemented(m_error, "GXTranslationUnit::GetName"); }
  HRESULT SetName(char*) override { return NotImplemented(m_error, "GXTranslationUnit::SetName"); }
  HRESULT GetModules(IGXModList** out) override {
    return this->HandOut(out, [&] { return Get_IGXModList(&model()->m_modules, model(), state(), module()); });
  }
  HRESULT Add(IGXMod* item) override {
    return Run([&]() -> HRESULT {
      C_Module* mod = ModelOf<C_Module>(item, IID_IGXMod);
      if (!mod || !AppendOwned(*state(), model()->m_modules, mod)) return m_error.Refuse();
      return GX_OK;
    });
  }
  using NameSpaceOps::Add;
  HRESULT GetDecorations(IGXDecorations** out) override { return HandDecorations(out); }
  HRESULT SetDecorations(IGXDecorations* item) override { return SetScopeDecorations(*this, item); }
  // The copy is free: the state keeps it until PurgeTree or its own end.
  HRESULT CloneTree(IGXTranslationUnit** out) override {
    return this->HandOut(out, [&]() -> IGXTranslationUnit* {
      tidl::DeepLinks links;
      std::unique_ptr<C_TranslationUnit> copy = C_TranslationUnit::CopyOf(*model(), links);
      C_TranslationUnit* unit = copy.get();
      state()->Keep(std::move(copy));
      return Get_IGXTranslationUnit(unit, state(), module());
    });
  }
  // Only a free copy goes: the parser's current and saved units and a unit
  // some scope imports are refused.
  HRESULT PurgeTree() override {
    return Run([&]() -> HRESULT {
      if (!state()->IsKept(static_cast<const tidl::C_YaccToken*>(model()))) return m_error.Refuse();
      std::unique_ptr<tidl::C_YaccToken> unit(state()->Take(static_cast<const tidl::C_YaccToken*>(model())));
      unit.reset();
      return GX_OK;
    });
  }
};


}  // namespace

IGXNameSpace* Get_IGXNameSpace(C_NameSpace* scope, const StatePtr& state, IGXModule* module) {
  return MakeWrapper<GXNameSpace>(scope, state, module);
}
IGXMod* Get_IGXMod(C_Module* scope, const StatePtr& state, IGXModule* module) {
  return MakeWrapper<GXMod>(scope, state, module);
}
IGXTranslationUnit* Get_IGXTranslationUnit(C_TranslationUnit* unit, const StatePtr& state, IGXModule* module) {
  return MakeWrapper<GXTranslationUnit>(unit, state, module);
}

}  // namespace tidlobj
