// TxnAdminCall (txn_remote_applogic.h): one administration command to the
// transaction manager of this engine, as the administration path hands it
// to the module's administration object. Fields: "cmd" (decimal, a
// module-specific command), "args" (the argument bytes in hexadecimal).
// Writes "<result> <outerr>|<reply bytes in hexadecimal>", the reply being
// the list buffer the command made, else the caller's 4096-byte buffer.
#include <cstdlib>
#include <cstring>
#include <string>

#include "gx/admin.h"
#include "gx/admin_codec.h"
#include "gx/context_functions.h"
#include "gx/trans.h"
#include "gx/value.h"
#include "txn_remote_applogic.h"

namespace {

std::string Field(IGXValList* list, const char* name) {
  const char* text = nullptr;
  return GXGetValListString(list, name, &text) == GX_OK && text ? std::string(text) : std::string();
}

int Digit(char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1; }

GXPtr<IGXBuffer> Buffer(const std::string& hex, size_t size) {
  auto buffer = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
  buffer->Alloc(size);
  for (size_t i = 0; i + 1 < hex.size() && i / 2 < size; i += 2)
    if (Digit(hex[i]) >= 0 && Digit(hex[i + 1]) >= 0)
      buffer->GetAddress()[i / 2] = static_cast<uint8_t>(Digit(hex[i]) << 4 | Digit(hex[i + 1]));
  return buffer;
}

std::string Hex(IGXBuffer* buffer) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (unsigned long i = 0; buffer && i < buffer->GetSize(); ++i) {
    text.push_back(kDigits[buffer->GetAddress()[i] >> 4]);
    text.push_back(kDigits[buffer->GetAddress()[i] & 15]);
  }
  return text;
}

}  // namespace

HRESULT TxnAdminCall::Execute(unsigned long, IGXObject* input, IGXObject*, IGXObject*, unsigned long, unsigned long,
                              unsigned long, IGXObject*, IGXObject*) {
  GXPtr<IGXValList> in;
  if (!input || input->QueryInterface(IID_IGXValList, in.put_void()) != GX_OK || !g_context) return GXE_POINTER;
  GXPtr<IGXTxnMgrModule> module;
  GXPtr<IGXAdmin> admin;
  if (GXContextGetObject(g_context.get(), GX_TXNMGR_MODULE_NAME, IID_IGXTxnMgrModule, module.put_void()) != GX_OK ||
      !module || module->QueryInterface(IID_IGXAdmin, admin.put_void()) != GX_OK)
    return GXE_NOTAVAILABLE;
  const std::string args = Field(in.get(), "args");
  auto cmdIn = GXPtr<IGXValList>::Adopt(GXCreateValList());
  auto cmdOut = GXPtr<IGXValList>::Adopt(GXCreateValList());
  GXSetValListInt(cmdIn.get(), GXADMIN_SPECCMD, static_cast<int32_t>(std::atol(Field(in.get(), "cmd").c_str())));
  GXAdminSetBuffer(cmdIn.get(), GXADMIN_INBUF, Buffer(args, args.size() / 2).get());
  GXPtr<IGXBuffer> outbuf = Buffer("", 4096);
  GXAdminSetBuffer(cmdIn.get(), GXADMIN_OUTBUF, outbuf.get());
  const HRESULT hr = admin->Execute(0, cmdIn.get(), cmdOut.get(), nullptr, 0, 0, 0, g_context.get(), nullptr);
  GXPtr<IGXBuffer> list;
  if (GXAdminGetBuffer(cmdOut.get(), GXADMIN_OUTBUF, list.put()) != GX_OK) list.reset();
  Answer(in.get(), std::to_string(hr) + " " + Field(cmdOut.get(), GXADMIN_OUTERR) + "|" +
                       Hex(list ? list.get() : outbuf.get()));
  return GX_OK;
}
