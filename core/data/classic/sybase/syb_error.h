// The Sybase driver's error object and the record of a failed
// Client-Library call: every client and server message collected on the
// connection is logged (0x80310002) with the call's context and cleared;
// the last one's number and text go into the error object of the object
// that failed (a call that found none leaves what an earlier call stored,
// else the context). A message of neither kind is 0x80310001.
#pragma once

#include <ctpublic.h>

#include <cstdint>
#include <string>

#include "driver_kit/driver_error.h"

class GXDSSYBModule;

constexpr uint32_t GXM_SYB_CLIENT = 0x80310001;
constexpr uint32_t GXM_SYB_SERVER = 0x80310002;
constexpr uint32_t GXM_SYB_RECORD = 0x80310003;
constexpr uint32_t GXM_SYB_NOVALLIST = 0x8031001A;
constexpr uint32_t GXM_SYB_CONNECT = 0x8031001B;
constexpr uint32_t GXM_SYB_WAITING = 0x8031001C;
constexpr uint32_t GXM_SYB_NOEVENT = 0x8031001D;
constexpr uint32_t GXM_SYB_BADPROPS = 0x8031001E;
constexpr uint32_t GXM_SYB_CTX_ALLOC = 0x80310064;
constexpr uint32_t GXM_SYB_CTX_DROP = 0x80310065;
constexpr uint32_t GXM_SYB_CT_INIT = 0x80310066;
constexpr uint32_t GXM_SYB_CT_EXIT = 0x80310067;
constexpr uint32_t GXM_SYB_OPTION = 0x80310068;
constexpr uint32_t GXM_SYB_CSLIB_CB = 0x8031006F;
constexpr uint32_t GXM_SYB_CLIENT_CB = 0x80310070;
constexpr uint32_t GXM_SYB_SERVER_CB = 0x80310071;

// Codes of at most 10 characters, messages of at most 255.
inline constexpr GXErrorFacility kSybErrorFacility{"Sybase Ctlib DAD", 10};

class GXDSSYBError final : public GXFacilityError<GXDSSYBError, kSybErrorFacility> {
 public:
  GXDSSYBError() = default;

 private:
  ~GXDSSYBError() override = default;
};

using GXDSSYBErrorFace = GXDriverErrorFace<GXDSSYBError>;

// What the messages of the connection said.
struct GXSYBDiag {
  int clientMessages = 0;
  int serverMessages = 0;
  long lastServerNumber = 0;  // 0 without a server message
  std::string lastText;
};
// The messages collected on `connection` logged with `context` and
// cleared; the last one's number and text into `error` when given.
GXSYBDiag DSSYBLogError(GXDSSYBModule* module, CS_CONNECTION* connection, const char* context, GXDSSYBError* error);
