/*
 * Exports a class factory that makes GXTransModule objects for CLSID_GXModuleTrans_Basic.
 */
#include "trans_module.h"

using GXTransCF = GXCfdllFactory<GXTransModule>;
GX_MODULE_ENTRY_CFDLL(CLSID_GXModuleTrans_Basic, GXTransCF)
