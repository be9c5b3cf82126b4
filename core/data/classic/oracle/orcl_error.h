// The Oracle driver's error object and its two ways of logging a failure:
// every record goes out as message 0x80290002 (one text) or, when the
// database gives no text for a code, 0x80290001; the same failure's code
// and text go into the error object of the object that failed.
#pragma once

#include <cstdint>
#include <string>

#include "driver_kit/driver_error.h"
#include "oci7.h"

class GXDSORCLModule;

constexpr uint32_t GXM_ORCL_NOTEXT = 0x80290001;
constexpr uint32_t GXM_ORCL_RECORD = 0x80290002;
constexpr uint32_t GXM_ORCL_NOVALLIST = 0x8029001A;
constexpr uint32_t GXM_ORCL_CONNECT = 0x8029001B;
constexpr uint32_t GXM_ORCL_WAITING = 0x8029001C;
constexpr uint32_t GXM_ORCL_NOEVENT = 0x8029001D;
constexpr uint32_t GXM_ORCL_BADPROPS = 0x8029001E;

// Codes of at most 10 characters, messages of at most 255.
inline constexpr GXErrorFacility kOrclErrorFacility{"Oracle OCI DAD", 10};

class GXDSORCLError final : public GXFacilityError<GXDSORCLError, kOrclErrorFacility> {
 public:
  GXDSORCLError() = default;

 private:
  ~GXDSORCLError() override = default;
};

using GXDSORCLErrorFace = GXDriverErrorFace<GXDSORCLError>;

// A failed OCI call: the code of the cursor data area when given, else of
// the login data area, and its text from oerhms, logged as "context: text"
// and put into `error` (when given). Without a login or host data area only
// the context is logged.
void DSORCLLogError(GXDSORCLModule* module, lda_def* lda, void* hda, cda_def* cda, const char* context,
                    GXDSORCLError* error);
// A failure that carries its own text (the logon failures).
void DSORCLLogError2(GXDSORCLModule* module, int code, const std::string& message, const char* context,
                     GXDSORCLError* error);
