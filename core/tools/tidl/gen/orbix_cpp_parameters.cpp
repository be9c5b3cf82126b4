/*
 * Flattens a parameter's type, direction and size into the record that the bridge writers branch
 * on, and hands out an entry's method once it is known to be complete.
 */
#include "gen/orbix_cpp_parameters.h"

#include "elements/coclass.h"

namespace tidl {

OrbixParameter DescribeParameter(C_MethodSpec& method, C_Parameter& p, int index) {
  OrbixParameter d{};
  d.p = &p;
  method.TIDL_ASSERT(p.GetIdentifier(), 0);
  d.name = p.GetIdentifier()->str();
  C_Decorations* decorations = p.GetTypeDecl()->GetDecorations();
  bool in = decorations && decorations->IsSet(DEC_in);
  bool out = decorations && decorations->IsSet(DEC_out);
  bool inout = decorations && decorations->IsSet(DEC_inout);
  d.outward = out || inout;
  // An `out` parameter alone is outward only; `in` with `out`, or `inout`, sets both flags.
  d.inward = in || inout || !d.outward;
  d.interface = p.IsType(TT_Interface);
  d.structure = p.IsType(TT_Struct);
  d.scalarTagged = p.IsType(TT_Scalar);
  d.scalar = p.IsScalar();
  d.string = p.IsString();
  d.byteArray = p.IsArrayOfByte();
  d.guid = p.IsGUID();
  d.levels = p.GetLogicalIndirectionLevel();
  d.indirection = p.GetIndirectionLevel();
  // Found by position, unlike the size lookup below, which goes by name.
  d.spec = method.m_parameterSpecs ? method.m_parameterSpecs->GetNode(index) : nullptr;
  // The size is kept as text because it is pasted into generated code: cb becomes (cb > 0 ? cb :
  // 1) in the glue's buffer allocation.
  if (d.string || d.byteArray) {
    GXString* size = decorations && decorations->IsSet(DEC_size_is) ? decorations->sizeIs.get() : nullptr;
    if (!size && method.m_parameterSpecs) {
      C_ParameterSpec* named = method.m_parameterSpecs->FindParameterSpec(p.GetIdentifier());
      C_Decorations* specDecorations = named ? named->GetDecorations() : nullptr;
      if (specDecorations && specDecorations->IsSet(DEC_size_is)) size = specDecorations->sizeIs.get();
    }
    if (size) d.size = size->str();
  }
  return d;
}

C_Method& ResolvedMethod(C_MethodSpec& spec) {
  C_Method* method = spec.m_method;
  spec.TIDL_ASSERT(method && method->m_returnType && method->m_parameters, 0);
  return *method;
}

}  // namespace tidl
