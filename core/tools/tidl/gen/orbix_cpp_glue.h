// The Orbix C++ server glue of -gcg: for each coclass orbix_glue_<Name>.h
// and orbix_glue_<Name>.cpp, a class deriving from the ORB's skeleton
// corba_<Name>BOAImpl that serves the coclass as a CORBA object by calling
// its COM-style delegate; a smart_proxy coclass also hands its proxy data
// to OCL_<Name>_GlueHandler.
#pragma once

namespace tidl {

class C_Class;

// Writes both files of `type` (nothing for no_corba_gen, no_corba_glue_gen).
void GenOrbixCppGlue(C_Class& type);

}  // namespace tidl
