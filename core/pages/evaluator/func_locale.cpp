/*
 * Reads the argument as a key, looks it up in the input list and returns a pointer to the text
 * found there, without a copy. The result is therefore usable only while the list keeps that
 * value.
 */
#include "func_locale.h"

#include "eval_arg_text.h"
#include "gx/iids.h"
#include "gx/ptr.h"

HRESULT GXEvalFunc_loc::Exec(tagGXVAL* args, unsigned long count, GXEvalMgr*, IGXObject*, IGXObject* inputs,
                             tagGXVAL* result, IGXNLSEnvironment*) {
  if (!result) return GXE_POINTER;
  GXVALClear(result);
  if (count != 1 || !args) return GXE_EVAL_LOCALEARGS;
  if (!inputs) return GXE_EVAL_NOINPUTS;
  GXPtr<IGXValList> list;
  // Inputs of another kind count as a missing key: success with an empty result.
  if (inputs->QueryInterface(IID_IGXValList, list.put_void()) != GX_OK || !list) return GX_OK;
  const std::optional<gx::eval::ArgChars> key = gx::eval::ArgTextView(args[0]);
  std::string spare;
  const char* text = nullptr;
  if (!key || GXGetValListString(list.get(), key->CStr(spare), &text) != GX_OK || !text) return GX_OK;
  result->vt = GXVT_STR | GXVT_BYREF;
  result->pstrVal = const_cast<char*>(text);  // the input list keeps owning it
  return GX_OK;
}
