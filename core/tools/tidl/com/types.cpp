// The type wrappers: a type spec (IGXTypeSpec), a defined type (IGXType
// and its IGXTypeSpec) and a type declaration (IGXTypeDecl and its
// IGXTypeSpec). Which one a client gets is fixed by the operation that
// hands the type out, never by the type's tag.
#include <new>

#include "com/model.h"
#include "com/type_spec_ops.h"
#include "model/scalar_type_decl.h"

namespace tidlobj {
namespace {

using tidl::C_TypeDecl;

class GXTypeSpec final : public TypeSpecOps<GXWrapper<tidl::C_TypeSpec, IGXTypeSpec, IID_IGXTypeSpec>> {
 public:
  using TypeSpecOps::TypeSpecOps;
};

class GXType final : public TypeSpecOps<WithFaces<GXWrapper<tidl::C_Type, IGXType, IID_IGXType>, IGXTypeSpec>> {
 public:
  using TypeSpecOps::TypeSpecOps;
};

// The operations both interfaces name alike are one; the two scalar
// questions change places between them and give the same answers.
class GXTypeDecl final
    : public TypeSpecOps<WithFaces<GXWrapper<C_TypeDecl, IGXTypeDecl, IID_IGXTypeDecl>, IGXTypeSpec>> {
 public:
  using TypeSpecOps::TypeSpecOps;

  HRESULT IsScalar(char* yes) override { return TypeSpecOps::IsScalar2(yes); }
  HRESULT IsScalar2(unsigned long row, char* yes) override { return TypeSpecOps::IsScalar(row, yes); }

  HRESULT GetJavaName(char* buffer, unsigned long size) override {
    return TextOut(buffer, size, [&] { return model()->GetJavaName(); });
  }
  HRESULT GetIndirectionLevel(unsigned long* level) override {
    return Run([&]() -> HRESULT {
      if (!level) return m_error.Refuse();
      *level = static_cast<unsigned long>(model()->GetIndirectionLevel());
      return GX_OK;
    });
  }
  HRESULT GetIndirection(unsigned long* code) override {
    return Run([&]() -> HRESULT {
      if (!code) return m_error.Refuse();
      *code = model()->GetIndirection();
      return GX_OK;
    });
  }
  HRESULT SetIndirection(unsigned long code) override {
    return Run([&]() -> HRESULT {
      if (code > 0xFFFFFFFFul) return m_error.Refuse();
      model()->SetIndirection(static_cast<uint32_t>(code));
      return GX_OK;
    });
  }
  HRESULT DecrementIndirectionLevel() override {
    return Run([&]() -> HRESULT {
      model()->DecrementIndirectionLevel();
      return GX_OK;
    });
  }
};

}  // namespace

IGXTypeSpec* Get_IGXTypeSpec(tidl::C_TypeSpec* item, const StatePtr& state, IGXModule* module) {
  return MakeWrapper<GXTypeSpec>(item, state, module);
}
IGXType* Get_IGXType(tidl::C_Type* item, const StatePtr& state, IGXModule* module) {
  return MakeWrapper<GXType>(item, state, module);
}
IGXTypeDecl* Get_IGXTypeDecl(C_TypeDecl* item, const StatePtr& state, IGXModule* module) {
  return MakeWrapper<GXTypeDecl>(item, state, module);
}

}  // namespace tidlobj
