// The expression evaluator (libexpreval): its module interface, the
// evaluator's interface, its class id, result codes and message ids
// (facility 0x14, message database "gxeval").
//
// The data objects the evaluator reads a named value from (the classic
// result set, its column, the hierarchical result set) are the data-access
// family's, declared in gx/dataaccess.h.
#pragma once

#include <cstdint>

#include "gx/dataaccess.h"
#include "gx/module.h"
#include "gx/results.h"
#include "gx/types.h"
#include "gx/unknown.h"

struct IGXBuffer;
struct IGXOrder;

// {210DB000-6592-11CF-96FB-0020AFED9A65}
inline constexpr GUID CLSID_GXModuleEval_Basic =
    GX_GUID(0x210DB000, 0x6592, 0x11CF, 0x96, 0xFB, 0x00, 0x20, 0xAF, 0xED, 0x9A, 0x65);

// Context names under which the module's Init registers the module and the
// evaluator.
inline constexpr const char* GX_EVAL_MODULE_NAME = "IID_IGXModuleEval";
inline constexpr const char* GX_EVAL_MGR_NAME = "IID_IGXEvalMgr";

// Flags of Eval and Parse: keep the parsed expression in the parse cache.
constexpr unsigned long GX_EVAL_USECACHE = 1;
// The key under which Eval stores its result in the output value list.
inline constexpr const char* GX_EVAL_RESULT_KEY = "res0";

// Result codes of facility 0x14.
constexpr HRESULT GXE_EVAL_FMTARGS = 0x80140001;      // "fmt" with data and not one or two arguments
constexpr HRESULT GXE_EVAL_LOCALEARGS = 0x80140002;   // "locale" with not exactly one argument
constexpr HRESULT GXE_EVAL_NOINPUTS = 0x80140003;     // "locale" without an input object
constexpr HRESULT GXE_EVAL_NOSPAN = 0x80140005;       // a node without a text span
constexpr HRESULT GXE_EVAL_SEPARATOR = 0x80140006;    // an argument followed by other than "," or ")"
constexpr HRESULT GXE_EVAL_EMPTYARG = 0x80140007;     // an empty argument
constexpr HRESULT GXE_EVAL_UNCLOSED = 0x80140008;     // a nested list or format not closed by ")"
constexpr HRESULT GXE_EVAL_FORMATPAREN = 0x80140009;  // "format" not followed by "("
constexpr HRESULT GXE_EVAL_EMPTYFORMAT = 0x8014000A;  // an empty format text
constexpr HRESULT GXE_EVAL_TOODEEP = 0x80140010;      // calls nested deeper than GX_EVAL_MAX_DEPTH

// Message ids of "gxeval". Failures are logged under GXM_EVAL_FAILURE, whose
// one text argument is built from one of the three texts after it.
constexpr unsigned long GXM_EVAL_FMTFAILED = 0x8014000B;    // "fmt" could not format a value
constexpr unsigned long GXM_EVAL_FAILURE = 0x8014000C;
constexpr unsigned long GXM_EVAL_WRONGTYPE = 0x8014000D;    // the result is not of the wanted type
constexpr unsigned long GXM_EVAL_PARSEFAILED = 0x8014000E;  // Parse failed in Eval
constexpr unsigned long GXM_EVAL_LOCALEADDED = 0x8014000F;  // a further locale was added

// Deepest nesting of calls the parser accepts, so that a hostile expression
// cannot exhaust a thread's stack.
constexpr unsigned long GX_EVAL_MAX_DEPTH = 100;

// An evaluator that answers QueryInterface for IID_IGXEvalPlainNames (with
// itself, counted) reads a plain name - letters, digits and '_', not
// starting with a digit, and not a leading part of "format" - as the value
// of that name in its template data, whenever that data is no result set,
// and fails when the data has no such value: a caller
// holding such data may read such a name from it without the evaluator.

// The evaluator, registered in the context as "IID_IGXEvalMgr".
struct IGXEvalMgr : IGXObject {
  // Evaluates `expression` against `data` (a hierarchical result set, a
  // result set, template data or a value list) and the request's input
  // value list (`inputs`, an IGXValList as an IGXObject*, or 0), and stores
  // the value, when its type is `wantedType`, under "res0" in `output` (a
  // value list). With wanted type 30 a buffer result is stored as its text.
  // A null data or output object does nothing and returns 0. The arguments
  // named reserved are not read.
  virtual HRESULT Eval(const char* expression, unsigned long flags, unsigned long reserved1,
                       unsigned short wantedType, IGXObject* data, IGXObject* output,
                       IGXObject* reserved2, unsigned long reserved3, unsigned long inputs,
                       unsigned long reserved4, unsigned long reserved5) = 0;
  // The evaluator has no administration object: *out null and 0x80240011.
  virtual HRESULT GetAdmin(IGXObject* reserved, IGXObject** out) = 0;

 protected:
  ~IGXEvalMgr() = default;
};

// The module object, registered in the context as "IID_IGXModuleEval".
struct IGXModuleEval : IGXModule {
  // A new evaluator of its own (own cache, no functions), one reference for
  // the caller.
  virtual HRESULT CreateEvalMgr(IGXObject** out) = 0;

 protected:
  ~IGXModuleEval() = default;
};
