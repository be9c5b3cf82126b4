// The context functions that find a service by its registered name and make
// one call of it.
#include <cstring>
#include <memory>
#include <string>

#include "gx/class_table.h"
#include "gx/context_functions.h"
#include "gx/dataaccess.h"
#include "gx/eval.h"
#include "gx/eventlog.h"
#include "gx/hierdata.h"
#include "gx/iids.h"
#include "gx/order.h"
#include "gx/ptr.h"
#include "gx/queryloader.h"
#include "gx/reqremote.h"
#include "gx/state.h"
#include "gx/template_module.h"
#include "gx/trans.h"
#include "gx/value.h"

namespace {

template <class I>
HRESULT Find(IGXContext* context, const char* name, const GUID& iid, GXPtr<I>& out) {
  return GXContextGetObject(context, name, iid, out.put_void());
}

// An out-argument is null unless the call gave 0 and an object.
template <class T>
HRESULT Out(HRESULT hr, T** out) {
  if (hr == GX_OK && !*out) return GXE_NOTAVAILABLE;
  if (hr != GX_OK && *out) {
    (*out)->Release();
    *out = nullptr;
  }
  return hr;
}

}  // namespace

// The name the new-request service runs: a braced class id is turned into
// the AppLogic name the class table gives it (into `room`); any other text
// is copied as it is (the service's form takes a writable name).
static HRESULT RequestName(IGXContext* context, const char* name, std::string& run) {
  if (!name) return GXE_POINTER;
  if (name[0] != '{') {
    run = name;
    return GX_OK;
  }
  GUID id;
  if (GXStringToGUID(name, &id) != GX_OK) return GXE_GDS_NOTFOUND;
  char room[1024];
  room[0] = 0;
  if (HRESULT r = GXGetAppLogicName(context, &id, room, sizeof room); r != GX_OK) return r;
  if (!room[0]) return GXE_GDS_NOTFOUND;
  run = room;
  return GX_OK;
}

HRESULT GXContextNewRequest(IGXContext* context, const char* name, IGXObject* input, IGXObject* output,
                            unsigned long a, unsigned long b, unsigned long flags) {
  if (!context) return GXE_NOTAVAILABLE;
  std::string run;
  if (HRESULT hr = RequestName(context, name, run); hr != GX_OK) return hr;
  GXPtr<IGXNewRequest> service;
  if (HRESULT hr = Find(context, GX_NEWREQUEST_NAME, IID_IGXNewRequest, service); hr != GX_OK) return hr;
  return service->NewRequest(run.data(), input, output, a, b, flags);
}

HRESULT GXContextNewRequestAsync(IGXContext* context, const char* name, IGXObject* input, IGXObject* output,
                                 unsigned long a, unsigned long b, unsigned long flags, IGXOrder** order) {
  if (!order) return GXE_POINTER;
  *order = nullptr;
  if (!context) return GXE_NOTAVAILABLE;
  std::string run;
  if (HRESULT hr = RequestName(context, name, run); hr != GX_OK) return hr;
  GXPtr<IGXNewRequest> service;
  if (HRESULT hr = Find(context, GX_NEWREQUEST_NAME, IID_IGXNewRequest, service); hr != GX_OK) return hr;
  return Out(service->NewRequestAsync(run.data(), input, output, a, b, flags, order), order);
}

HRESULT GXContextLog(IGXContext* context, unsigned long type, unsigned long category, const char* text) {
  if (!text) return GXE_POINTER;
  GXPtr<IGXEventLog> log;
  if (HRESULT hr = Find(context, "IID_IGXEventLog", IID_IGXEventLog, log); hr != GX_OK) return hr;
  return log->WriteLog(static_cast<long>(type), category, text);
}

HRESULT GXContextEvalTemplate(IGXContext* context, const char* path, IGXTemplateData* data, IGXTemplateMap* map,
                              IGXStream* stream, IGXValList* options) {
  GXPtr<IGXEvalTemplate> templates;
  if (HRESULT hr = Find(context, GX_EVAL_TEMPLATE_NAME, IID_IGXEvalTemplate, templates); hr != GX_OK) return hr;
  return templates->EvalTemplate(path, data, map, stream, options);
}

HRESULT GXContextEvalTemplateBuffer(IGXContext* context, unsigned char* buffer, unsigned long length,
                                    IGXTemplateData* data, IGXTemplateMap* map, IGXStream* stream,
                                    IGXValList* options) {
  std::unique_ptr<unsigned char[]> owned(buffer);
  GXPtr<IGXEvalTemplate> templates;
  if (HRESULT hr = Find(context, GX_EVAL_TEMPLATE_NAME, IID_IGXEvalTemplate, templates); hr != GX_OK) return hr;
  return templates->EvalTemplateBuffer(owned.release(), length, data, map, stream, options);
}

HRESULT GXContextEvalTemplateTile(IGXContext* context, const char* path, IGXTemplateData* data,
                                  IGXTemplateMap* map, IGXStream* stream, IGXValList* options) {
  GXPtr<IGXEvalTemplateTile> tiles;
  if (HRESULT hr = Find(context, GX_EVAL_TEMPLATE_TILE_NAME, IID_IGXEvalTemplateTile, tiles); hr != GX_OK)
    return hr;
  return tiles->EvalTemplateTile(path, data, map, stream, options);
}

HRESULT GXContextEvalTemplateTileBuffer(IGXContext* context, unsigned char* buffer, unsigned long length,
                                        IGXTemplateData* data, IGXTemplateMap* map, IGXStream* stream,
                                        IGXValList* options) {
  std::unique_ptr<unsigned char[]> owned(buffer);
  GXPtr<IGXEvalTemplateTile> tiles;
  if (HRESULT hr = Find(context, GX_EVAL_TEMPLATE_TILE_NAME, IID_IGXEvalTemplateTile, tiles); hr != GX_OK)
    return hr;
  return tiles->EvalTemplateTileBuffer(owned.release(), length, data, map, stream, options);
}

HRESULT GXContextCreateDataConnSet(IGXContext* context, unsigned long flags, IGXDataConnSet** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  GXPtr<IGXDataConnSetFactory> factory;
  if (HRESULT hr = Find(context, GX_DATACONNSET_FACTORY_NAME, IID_IGXDataConnSetFactory, factory); hr != GX_OK)
    return hr;
  return Out(factory->CreateDataConnSet(flags, out), out);
}

HRESULT GXContextLoadHierQuery(IGXContext* context, const char* file, IGXDataConnSet* connections,
                               unsigned long flags, IGXValList* values, IGXHierQuery** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  GXPtr<IGXModuleLoadQuery> loader;
  if (HRESULT hr = Find(context, GX_LOADQUERY_MODULE_NAME, IID_IGXModuleLoadQuery, loader); hr != GX_OK) return hr;
  return Out(loader->LoadHierQuery(file, connections, flags, values, out), out);
}

HRESULT GXContextLoadQuery(IGXContext* context, const char* file, const char* queryName, unsigned long flags,
                           IGXValList* values, IGXQuery** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  GXPtr<IGXModuleLoadQuery> loader;
  if (HRESULT hr = Find(context, GX_LOADQUERY_MODULE_NAME, IID_IGXModuleLoadQuery, loader); hr != GX_OK) return hr;
  return Out(loader->LoadQuery(file, queryName, flags, values, out), out);
}

HRESULT GXContextCreateDataConn(IGXContext* context, unsigned long flags, unsigned long driver,
                                IGXValList* properties, IGXDataConn** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  GXPtr<IGXModuleData> data;
  if (HRESULT hr = Find(context, "IID_IGXModuleData", IID_IGXModuleData, data); hr != GX_OK) return hr;
  return Out(data->CreateConn(flags, driver, properties, out), out);
}

HRESULT GXContextCreateTrans(IGXContext* context, IGXTrans** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  GXPtr<IGXModuleTrans> transactions;
  if (HRESULT hr = Find(context, GX_MODULE_TRANS_NAME, IID_IGXModuleTrans, transactions); hr != GX_OK) return hr;
  return Out(transactions->CreateTrans(out), out);
}

HRESULT GXContextEvalExpression(IGXContext* context, const char* expression, unsigned long flags, IGXObject* data,
                                IGXObject* inputs, char* buffer, unsigned long size) {
  if (!buffer || size == 0) return GXE_POINTER;
  buffer[0] = '\0';
  if (!expression) return GXE_POINTER;
  GXPtr<IGXEvalMgr> evaluator;
  if (HRESULT hr = Find(context, GX_EVAL_MGR_NAME, IID_IGXEvalMgr, evaluator); hr != GX_OK) return hr;
  GXPtr<IGXValList> inputList;
  if (inputs && (inputs->QueryInterface(IID_IGXValList, inputList.put_void()) != GX_OK || !inputList))
    return GXE_WRONGTYPE;
  auto result = GXPtr<IGXValList>::Adopt(GXCreateValList());
  if (!result) return GXE_OUTOFMEMORY;
  // The evaluator does nothing without data: the inputs stand for absent
  // data (a name is then a field of the request), an empty list for both.
  IGXObject* against = data ? data : inputList ? static_cast<IGXObject*>(inputList.get()) : result.get();
  HRESULT hr = evaluator->Eval(expression, flags, 0, GXVT_STR, against, result.get(), nullptr, 0,
                               reinterpret_cast<unsigned long>(static_cast<IGXObject*>(inputList.get())), 0, 0);
  if (hr != GX_OK) return hr;
  const char* text = nullptr;
  if (GXGetValListString(result.get(), GX_EVAL_RESULT_KEY, &text) != GX_OK || !text) return GXE_NOTAVAILABLE;
  const size_t length = std::strlen(text);
  if (length + 1 > size) return 0x80240006;  // the buffer is too small
  std::memcpy(buffer, text, length + 1);
  return GX_OK;
}

HRESULT GXGetStateTreeRoot(IGXContext* context, unsigned long flags, const char* name, IGXObject** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  if (!name) return GXE_POINTER;
  GXPtr<IGXModuleState2> module;
  HRESULT hr = GXContextGetObject(context, GX_MODULESTATE2_NAME, IID_IGXModuleState2, module.put_void());
  if (hr != GX_OK) return hr;
  IGXState2* state = nullptr;
  hr = module->GetStateTree(name, flags, &state);
  if (hr != GX_OK || !state) {
    if (state) state->Release();
    return hr != GX_OK ? hr : GXE_NOTAVAILABLE;
  }
  *out = state;
  return GX_OK;
}
