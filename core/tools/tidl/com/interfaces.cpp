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
class TypeFaced : public GXWrapper<Model, Face, FaceIid>, public IGXTypeSpec, public IGXType {
  using Base = GXWrapper<Model, Face, FaceIid>;

 public:
  using Base::Base;
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    if (out && (iid == IID_IGXTypeSpec || iid == IID_IGXType)) {
      *out = iid == IID_IGXType ? static_cast<void*>(static_cast<IGXType*>(this))
                                : static_cast<void*>(static_cast<IGXTypeSpec*>(this));
      AddRef();
      return GX_OK;
    }
    return Base::QueryInterface(iid, out);
  }
  unsigned long AddRef() override { return Base::AddRef(); }
  unsigned long Release() override { return Base::Release(); }
};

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
      if (access > tidl::ACC_private_protected) return m_error.Refuse();
      model()->m_access = static_cast<tidl::Access>(access);
      return GX_OK;
    });
  }
  HRESULT GetSuperNames(IGXStringList** out) override {
    return HandOut(out, [&] { return Get_IGXStringList(model()->m_superNames.get(), model(), state(), module()); });
  }
  // The interface takes a copy of the names (the list stays with its
  // holder); null clears them.
  HRESULT SetSuperNames(IGXStringList* names) override {
    return Run([&]() -> HRESULT {
      auto* list = ModelOf<tidl::GXStringList>(names, IID_IGXStringList);
      if (list == model()->m_superNames.get()) return GX_OK;
      tidl::DeepContext context;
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
      model()->TIDL_ASSERT(item != nullptr, 0);
      if (!AppendOwned(*state(), model()->m_supers, item)) return m_error.Refuse();
      return GX_OK;
    });
  }
  HRESULT GetMethods(IGXMethodList** out) override {
    if (out) *out = nullptr;
    return NotImplemented(m_error, "GXInterface::GetMethods");
  }
  HRESULT AddMethod(IGXMethod*) override { return NotImplemented(m_error, "GXInterface::AddMethod"); }
  HRESULT AddFlatMethod(IGXMethod*) override { return NotImplemented(m_error, "GXInterface::AddFlatMethod"); }
  HRESULT ResolveSupers() override {
    return Run([&]() -> HRESULT {
      model()->ResolveSupers();
      return GX_OK;
    });
  }
};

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
      model()->m_superName = name && *name ? std::make_unique<tidl::GXString>(name) : nullptr;
      return GX_OK;
    });
  }
  HRESULT GetInterfaces(IGXIDLInterfaceSpecList** out) override {
    if (out) *out = nullptr;
    return NotImplemented(m_error, "GXClass::GetInterfaces");
  }
  HRESULT Add(IGXIDLInterfaceSpec*) override { return NotImplemented(m_error, "GXClass::Add"); }
  HRESULT GetMethods(IGXMethodList** out) override {
    if (out) *out = nullptr;
    return NotImplemented(m_error, "GXClass::GetMethods");
  }
  HRESULT AddMethod(IGXMethod*) override { return NotImplemented(m_error, "GXClass::AddMethod"); }
  HRESULT AddFlatMethod(IGXMethod*) override { return NotImplemented(m_error, "GXClass::AddFlatMethod"); }
  HRESULT SetEJBInterfaces(IGXIDLInterface* first, IGXIDLInterface* second) override {
    return Run([&]() -> HRESULT {
      model()->m_ejbHome = ModelOf<C_Interface>(first, IID_IGXIDLInterface);
      model()->m_ejbRemote = ModelOf<C_Interface>(second, IID_IGXIDLInterface);
      return GX_OK;
    });
  }
};

}  // namespace

IGXIDLInterface* Get_IGXIDLInterface(C_Interface* item, const StatePtr& state, IGXModule* module) {
  return MakeWrapper<GXInterface>(item, state, module);
}
IGXClass* Get_IGXClass(C_Class* item, const StatePtr& state, IGXModule* module) {
  return MakeWrapper<GXClass>(item, state, module);
}

}  // namespace tidlobj
