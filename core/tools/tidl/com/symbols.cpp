// The symbol wrappers: a symbol (IGXSymbol), a method's parameter
// (IGXParameter and its IGXSymbol) and a method entry's parameter spec
// (IGXParameterSpec).
#include <memory>
#include <new>

#include "com/model.h"
#include "com/parser.h"
#include "com/type_spec_ops.h"

namespace tidlobj {
namespace {

using tidl::C_ParameterSpec;
using tidl::C_Symbol;

// The direction flags of the symbol's type declaration; 0 without one.
inline char SymbolFlag(C_Symbol& symbol, int n) {
  // GetTypeDeclOrNull is used because GetTypeDecl treats a missing declaration as an error. A
  // direction question about an untyped symbol is thus answered with no instead of failing.
  tidl::C_TypeDecl* type = symbol.GetTypeDeclOrNull();
  return type ? OwnFlag(*type, n) : 0;
}

// Shared by the plain symbol and the parameter wrapper. Base supplies Run, HandOut, TextOut and
// the model; since it is a template parameter, its members have to be reached through this->.
template <class Base>
class SymbolOps : public Base {
 public:
  using Base::Base;

  // A symbol without a type declaration is the compiler's error.
  HRESULT GetTypeDecl(IGXTypeDecl** out) override {
    return this->HandOut(out, [&] { return Get_IGXTypeDecl(Symbol()->GetTypeDecl(), this->state(), this->module()); });
  }
  // A free declaration passes to the symbol, another element's is copied;
  // the one replaced stays alive in the state. Null leaves the symbol
  // without one.
  HRESULT SetTypeDecl(IGXTypeDecl* type) override {
    return this->Run([&]() -> HRESULT {
      tidl::C_TypeDecl* given = ModelOf<tidl::C_TypeDecl>(type, IID_IGXTypeDecl);
      // Setting the declaration the symbol already has must change nothing. Without this test it
      // would count as owned by an element and be copied, and the client's wrapper would go on
      // pointing at the replaced original.
      if (given && given == Symbol()->GetTypeDeclOrNull()) return GX_OK;
      // The new declaration is ready before the old one is released, so a copy that fails leaves
      // the symbol as it was.
      std::unique_ptr<tidl::C_TypeDecl> next =
          TakeOrCopy(*this->state(), given, [](tidl::C_TypeDecl& d) { return d.Clone(); });
      std::unique_ptr<tidl::C_TypeDecl> old = Symbol()->ReleaseTypeDecl();
      // Wrappers handed out earlier may still point at the old declaration, so it moves into the
      // state and is not destroyed here.
      if (old) this->state()->Keep(std::move(old));
      Symbol()->SetTypeDecl(std::move(next));
      return GX_OK;
    });
  }
  HRESULT GetIdentifier(char* buffer, unsigned long size) override {
    return this->TextOut(buffer, size, [&] { return Symbol()->GetIdentifier(); });
  }
  HRESULT SetIdentifier(char* name) override {
    return this->Run([&]() -> HRESULT {
      Symbol()->SetIdentifier(NewText(name));
      return GX_OK;
    });
  }
  HRESULT GetValue(char* buffer, unsigned long size) override {
    return this->TextOut(buffer, size, [&] { return Symbol()->GetValue(); });
  }
  HRESULT SetValue(char* value) override {
    return this->Run([&]() -> HRESULT {
      Symbol()->SetValue(NewText(value));
      return GX_OK;
    });
  }
  HRESULT GetModifier(unsigned long* modifier) override {
    return this->Run([&]() -> HRESULT {
      if (!modifier) return this->m_error.Refuse();
      *modifier = static_cast<unsigned long>(Symbol()->GetModifier());
      return GX_OK;
    });
  }
  // None, final, static or static final; any other value is refused.
  HRESULT SetModifier(unsigned long modifier) override {
    return this->Run([&]() -> HRESULT {
      // The test comes before the cast, so no value above MOD_static_final reaches the model. The
      // argument is unsigned and needs no lower bound.
      if (modifier > tidl::MOD_static_final) return this->m_error.Refuse();
      Symbol()->SetModifier(static_cast<tidl::Modifier>(modifier));
      return GX_OK;
    });
  }
  HRESULT GetTypeDeclString(char* buffer, unsigned long size) override {
    return this->TextOut(buffer, size, [&] { return Symbol()->GetTypeDeclString(); });
  }
  HRESULT IsInParameter(char* yes) override {
    // An inout parameter counts as in as well: its in flag gives 0 and its inout flag 1, and 0 | 1
    // answers yes. A parameter with no direction flag gets no; in is not assumed.
    return AnswerYes(*this, yes,
                     [&] { return SymbolFlag(*Symbol(), tidl::DEC_in) | SymbolFlag(*Symbol(), tidl::DEC_inout); });
  }
  HRESULT IsOutParameter(char* yes) override {
    return AnswerYes(*this, yes,
                     [&] { return SymbolFlag(*Symbol(), tidl::DEC_out) | SymbolFlag(*Symbol(), tidl::DEC_inout); });
  }
  HRESULT IsIn_OutParameter(char* yes) override {
    // Only the inout flag counts. A declaration with separate in and out flags answers yes to the
    // two questions above and no to this one.
    return AnswerYes(*this, yes, [&] { return SymbolFlag(*Symbol(), tidl::DEC_inout); });
  }

 protected:
  // For a parameter, model() is a C_Parameter and converts to its C_Symbol base here, which lets
  // the operations above serve both wrappers.
  C_Symbol* Symbol() { return this->model(); }
};

class GXSymbol final : public SymbolOps<GXWrapper<C_Symbol, IGXSymbol, IID_IGXSymbol>> {
 public:
  using SymbolOps::SymbolOps;
};

// WithFaces adds IGXSymbol to the parameter's own interface, so a change in SymbolOps reaches
// parameters as well as plain symbols.
class GXParameter final
    : public SymbolOps<WithFaces<GXWrapper<tidl::C_Parameter, IGXParameter, IID_IGXParameter>, IGXSymbol>> {
 public:
  using SymbolOps::SymbolOps;

  HRESULT GetParameterList(IGXParameterList** out) override {
    return HandOut(out, [&] { return Get_IGXParameterList(model()->m_parameterList, state(), module()); });
  }
  HRESULT SetParameterList(IGXParameterList* list) override {
    return Run([&]() -> HRESULT {
      // Sets only the parameter's link to the list. The list's own m_parameters is not touched, so
      // a walk over the list does not find the parameter because of this call.
      model()->m_parameterList = ModelOf<tidl::C_ParameterList>(list, IID_IGXParameterList);
      return GX_OK;
    });
  }
};

// The spec keeps its name and its links to list and method entry as separate fields. Each setter
// writes one of them and leaves the others alone, so a caller that moves a spec has to set each
// link itself.
class GXParameterSpec final
    : public FlaggedDecorationsOps<GXWrapper<C_ParameterSpec, IGXParameterSpec, IID_IGXParameterSpec>> {
 public:
  using FlaggedDecorationsOps::FlaggedDecorationsOps;

  // The list ends with the method entry that owns it, else with this spec.
  HRESULT GetParameters(IGXParameterSpecList** out) override {
    return HandOut(out, [&] {
      tidl::C_ParameterSpecs* list = model()->m_parameterSpecList;
      const tidl::C_YaccToken* holder = model();
      // The list's link to an entry is not proof enough, since that entry may by now have another
      // list. Ownership is accepted only when the entry's m_parameterSpecs points back at this
      // list. A null list fails the first test and keeps the spec as holder.
      if (list && list->m_methodSpec && list->m_methodSpec->m_parameterSpecs == list) holder = list->m_methodSpec;
      return Get_IGXParameterSpecList(list, holder, state(), module());
    });
  }
  HRESULT SetParameters(IGXParameterSpecList* list) override {
    return Run([&]() -> HRESULT {
      model()->m_parameterSpecList = ModelOf<tidl::C_ParameterSpecs>(list, IID_IGXParameterSpecList);
      return GX_OK;
    });
  }
  HRESULT GetMethod(IGXMethodSpec** out) override {
    return HandOut(out, [&] { return Get_IGXMethodSpec(model()->m_methodSpec, state(), module()); });
  }
  HRESULT SetMethod(IGXMethodSpec* method) override {
    return Run([&]() -> HRESULT {
      // GetParameter starts from this link, so after the call it searches the parameters of the
      // new entry's method.
      model()->m_methodSpec = ModelOf<tidl::C_MethodSpec>(method, IID_IGXMethodSpec);
      return GX_OK;
    });
  }
  HRESULT GetIdentifier(char* buffer, unsigned long size) override {
    return TextOut(buffer, size, [&] { return model()->m_name.get(); });
  }
  HRESULT SetIdentifier(char* name) override {
    return Run([&]() -> HRESULT {
      // The name is also the search key of GetParameter, so a rename can change which parameter
      // that call finds.
      model()->m_name = NewText(name);
      return GX_OK;
    });
  }
  // The parameter of the entry's method that has the parameter spec's name, letter
  // for letter (the first of two); a spec without a name, method entry,
  // method or parameter list is the compiler's internal error.
  HRESULT GetParameter(IGXParameter** out) override {
    // The search is made afresh at each call, from the spec's name through its method entry to the
    // method's parameters. Each pointer is checked before the next step follows it, so the order
    // of the assertions matters.
    return Run([&]() -> HRESULT {
      if (!out) return m_error.Refuse();
      *out = nullptr;
      tidl::GXString* name = model()->m_name.get();
      tidl::TIDL_ASSERT(name != nullptr);
      tidl::C_MethodSpec* entry = model()->m_methodSpec;
      tidl::TIDL_ASSERT(entry != nullptr);
      tidl::C_Method* method = entry->m_method;
      tidl::TIDL_ASSERT(method != nullptr);
      tidl::TIDL_ASSERT(method->m_parameters != nullptr);
      for (tidl::C_Parameter* parameter : method->m_parameters->m_parameters) {
        // Checked only as far as the walk gets. With parameters a, b and a nameless third, a spec
        // named b returns at the second, while a spec named c meets the third and raises the
        // error.
        tidl::TIDL_ASSERT(parameter != nullptr && parameter->GetIdentifier() != nullptr);
        if (*parameter->GetIdentifier() == *name) {
          *out = Get_IGXParameter(parameter, state(), module());
          // A match whose wrapper could not be made is refused, so GX_OK from this method comes
          // with a parameter.
          return *out ? GX_OK : m_error.Refuse();
        }
      }
      // Reached when no name matches, which includes a method whose parameter list is there but
      // empty. The spec's name goes along for the message.
      return NothingNamed(m_error, "No parameter found for spec: ", tidl::TIDL_MSG_NO_PARAMETER_FOR_SPEC, name);
    });
  }
  HRESULT SetParameter(IGXParameter* parameter) override {
    return Run([&]() -> HRESULT {
      model()->m_parameter = ModelOf<tidl::C_Parameter>(parameter, IID_IGXParameter);
      return GX_OK;
    });
  }
};

}  // namespace

// The wrapper classes are local to this source, so other sources make them through these three
// functions. The result can be null, as the test in GetParameter allows for.
IGXSymbol* Get_IGXSymbol(C_Symbol* item, const StatePtr& state, IGXModule* module) {
  return MakeWrapper<GXSymbol>(item, state, module);
}
IGXParameter* Get_IGXParameter(tidl::C_Parameter* item, const StatePtr& state, IGXModule* module) {
  return MakeWrapper<GXParameter>(item, state, module);
}
IGXParameterSpec* Get_IGXParameterSpec(C_ParameterSpec* item, const StatePtr& state, IGXModule* module) {
  return MakeWrapper<GXParameterSpec>(item, state, module);
}

}  // namespace tidlobj
