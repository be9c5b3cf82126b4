// PurgeHello: an AppLogic that leaves the cache-control request to purge the
// results of the sample's Hello ("GXPersistRemAllElem"), as an application
// does when the data Hello shows has changed, and writes "purged".
#include <string>

#include "gx/exec.h"
#include "gx/iids.h"
#include "gx/module_base.h"
#include "gx/module_glue.h"
#include "gx/ptr.h"
#include "gx/reposit.h"
#include "gx/stream.h"
#include "gx/value.h"

namespace {

// {7E11A0F1-5A3E-4B1D-9C00-0000000000F1}
constexpr GUID kPurgeHelloClass = GX_GUID(0x7E11A0F1, 0x5A3E, 0x4B1D, 0x9C, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF1);
// The sample's Hello, {7E11A001-5A3E-4B1D-9C00-00000000A001}.
constexpr GUID kHelloClass = GX_GUID(0x7E11A001, 0x5A3E, 0x4B1D, 0x9C, 0x00, 0x00, 0x00, 0x00, 0x00, 0xA0, 0x01);

class PurgeHello final : public GXObjectBase<IGXExec, IID_IGXExec> {
 public:
  HRESULT Execute(unsigned long, IGXObject* input, IGXObject* output, IGXObject*, unsigned long, unsigned long,
                  unsigned long, IGXObject*, IGXObject*) override {
    GXPtr<IGXValList> in, out;
    if (!input || input->QueryInterface(IID_IGXValList, in.put_void()) != GX_OK) return GXE_POINTER;
    if (!output || output->QueryInterface(IID_IGXValList, out.put_void()) != GX_OK) return GXE_POINTER;
    GXVALUE ok{};
    ok.codeVal = GX_OK;
    GXSetValList(out.get(), "GX_res", GXVT_ERROR, ok);  // the AppLogic's own result: it worked
    GXSetValListInt(out.get(), GX_REPOSIT_REMALLELEM, 1);
    GUID hello = kHelloClass;
    tagGXVAL v{};
    v.vt = GXVT_CLSID;
    v.pguidVal = &hello;
    out->SetVal((std::string(GX_REPOSIT_REMALLELEM) + "_1").c_str(), &v);

    uint16_t type = 0;
    GXVALUE value{};
    GXPtr<IGXStream> stream;
    if (GXGetValList(in.get(), "GX_stream", &type, &value) == GX_OK && value.punkVal)
      value.punkVal->QueryInterface(IID_IGXStream, stream.put_void());
    if (!stream) return GXE_POINTER;
    const std::string text = "purged\n";
    return stream->Send(0, text.data(), text.size());
  }
};

}  // namespace

GX_MODULE_ENTRY_INLINE(kPurgeHelloClass, GXInlineFactory<PurgeHello>)
