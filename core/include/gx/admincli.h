// Engine administration: the administration client (libadminclient), the
// engine's end of the kind-4 protocol, and the administration step
// (libadminproto), the executor of the requests it starts.
//
// Context names the client's first Init registers:
//   "IID_IGXModuleAdminCli"   the module
//   "IID_IGXProt_AdminCli"    the kind-4 protocol, also added to "IID_IGXProtMgr"
// It takes "IID_IGXEventLog" and, through the protocol's holder,
// "IID_IGXRequestMgr". The protocol manager and the request manager module
// start before it.
#pragma once

#include <cstdint>

#include "gx/module.h"
#include "gx/types.h"
#include "gx/unknown.h"

// {77ACE694-9B78-1394-8095-0800208055C0}: libadminclient.
inline constexpr GUID CLSID_GXModuleAdminCli_Basic =
    GX_GUID(0x77ACE694, 0x9B78, 0x1394, 0x80, 0x95, 0x08, 0x00, 0x20, 0x80, 0x55, 0xC0);
// {13159090-AB90-11CF-9714-0020AFED9A65}: libadminproto, the administration step.
inline constexpr GUID CLSID_GXAdminP_Basic =
    GX_GUID(0x13159090, 0xAB90, 0x11CF, 0x97, 0x14, 0x00, 0x20, 0xAF, 0xED, 0x9A, 0x65);

inline constexpr char GX_MODULEADMINCLI_NAME[] = "IID_IGXModuleAdminCli";
inline constexpr char GX_PROT_ADMINCLI_NAME[] = "IID_IGXProt_AdminCli";
// The value of an administration request's input list that names the
// module addressed (its context name); "IID_IGXContext" is the context.
inline constexpr char GXADMIN_ADMIN[] = "admin";
inline constexpr char GXADMIN_CONTEXT_NAME[] = "IID_IGXContext";

// A module that offers a protocol object.
struct IGXModuleProt : IGXModule {
  virtual HRESULT CreateProt(IGXObject** out) = 0;

 protected:
  ~IGXModuleProt() = default;
};

// The commands of kind-4 messages (the low 16 bits of the type word).
enum : uint16_t {
  GXADMIN_MSG_STOP = 70,
  GXADMIN_MSG_REINIT = 80,
  GXADMIN_MSG_RECORDS = 90,
  GXADMIN_MSG_SET = 100,
  GXADMIN_MSG_GET = 110,
  GXADMIN_MSG_GEN120 = 120,
  GXADMIN_MSG_GEN130 = 130,
  GXADMIN_MSG_STATS = 140,
  GXADMIN_MSG_SPECIFIC = 150,
  GXADMIN_MSG_SPECIFIC_EXT = 151,
  GXADMIN_MSG_GEN160 = 160,
  GXADMIN_MSG_GEN170 = 170,
  GXADMIN_MSG_MONITOR = 180,
};

// Target bytes of command 90 and the module commands.
enum : uint8_t {
  GXADMIN_TARGET_INSTANCE = 30,  // the whole server instance, taken by its main engine
  GXADMIN_TARGET_ENGINE = 60,    // one engine, its number follows the port
};

// The module id of the result cache in the administration module table.
inline constexpr uint16_t GXADMIN_MODULE_REPOSIT = 17;
