// The library's entry glue: the cfdll form over GXEvalModule.
#include "eval_module.h"
#include "gx/eval.h"
#include "gx/module_glue.h"

using GXEvalCF = GXCfdllFactory<GXEvalModule>;
GX_MODULE_ENTRY_CFDLL(CLSID_GXModuleEval_Basic, GXEvalCF)
