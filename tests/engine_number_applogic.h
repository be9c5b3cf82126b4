// The class ids and figures of the engine tests' AppLogics (see
// engine_number_applogic.cpp).
#pragma once

#include <cstddef>

#include "gx/types.h"

// {5A3E0060-1111-2222-3344-556677889961} ...
inline constexpr GUID CLSID_EngineNumberAppLogic =
    GX_GUID(0x5A3E0060, 0x1111, 0x2222, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0x61);
inline constexpr GUID CLSID_EngineFailsAppLogic =
    GX_GUID(0x5A3E0060, 0x1111, 0x2222, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0x62);
inline constexpr GUID CLSID_EngineHoldsAppLogic =
    GX_GUID(0x5A3E0060, 0x1111, 0x2222, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0x63);
// The last byte steps from 0x63 to 0x65 here, so an id cannot be worked out from its place in the
// list.
inline constexpr GUID CLSID_EngineKillsItselfAppLogic =
    GX_GUID(0x5A3E0060, 0x1111, 0x2222, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0x65);
inline constexpr GUID CLSID_EngineSleepsAppLogic =
    GX_GUID(0x5A3E0060, 0x1111, 0x2222, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0x66);
// WriteConf names the class-table keys with these texts, while the library's module entry
// registers the GUIDs above. Each pair must therefore be changed together: the final 61 here is
// the 0x61 that ends CLSID_EngineNumberAppLogic.
inline constexpr char kEngineNumberText[] = "{5A3E0060-1111-2222-3344-556677889961}";
inline constexpr char kEngineFailsText[] = "{5A3E0060-1111-2222-3344-556677889962}";
inline constexpr char kEngineHoldsText[] = "{5A3E0060-1111-2222-3344-556677889963}";
inline constexpr char kEngineKillsItselfText[] = "{5A3E0060-1111-2222-3344-556677889965}";
inline constexpr char kEngineSleepsText[] = "{5A3E0060-1111-2222-3344-556677889966}";

// WriteEngineNumber sends three pieces of this size after its head line, so engine 0 writes 9 +
// 30000 = 30009 bytes.
inline constexpr size_t kEngineTestPieceBytes = 10000;  // more than a buffering stream holds
// EngineFails both records this code on the request and returns it from Execute.
inline constexpr HRESULT kEngineTestFailure = 0x80161234;
