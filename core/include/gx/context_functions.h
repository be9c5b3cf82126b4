// The base library's calls around the server context: making it (the engine
// host does), finding it in a module's Init argument, and looking services up
// in it by name.
//
// The context registers objects under names ("IID_IGXRequestMgr" ...),
// compared with case. It keeps one reference per registered object,
// releases the object it replaces or removes, and everything it still holds
// at its last release. It answers IID_IGXAdmin with its own administration
// object (administration requests address it as "IID_IGXContext").
// SetObject with a null object removes the name. It is safe to use from any
// thread; no registered object is released or called while its lock is held.
#pragma once

#include "gx/context.h"
#include "gx/results.h"
#include "gx/types.h"
#include "gx/unknown.h"

// A new, empty context with one reference for the caller; null when memory
// runs out.
IGXContext* GXCreateContext();

// The context given to a module's Init (the argument answers IGXContext),
// with one reference the caller keeps; null when there is none.
IGXContext* GXGetContext(IGXObject* initArgument);

// Looks `name` up and asks the object for `iid`: *out with one reference, and
// 0. Otherwise *out is null and the result is nonzero: GXE_POINTER for a null
// argument, the context's code for an absent name (0x8024000D), or the
// object's QueryInterface result.
HRESULT GXContextGetObject(IGXContext* context, const char* name, const GUID& iid, void** out);

// Hands the service registered as `serviceName` to `user`'s holder: asks the
// user for the client interface `clientIid` and calls its SetObject with the
// service. Results: 0; GXE_POINTER for a null argument; the user's
// QueryInterface result; the context's code when the name is absent (the
// holder is then not touched); otherwise the holder's SetObject result.
HRESULT GXUseContext(IGXObject* user, IGXContext* context, const char* serviceName,
                     const GUID* clientIid);

struct IGXQuery;
struct IGXHierQuery;
// A new empty classic query of the data-access front end registered as
// "IID_IGXModuleData", and a new empty hierarchical query of the module
// registered as "IID_IGXModuleDataProcess", each with the caller's
// reference. Nonzero (and *out null) when the module is absent or fails.
HRESULT GXContextCreateQuery(IGXContext* context, IGXQuery** out);
HRESULT GXContextCreateHierQuery(IGXContext* context, IGXHierQuery** out);

// Services of the context by their registered names, each one call of the
// service found there. Results: the service's own, or the lookup's code when
// it is not registered (0x8024000D); GXE_POINTER for a null out-argument. An
// out-argument is null unless the call gave 0.
struct IGXOrder;
struct IGXTemplateData;
struct IGXTemplateMap;
struct IGXStream;
struct IGXValList;
struct IGXDataConnSet;
// "IID_IGXNewRequest".
HRESULT GXContextNewRequest(IGXContext* context, const char* name, IGXObject* input, IGXObject* output,
                            unsigned long a, unsigned long b, unsigned long flags);
HRESULT GXContextNewRequestAsync(IGXContext* context, const char* name, IGXObject* input, IGXObject* output,
                                 unsigned long a, unsigned long b, unsigned long flags, IGXOrder** order);
// One record of the context's event log ("IID_IGXEventLog").
HRESULT GXContextLog(IGXContext* context, unsigned long type, unsigned long category, const char* text);
// "IID_IGXEvalTemplate" and "IID_IGXEvalTemplateTile". The buffer forms take
// the buffer over (length + 1 bytes from new[]), also when no template module
// is registered.
HRESULT GXContextEvalTemplate(IGXContext* context, const char* path, IGXTemplateData* data, IGXTemplateMap* map,
                              IGXStream* stream, IGXValList* options);
HRESULT GXContextEvalTemplateBuffer(IGXContext* context, unsigned char* buffer, unsigned long length,
                                    IGXTemplateData* data, IGXTemplateMap* map, IGXStream* stream,
                                    IGXValList* options);
HRESULT GXContextEvalTemplateTile(IGXContext* context, const char* path, IGXTemplateData* data,
                                  IGXTemplateMap* map, IGXStream* stream, IGXValList* options);
HRESULT GXContextEvalTemplateTileBuffer(IGXContext* context, unsigned char* buffer, unsigned long length,
                                        IGXTemplateData* data, IGXTemplateMap* map, IGXStream* stream,
                                        IGXValList* options);
// "IID_IGXDataConnSetFactory" and "IID_IGXModuleLoadQuery".
HRESULT GXContextCreateDataConnSet(IGXContext* context, unsigned long flags, IGXDataConnSet** out);
HRESULT GXContextLoadHierQuery(IGXContext* context, const char* file, IGXDataConnSet* connections,
                               unsigned long flags, IGXValList* values, IGXHierQuery** out);
HRESULT GXContextLoadQuery(IGXContext* context, const char* file, const char* queryName, unsigned long flags,
                           IGXValList* values, IGXQuery** out);
