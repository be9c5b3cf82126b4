// The hand-out functions of the model wrappers (each makes a new wrapper
// carrying one reference, null when memory runs out or the element is null)
// and what the receiving operations share: reading the model object behind
// an argument and the one-owner rule of owning lists.
#pragma once

#include <iostream>
#include <new>
#include <type_traits>

#include "com/wrapper.h"
#include "elements/coclass.h"
#include "elements/interface.h"
#include "elements/name_space.h"
#include "elements/types.h"
#include "model/deep_context.h"
#include "model/list.h"

namespace tidlobj {

// The wrapper of one model element, keyed by the element's own type.
IGXNameSpace* Get_IGXNameSpace(tidl::C_NameSpace* scope, const StatePtr& state, IGXModule* module);
IGXMod* Get_IGXMod(tidl::C_Module* scope, const StatePtr& state, IGXModule* module);
IGXTranslationUnit* Get_IGXTranslationUnit(tidl::C_TranslationUnit* unit, const StatePtr& state, IGXModule* module);

IGXIDLInterface* Get_IGXIDLInterface(tidl::C_Interface* item, const StatePtr& state, IGXModule* module);
IGXClass* Get_IGXClass(tidl::C_Class* item, const StatePtr& state, IGXModule* module);
IGXIDLInterfaceSpec* Get_IGXIDLInterfaceSpec(tidl::C_InterfaceSpec* item, const StatePtr& state, IGXModule* module);

IGXMethod* Get_IGXMethod(tidl::C_Method* item, const StatePtr& state, IGXModule* module);
IGXMethodSpec* Get_IGXMethodSpec(tidl::C_MethodSpec* item, const StatePtr& state, IGXModule* module);
IGXIDLAttribute* Get_IGXIDLAttribute(tidl::C_Attribute* item, const StatePtr& state, IGXModule* module);

// Every type declaration, a scalar one too, comes as a GXTypeDecl; a
// defined type as a GXType; any other type as a GXTypeSpec.
IGXTypeSpec* Get_IGXTypeSpec(tidl::C_TypeSpec* item, const StatePtr& state, IGXModule* module);
IGXType* Get_IGXType(tidl::C_Type* item, const StatePtr& state, IGXModule* module);
IGXTypeDecl* Get_IGXTypeDecl(tidl::C_TypeDecl* item, const StatePtr& state, IGXModule* module);

// A symbol is always a GXSymbol, a parameter given as one too; only
// Get_IGXParameter makes a GXParameter.
IGXSymbol* Get_IGXSymbol(tidl::C_Symbol* item, const StatePtr& state, IGXModule* module);
IGXParameter* Get_IGXParameter(tidl::C_Parameter* item, const StatePtr& state, IGXModule* module);
IGXParameterSpec* Get_IGXParameterSpec(tidl::C_ParameterSpec* item, const StatePtr& state, IGXModule* module);
IGXParameterList* Get_IGXParameterList(tidl::C_ParameterList* item, const StatePtr& state, IGXModule* module);
// A method entry's parameter specs end with `holder`, the entry that owns
// them.
IGXParameterSpecList* Get_IGXParameterSpecList(tidl::C_ParameterSpecs* list, const void* holder,
                                               const StatePtr& state, IGXModule* module);

// A decorations wrapper over `decorations` (one without a model object for
// null).
IGXDecorations* Get_IGXDecorations(tidl::C_Decorations* decorations, StatePtr state, IGXModule* module);

// List views: `holder` is the element whose end ends the view (null for a
// list that no element holds).
IGXModList* Get_IGXModList(tidl::C_List<tidl::C_Module>* list, const void* holder,
                           const StatePtr& state, IGXModule* module);
IGXUnitList* Get_IGXUnitList(tidl::C_List<tidl::C_NameSpace>* list, const void* holder,
                             const StatePtr& state, IGXModule* module);
IGXIDLInterfaceList* Get_IGXIDLInterfaceList(tidl::C_List<tidl::C_Interface>* list, const void* holder,
                                             const StatePtr& state, IGXModule* module);
IGXClassList* Get_IGXClassList(tidl::C_List<tidl::C_Class>* list, const void* holder,
                               const StatePtr& state, IGXModule* module);
IGXIDLInterfaceSpecList* Get_IGXIDLInterfaceSpecList(tidl::C_List<tidl::C_InterfaceSpec>* list,
                                                     const void* holder, const StatePtr& state,
                                                     IGXModule* module);
IGXMethodList* Get_IGXMethodList(tidl::C_List<tidl::C_Method>* list, const void* holder,
                                 const StatePtr& state, IGXModule* module);
IGXMethodSpecList* Get_IGXMethodSpecList(tidl::C_List<tidl::C_MethodSpec>* list, const void* holder,
                                         const StatePtr& state, IGXModule* module);
IGXIDLAttributeList* Get_IGXIDLAttributeList(tidl::C_List<tidl::C_Attribute>* list, const void* holder,
                                             const StatePtr& state, IGXModule* module);
IGXParamList* Get_IGXParamList(tidl::C_List<tidl::C_Parameter>* list, const void* holder,
                               const StatePtr& state, IGXModule* module);
IGXParamSpecList* Get_IGXParamSpecList(tidl::C_List<tidl::C_ParameterSpec>* list, const void* holder,
                                       const StatePtr& state, IGXModule* module);
IGXSymbolList* Get_IGXSymbolList(tidl::C_List<tidl::C_Symbol>* list, const void* holder,
                                 const StatePtr& state, IGXModule* module);
IGXTypeDeclList* Get_IGXTypeDeclList(tidl::C_List<tidl::C_TypeDecl>* list, const void* holder,
                                     const StatePtr& state, IGXModule* module);
IGXTypeList* Get_IGXTypeList(tidl::C_List<tidl::C_Type>* list, const void* holder,
                             const StatePtr& state, IGXModule* module);
IGXTypeSpecList* Get_IGXTypeSpecList(tidl::C_List<tidl::C_TypeSpec>* list, const void* holder,
                                     const StatePtr& state, IGXModule* module);
IGXStringList* Get_IGXStringList(tidl::GXStringList* list, const void* holder, const StatePtr& state,
                                 IGXModule* module);

// A new wrapper W over `model`; null for a null model or out of memory.
template <class W, class M>
W* MakeWrapper(M* model, const StatePtr& state, IGXModule* module) {
  if (!model) return nullptr;
  return new (std::nothrow) W(model, state, module);
}

// The model object of type T behind `object`, when `object` answers `iid`
// (the interface the operation expects) and has one; else null.
template <class T>
T* ModelOf(IUnknown* object, const GUID& iid) {
  if (!object) return nullptr;
  IUnknown* face = nullptr;
  if (object->QueryInterface(iid, reinterpret_cast<void**>(&face)) != GX_OK || !face) return nullptr;
  face->Release();
  return static_cast<T*>(G_GetVoidProxy(face));
}

// A wrapper answering Base's interface and, beside it, each of Extra (the
// views of the kinds it also is: a module is a scope, a parameter a
// symbol, an interface a type).
template <class I>
struct IidOf;
#define GX_TIDLOBJ_IID_OF(I) \
  template <>                \
  struct IidOf<I> {          \
    static constexpr const GUID& iid = IID_##I; \
  }
GX_TIDLOBJ_IID_OF(IGXNameSpace);
GX_TIDLOBJ_IID_OF(IGXTypeSpec);
GX_TIDLOBJ_IID_OF(IGXType);
GX_TIDLOBJ_IID_OF(IGXSymbol);
#undef GX_TIDLOBJ_IID_OF

template <class Base, class... Extra>
class WithFaces : public Base, public Extra... {
 public:
  using Base::Base;
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    void* face = nullptr;
    if (out) (void)((iid == IidOf<Extra>::iid ? (face = static_cast<Extra*>(this), true) : false) || ...);
    if (!face) return Base::QueryInterface(iid, out);
    *out = face;
    AddRef();
    return GX_OK;
  }
  unsigned long AddRef() override { return Base::AddRef(); }
  unsigned long Release() override { return Base::Release(); }
};

// A text handed in: a new string, none for null or "".
inline std::unique_ptr<tidl::GXString> NewText(const char* text) {
  return text && *text ? std::make_unique<tidl::GXString>(text) : nullptr;
}

// What an owning slot receives for `given`: a free element (one the state
// keeps) itself, any other a copy made by `copy`; null for null.
template <class T, class Copy>
std::unique_ptr<T> TakeOrCopy(CompilerState& state, T* given, Copy copy) {
  if (!given) return nullptr;
  if (state.Take(static_cast<const tidl::C_YaccToken*>(given))) return std::unique_ptr<T>(given);
  return copy(*given);
}

// The set a SetDecorations gives an element: a free set, or a copy of one
// that belongs to another element (one set is never owned twice).
inline std::unique_ptr<tidl::C_Decorations> DecorationsFor(CompilerState& state, tidl::C_Decorations* given) {
  return TakeOrCopy(state, given, [](tidl::C_Decorations& d) {
    tidl::DeepContext context;
    return std::make_unique<tidl::C_Decorations>(d, context);
  });
}

// Puts `next` into an owned slot; the element replaced stays alive in the
// state, so its wrappers and the model's links to it keep working.
template <class T>
void ReplaceOwned(CompilerState& state, std::unique_ptr<T>& slot, std::unique_ptr<T> next) {
  if (slot) state.Keep(std::unique_ptr<tidl::C_YaccToken>(slot.release()));
  slot = std::move(next);
}

// The same for a slot beside its "delete it" flag: what the element would
// have deleted stays alive in the state; the element owns `next`.
template <class T>
void ReplaceFlagged(CompilerState& state, T*& slot, char& deletes, std::unique_ptr<T> next) {
  if (slot && deletes) {
    if constexpr (std::is_base_of_v<tidl::C_YaccToken, T>) {
      state.Keep(std::unique_ptr<tidl::C_YaccToken>(slot));
    } else {
      state.Retire(std::shared_ptr<T>(slot));
    }
  }
  slot = next.release();
  deletes = 1;
}

// An owned slot set from `given` (a symbol's type declaration, a method's
// parameter list): TakeOrCopy, then ReplaceOwned.
template <class T, class Copy>
void SetOwnedSlot(CompilerState& state, std::unique_ptr<T>& slot, T* given, Copy copy) {
  if (given && given == slot.get()) return;
  ReplaceOwned(state, slot, TakeOrCopy(state, given, copy));
}

// A type's decorations replaced the same way.
inline void SetTypeDecorations(CompilerState& state, tidl::C_TypeSpec& type, tidl::C_Decorations* given) {
  if (given && given == type.GetDecorations()) return;
  std::unique_ptr<tidl::C_Decorations> next = DecorationsFor(state, given);
  if (tidl::C_Decorations* old = type.ReleaseDecorations()) state.Keep(std::unique_ptr<tidl::C_YaccToken>(old));
  type.SetDecorations(std::move(next));
}

// GetName, GetDocument and SetDocument over any element (a scope, a
// member, a coclass's entry).
template <class Base>
class NamedTextOps : public Base {
 public:
  using Base::Base;
  HRESULT GetName(char* buffer, unsigned long size) override {
    return this->TextOut(buffer, size, [&] { return this->model()->GetName(); });
  }
  HRESULT GetDocument(char* buffer, unsigned long size) override {
    return this->TextOut(buffer, size, [&] { return this->model()->GetDocument(); });
  }
  HRESULT SetDocument(char* text) override {
    return this->Run([&]() -> HRESULT {
      this->model()->SetDocument(NewText(text));
      return GX_OK;
    });
  }
};

// GetDecorations and SetDecorations over an element that keeps its set
// beside a "delete it" flag (a coclass's entries, a parameter spec).
template <class Base>
class FlaggedDecorationsOps : public Base {
 public:
  using Base::Base;
  HRESULT GetDecorations(IGXDecorations** out) override {
    return this->HandOut(out, [&]() -> IGXDecorations* {
      tidl::C_Decorations* decorations = this->model()->m_decorations;
      return decorations ? Get_IGXDecorations(decorations, this->state(), this->module()) : nullptr;
    });
  }
  // A free set passes to the element; another element's is copied.
  HRESULT SetDecorations(IGXDecorations* item) override {
    return this->Run([&]() -> HRESULT {
      tidl::C_Decorations* given = ModelOf<tidl::C_Decorations>(item, IID_IGXDecorations);
      if (given && given == this->model()->m_decorations) return GX_OK;
      ReplaceFlagged(*this->state(), this->model()->m_decorations, this->model()->m_deleteDecorations,
                     DecorationsFor(*this->state(), given));
      return GX_OK;
    });
  }
};

// A search by name that found nothing: the line and the name on standard
// error, then a token carrying message `id` (the name its argument) kept
// as the error token; the operation answers GXE_NOTAVAILABLE.
inline HRESULT NothingNamed(ErrorState& error, const char* line, unsigned long id, const tidl::GXString* name) {
  const char* text = name ? name->c_str() : "";
  std::cerr << line << text << std::endl;
  tidl::C_YaccToken token;
  token.SetErrorMessage(tidl::Session::Current().msgDB, id, 4, 0, {text});
  error.SetErrToken(&token);
  return GXE_NOTAVAILABLE;
}

// One owner per element: an owning list takes only an element that nothing
// owns (one the state keeps, removed earlier or a copy); the state lets it
// go. False, and nothing changed, for any other element.
template <class T>
bool TakeForOwner(CompilerState& state, T* element) {
  return element && state.Take(static_cast<const tidl::C_YaccToken*>(element)) != nullptr;
}

// Appends `element` to `list` under the one-owner rule (a referring list
// takes anything, repeats included); false when an owning list refuses it.
template <class T>
bool AppendOwned(CompilerState& state, tidl::C_List<T>& list, T* element) {
  if (list.OwnsElements() && !TakeForOwner(state, element)) return false;
  list.Append(element);
  return true;
}

}  // namespace tidlobj
