// The template module (libtemplates): loading, caching and evaluating
// templates. After Init the module is in the server context under
// GX_TEMPLATE_MODULE_NAME, GX_EVAL_TEMPLATE_NAME and GX_EVAL_TEMPLATE_TILE_NAME.
//
// Template files are found along the search path (the value PATH of the key
// TEMPLATE in the configuration directory, directories separated by ';') and,
// when the thread has a language environment, below a directory per locale
// of the environment's fallback list first.
#pragma once

#include "gx/module.h"
#include "gx/stream.h"
#include "gx/template.h"
#include "gx/template_data.h"
#include "gx/types.h"
#include "gx/value.h"

// {9CFD2200-67DF-11CF-96FC-0020AFED9A65}
inline constexpr GUID CLSID_GXModuleTemplate_Basic =
    GX_GUID(0x9CFD2200, 0x67DF, 0x11CF, 0x96, 0xFC, 0x00, 0x20, 0xAF, 0xED, 0x9A, 0x65);

inline constexpr const char* GX_TEMPLATE_MODULE_NAME = "IID_IGXModuleTemplate";
inline constexpr const char* GX_EVAL_TEMPLATE_NAME = "IID_IGXEvalTemplate";
inline constexpr const char* GX_EVAL_TEMPLATE_TILE_NAME = "IID_IGXEvalTemplateTile";

// Options of the evaluation entry points: a non-zero integer turns the
// evaluation of field names as expressions off; the file's character set.
inline constexpr const char* GX_TMPL_OPTION_EVAL_OFF = "gx_format_eval_off";
inline constexpr const char* GX_TMPL_OPTION_CHARSET = "CHARSET";

constexpr HRESULT GXE_TMPL_NOTFOUND = 0x80150002;  // no file for the path
// An include name taken from template data or a map value that would leave
// the search path (absolute, or with a ".." segment); nothing is opened.
constexpr HRESULT GXE_TMPL_PATHREFUSED = 0x8015000B;

struct IGXModuleTemplate : IGXModule {
  // The template of a file, from the cache while the file's size and
  // modification time are unchanged. A null or empty charset: the file's
  // character set comes from the language environment.
  virtual HRESULT Load(const char* path, const char* charset, IGXTemplate** out) = 0;
  // A template parsed from a buffer the template takes over (see
  // IGXTemplate::LoadFromBuffer); not cached.
  virtual HRESULT LoadFromBuffer(unsigned long flags, unsigned char* buffer, unsigned long length,
                                 IGXTemplate** out) = 0;
  virtual HRESULT CreateTemplate(unsigned long flags, IGXTemplate** out) = 0;

 protected:
  ~IGXModuleTemplate() = default;
};

// Evaluates a template into a stream. Unless the options hold a non-zero
// GX_TMPL_OPTION_EVAL_OFF, field names are first evaluated as expressions by
// the evaluator registered as "IID_IGXEvalMgr", when there is one. The
// buffer form takes the buffer over (length + 1 bytes from new[]).
struct IGXEvalTemplate : IGXObject {
  virtual HRESULT EvalTemplate(const char* path, IGXTemplateData* data, IGXTemplateMap* map,
                               IGXStream* stream, IGXValList* options) = 0;
  virtual HRESULT EvalTemplateBuffer(unsigned char* buffer, unsigned long length, IGXTemplateData* data,
                                     IGXTemplateMap* map, IGXStream* stream, IGXValList* options) = 0;

 protected:
  ~IGXEvalTemplate() = default;
};

// The same, writing tile markup around tiles, records and cells.
struct IGXEvalTemplateTile : IGXObject {
  virtual HRESULT EvalTemplateTile(const char* path, IGXTemplateData* data, IGXTemplateMap* map,
                                   IGXStream* stream, IGXValList* options) = 0;
  virtual HRESULT EvalTemplateTileBuffer(unsigned char* buffer, unsigned long length,
                                         IGXTemplateData* data, IGXTemplateMap* map, IGXStream* stream,
                                         IGXValList* options) = 0;

 protected:
  ~IGXEvalTemplateTile() = default;
};
