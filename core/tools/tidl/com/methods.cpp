// The member wrappers: a method (IGXMethod), a coclass's method entry
// (IGXMethodSpec) and an attribute (IGXIDLAttribute, passed around only).
#include <memory>
#include <new>

#include "com/model.h"
#include "com/parser.h"

namespace tidlobj {
namespace {

using tidl::C_Method;
using tidl::C_MethodSpec;

class GXMethod final : public NamedTextOps<GXWrapper<C_Method, IGXMethod, IID_IGXMethod>> {
 public:
  using NamedTextOps::NamedTextOps;

  // The Java name computed before stays.
  HRESULT SetName(char* name) override {
    return Run([&]() -> HRESULT {
      model()->m_name = NewText(name);
      return GX_OK;
    });
  }
  HRESULT GetJavaName(char* buffer, unsigned long size) override {
    return TextOut(buffer, size, [&] { return model()->GetJavaName(); });
  }
  HRESULT GetReturnType(IGXTypeDecl** out) override {
    return HandOut(out, [&] { return Get_IGXTypeDecl(model()->m_returnType, state(), module()); });
  }
  HRESULT GetJavaReturnType(IGXTypeDecl** out) override {
    return HandOut(out, [&] { return Get_IGXTypeDecl(model()->m_mappedReturnType.get(), state(), module()); });
  }
  // A return type without decorations of its own gets a set with `out`, as
  // the grammar gives it; a method always has a return type.
  HRESULT SetReturnType(IGXTypeDecl* type) override {
    return Run([&]() -> HRESULT {
      tidl::C_TypeDecl* decl = ModelOf<tidl::C_TypeDecl>(type, IID_IGXTypeDecl);
      if (!decl) return m_error.Refuse();
      if (!decl->GetDecorations()) {
        auto decorations = std::make_unique<tidl::C_Decorations>();
        decorations->SetFlag(tidl::DEC_out, 1);
        decl->SetDecorations(std::move(decorations));
      }
      model()->m_returnType = decl;
      return GX_OK;
    });
  }
  HRESULT GetParameterList(IGXParameterList** out) override {
    return HandOut(out, [&] { return Get_IGXParameterList(model()->m_parameters.get(), state(), module()); });
  }
  // A free list passes to the method, another method's list is copied.
  HRESULT SetParameterList(IGXParameterList* list) override {
    return Run([&]() -> HRESULT {
      SetOwnedSlot(*state(), model()->m_parameters, ModelOf<tidl::C_ParameterList>(list, IID_IGXParameterList),
                   [](tidl::C_ParameterList& l) {
                     tidl::DeepContext context;
                     return l.DeepClone(context);
                   });
      return GX_OK;
    });
  }
  HRESULT GetJavaParameterList(IGXParameterList** out) override {
    return HandOut(out,
                   [&] { return Get_IGXParameterList(model()->m_mappedParameters.get(), state(), module()); });
  }
  HRESULT GetExceptionList(IGXTypeDeclList** out) override {
    return HandOut(out, [&] { return Get_IGXTypeDeclList(model()->m_raises.get(), model(), state(), module()); });
  }
  // The raised types are references: the method gets a list of its own
  // naming the same types; the list replaced stays alive in the state.
  HRESULT SetExceptionList(IGXTypeDeclList* list) override {
    return Run([&]() -> HRESULT {
      auto* given = ModelOf<tidl::C_List<tidl::C_TypeDecl>>(list, IID_IGXTypeDeclList);
      if (given && given == model()->m_raises.get()) return GX_OK;
      std::unique_ptr<tidl::C_List<tidl::C_TypeDecl>> next;
      if (given) {
        next = std::make_unique<tidl::C_List<tidl::C_TypeDecl>>(0);
        next->Append(*given);
      }
      state()->Retire(std::shared_ptr<tidl::C_List<tidl::C_TypeDecl>>(std::move(model()->m_raises)));
      model()->m_raises = std::move(next);
      return GX_OK;
    });
  }
  HRESULT GetInterface(IGXIDLInterface** out) override {
    return HandOut(out, [&] { return Get_IGXIDLInterface(model()->m_interface, state(), module()); });
  }
  HRESULT SetInterface(IGXIDLInterface* item) override {
    return Run([&]() -> HRESULT {
      model()->m_interface = ModelOf<tidl::C_Interface>(item, IID_IGXIDLInterface);
      return GX_OK;
    });
  }
  HRESULT SetClass(IGXClass* coclass) override {
    return Run([&]() -> HRESULT {
      model()->m_class = ModelOf<tidl::C_Class>(coclass, IID_IGXClass);
      return GX_OK;
    });
  }
  HRESULT GetDecorations(IGXDecorations** out) override {
    return HandOut(out, [&]() -> IGXDecorations* {
      tidl::C_Decorations* decorations = model()->m_decorations.get();
      return decorations ? Get_IGXDecorations(decorations, state(), module()) : nullptr;
    });
  }
  HRESULT SetDecorations(IGXDecorations* item) override {
    return Run([&]() -> HRESULT {
      tidl::C_Decorations* given = ModelOf<tidl::C_Decorations>(item, IID_IGXDecorations);
      if (given && given == model()->m_decorations.get()) return GX_OK;
      ReplaceOwned(*state(), model()->m_decorations, DecorationsFor(*state(), given));
      return GX_OK;
    });
  }
};

class GXMethodSpec final
    : public FlaggedDecorationsOps<NamedTextOps<GXWrapper<C_MethodSpec, IGXMethodSpec, IID_IGXMethodSpec>>> {
 public:
  using FlaggedDecorationsOps::FlaggedDecorationsOps;

  HRESULT GetParameters(IGXParameterSpecList** out) override {
    return HandOut(out,
                   [&] { return Get_IGXParameterSpecList(model()->m_parameterSpecs, model(), state(), module()); });
  }
  // The entry gets its own copy of the specs it is handed.
  HRESULT SetParameters(IGXParameterSpecList* list) override {
    return Run([&]() -> HRESULT {
      auto* given = ModelOf<tidl::C_ParameterSpecs>(list, IID_IGXParameterSpecList);
      if (given && given == model()->m_parameterSpecs) return GX_OK;
      std::unique_ptr<tidl::C_ParameterSpecs> next;
      if (given) {
        tidl::DeepContext context;
        next = given->DeepClone(context);
        next->m_methodSpec = model();
        for (tidl::C_ParameterSpec* spec : *next) {
          if (!spec) continue;
          spec->m_parameterSpecList = next.get();
          spec->m_methodSpec = model();
        }
      }
      ReplaceFlagged(*state(), model()->m_parameterSpecs, model()->m_deleteParameterSpecs, std::move(next));
      return GX_OK;
    });
  }
  HRESULT SetName(char* name) override {
    return Run([&]() -> HRESULT {
      model()->m_name = NewText(name);
      return GX_OK;
    });
  }
  HRESULT GetCoClass(IGXClass** out) override {
    return HandOut(out, [&] { return Get_IGXClass(model()->m_class, state(), module()); });
  }
  HRESULT SetCoClass(IGXClass* coclass) override {
    return Run([&]() -> HRESULT {
      model()->m_class = ModelOf<tidl::C_Class>(coclass, IID_IGXClass);
      return GX_OK;
    });
  }
  HRESULT GetInterface(IGXIDLInterfaceSpec** out) override {
    return HandOut(out, [&] { return Get_IGXIDLInterfaceSpec(model()->m_interfaceSpec, state(), module()); });
  }
  HRESULT SetInterface(IGXIDLInterfaceSpec* item) override {
    return Run([&]() -> HRESULT {
      model()->m_interfaceSpec = ModelOf<tidl::C_InterfaceSpec>(item, IID_IGXIDLInterfaceSpec);
      return GX_OK;
    });
  }
  // The method the entry stands for (SetMethod, or the semantic phase);
  // null before it is known.
  HRESULT GetMethod(IGXMethod** out) override {
    return HandOut(out, [&] { return Get_IGXMethod(model()->m_method, state(), module()); });
  }
  HRESULT SetMethod(IGXMethod* method) override {
    return Run([&]() -> HRESULT {
      model()->m_method = ModelOf<C_Method>(method, IID_IGXMethod);
      return GX_OK;
    });
  }
};

class GXAttribute final : public GXWrapper<tidl::C_Attribute, IGXIDLAttribute, IID_IGXIDLAttribute> {
 public:
  using GXWrapper::GXWrapper;
};

}  // namespace

IGXMethod* Get_IGXMethod(C_Method* item, const StatePtr& state, IGXModule* module) {
  return MakeWrapper<GXMethod>(item, state, module);
}
IGXMethodSpec* Get_IGXMethodSpec(C_MethodSpec* item, const StatePtr& state, IGXModule* module) {
  return MakeWrapper<GXMethodSpec>(item, state, module);
}
IGXIDLAttribute* Get_IGXIDLAttribute(tidl::C_Attribute* item, const StatePtr& state, IGXModule* module) {
  return MakeWrapper<GXAttribute>(item, state, module);
}

}  // namespace tidlobj
