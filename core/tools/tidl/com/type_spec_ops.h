// The operations of IGXTypeSpec over any defined type (an interface, a
// coclass, a plain type): a mixin over a wrapper whose model is a
// C_TypeSpec, for every wrapper that answers IGXTypeSpec.
#pragma once

#include <memory>

#include "com/model.h"
#include "com/parser.h"
#include "model/scalar_table.h"
#include "model/type_spec.h"

namespace tidlobj {

// A yes/no answer written as one byte; a null out is refused.
template <class W, class Ask>
HRESULT AnswerYes(W& w, char* yes, Ask ask) {
  // The null check sits inside the operation because RunOp clears the error state first; a refusal
  // recorded earlier would be wiped. When the model object is gone, ask is not called and the byte
  // stays untouched.
  return w.RunOp([&]() -> HRESULT {
    if (!yes) return w.Refused();
    *yes = static_cast<char>(ask());
    return GX_OK;
  });
}

// A type's own decoration flag n (not a resolved type's); 0 without
// decorations.
inline char OwnFlag(tidl::C_TypeSpec& type, int n) {
  tidl::C_Decorations* decorations = type.GetDecorations();
  return decorations && decorations->IsSet(n) ? 1 : 0;
}

// Base has to supply model, state, module, Run, RunOp, Refused, TextOut, HandOut and m_error, as
// GXWrapper does. Since Base depends on a template parameter, its members are reached through
// this->.
template <class Base>
class TypeSpecOps : public Base {
 public:
  using Base::Base;

  HRESULT GetName(char* buffer, unsigned long size) override {
    return this->TextOut(buffer, size, [&] { return Type()->GetName(); });
  }
  // The names computed from the old name go with it.
  HRESULT SetName(char* name) override {
    return this->Run([&]() -> HRESULT {
      // A null or empty name is stored as no name at all, not as an empty string.
      Type()->SetName(name && *name ? std::make_unique<tidl::GXString>(name) : nullptr);
      Type()->ForgetNames();
      return GX_OK;
    });
  }
  HRESULT GetTypeTag(unsigned long* tag) override {
    return this->Run([&]() -> HRESULT {
      if (!tag) return this->m_error.Refuse();
      *tag = static_cast<unsigned long>(Type()->GetTypeTag());
      return GX_OK;
    });
  }
  // Only the model's tags are taken.
  HRESULT SetTypeTag(unsigned long tag) override {
    return this->Run([&]() -> HRESULT {
      // The tag is unsigned, so this one bound covers the whole range: TT_Unresolved is the
      // highest value taken, and a negative number passed by a client arrives as a huge one and is
      // refused.
      if (tag > tidl::TT_Unresolved) return this->m_error.Refuse();
      Type()->SetTypeTag(static_cast<tidl::TypeTag>(tag));
      return GX_OK;
    });
  }
  HRESULT GetNameSpace(IGXNameSpace** out) override {
    // The new wrapper shares this one's state and module, so the compiler state stays alive
    // whichever of the two is released first.
    return this->HandOut(out, [&] { return Get_IGXNameSpace(Type()->GetNameSpace(), this->state(), this->module()); });
  }
  HRESULT GetTranslationUnit(IGXNameSpace** out) override {
    return this->HandOut(out,
                   [&] { return Get_IGXNameSpace(Type()->GetTranslationUnit(), this->state(), this->module()); });
  }
  HRESULT SetNameSpace(IGXNameSpace* space) override {
    return this->Run([&]() -> HRESULT {
      Type()->SetNameSpace(ModelOf<tidl::C_NameSpace>(space, IID_IGXNameSpace));
      return GX_OK;
    });
  }
  HRESULT GetDecorations(IGXDecorations** out) override {
    return this->HandOut(out, [&]() -> IGXDecorations* {
      tidl::C_Decorations* decorations = Type()->GetDecorations();
      // A type without decorations is no error: the out pointer is null and the call answers
      // GX_OK.
      return decorations ? Get_IGXDecorations(decorations, this->state(), this->module()) : nullptr;
    });
  }
  // A free set passes to the type; one of another element is copied.
  HRESULT SetDecorations(IGXDecorations* item) override {
    return this->Run([&]() -> HRESULT {
      SetTypeDecorations(*this->state(), *Type(), ModelOf<tidl::C_Decorations>(item, IID_IGXDecorations));
      return GX_OK;
    });
  }
  HRESULT SetDecoration(unsigned long flag) override {
    return this->Run([&]() -> HRESULT {
      // The range check comes before the set is created, so a refused call does not leave a new
      // empty set on the type.
      if (flag >= static_cast<unsigned long>(tidl::DEC_count)) return this->m_error.Refuse();
      if (!Type()->GetDecorations()) Type()->SetDecorations(std::make_unique<tidl::C_Decorations>());
      Type()->GetDecorations()->SetFlag(static_cast<int>(flag), 1);
      return GX_OK;
    });
  }
  HRESULT IsSet(unsigned long flag, char* yes) override {
    return AnswerYes(*this, yes, [&] {
      // An unknown flag is answered with 0 and GX_OK, whereas SetDecoration refuses it. IsType and
      // IsScalar treat an unknown tag or row the same way.
      return flag < static_cast<unsigned long>(tidl::DEC_count) ? Type()->IsSet(static_cast<int>(flag)) : 0;
    });
  }
  HRESULT IsType(unsigned long tag, char* yes) override {
    return AnswerYes(*this, yes, [&] {
      return tag <= tidl::TT_Unresolved ? Type()->IsType(static_cast<tidl::TypeTag>(tag)) : 0;
    });
  }
  HRESULT IsScalar(unsigned long row, char* yes) override {
    return AnswerYes(*this, yes, [&] {
      return row < static_cast<unsigned long>(tidl::TD_scalarRows)
                 ? Type()->IsScalar(static_cast<tidl::ScalarIndex>(row))
                 : 0;
    });
  }
  HRESULT IsGUID(char* yes) override { return AnswerYes(*this, yes, [&] { return Type()->IsGUID(); }); }
  HRESULT IsString(char* yes) override { return AnswerYes(*this, yes, [&] { return Type()->IsString(); }); }
  // Asks whether the type is scalar at all; IsScalar above asks about one row of the scalar table.
  HRESULT IsScalar2(char* yes) override { return AnswerYes(*this, yes, [&] { return Type()->IsScalar(); }); }
  HRESULT IsUnsigned(char* yes) override { return AnswerYes(*this, yes, [&] { return Type()->IsUnsigned(); }); }
  HRESULT IsArrayOfByte(char* yes) override {
    return AnswerYes(*this, yes, [&] { return Type()->IsArrayOfByte(); });
  }
  HRESULT IsInParameter(char* yes) override {
    // DEC_inout counts as both directions. With DEC_inout alone, the in, out and in-out questions
    // answer 1, 1, 1; with DEC_in alone 1, 0, 0; with DEC_in and DEC_out but no DEC_inout 1, 1, 0.
    return AnswerYes(*this, yes, [&] { return OwnFlag(*Type(), tidl::DEC_in) | OwnFlag(*Type(), tidl::DEC_inout); });
  }
  HRESULT IsOutParameter(char* yes) override {
    return AnswerYes(*this, yes,
                     [&] { return OwnFlag(*Type(), tidl::DEC_out) | OwnFlag(*Type(), tidl::DEC_inout); });
  }
  HRESULT IsIn_OutParameter(char* yes) override {
    return AnswerYes(*this, yes, [&] { return OwnFlag(*Type(), tidl::DEC_inout); });
  }
  HRESULT GetDocument(char* buffer, unsigned long size) override {
    return this->TextOut(buffer, size, [&] { return Type()->GetDocument(); });
  }
  HRESULT SetDocument(char* text) override {
    return this->Run([&]() -> HRESULT {
      // As with SetName, null and "" both remove the stored text.
      Type()->SetDocument(text && *text ? std::make_unique<tidl::GXString>(text) : nullptr);
      return GX_OK;
    });
  }
  HRESULT GetImportFileName(char* buffer, unsigned long size) override {
    return this->TextOut(buffer, size, [&] { return Type()->GetImportFileName(); });
  }
  HRESULT IsImported(char* yes) override { return AnswerYes(*this, yes, [&] { return Type()->IsImported(); }); }

 protected:
  // Call it only inside an operation's lambda: the pointer becomes null when the model element
  // ends, and Run refuses a null model before the lambda starts.
  tidl::C_TypeSpec* Type() { return this->model(); }
};

}  // namespace tidlobj
