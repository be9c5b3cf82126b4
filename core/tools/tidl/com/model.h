// The hand-out functions of the model wrappers (each makes a new wrapper
// carrying one reference, null when memory runs out or the element is null)
// and what the receiving operations share: reading the model object behind
// an argument and the one-owner rule of owning lists.
#pragma once

#include <new>

#include "com/wrapper.h"
#include "elements/coclass.h"
#include "elements/interface.h"
#include "elements/name_space.h"
#include "elements/types.h"
#include "model/list.h"

namespace tidlobj {

// The wrapper of one model element, keyed by the element's own type.
IGXNameSpace* Get_IGXNameSpace(tidl::C_NameSpace* scope, const StatePtr& state, IGXModule* module);
IGXMod* Get_IGXMod(tidl::C_Module* scope, const StatePtr& state, IGXModule* module);
IGXTranslationUnit* Get_IGXTranslationUnit(tidl::C_TranslationUnit* unit, const StatePtr& state, IGXModule* module);

IGXIDLInterface* Get_IGXIDLInterface(tidl::C_Interface* item, const StatePtr& state, IGXModule* module);
IGXClass* Get_IGXClass(tidl::C_Class* item, const StatePtr& state, IGXModule* module);

// List views: `holder` is the element whose end ends the view (null for a
// list that no element holds).
IGXModList* Get_IGXModList(tidl::C_List<tidl::C_Module>* list, const tidl::C_YaccToken* holder,
                           const StatePtr& state, IGXModule* module);
IGXUnitList* Get_IGXUnitList(tidl::C_List<tidl::C_NameSpace>* list, const tidl::C_YaccToken* holder,
                             const StatePtr& state, IGXModule* module);
IGXIDLInterfaceList* Get_IGXIDLInterfaceList(tidl::C_List<tidl::C_Interface>* list, const tidl::C_YaccToken* holder,
                                             const StatePtr& state, IGXModule* module);
IGXClassList* Get_IGXClassList(tidl::C_List<tidl::C_Class>* list, const tidl::C_YaccToken* holder,
                               const StatePtr& state, IGXModule* module);
IGXStringList* Get_IGXStringList(tidl::GXStringList* list, const tidl::C_YaccToken* holder, const StatePtr& state,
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
