// GXDataError: the front end's error object (the kit's, with the facility
// "DAE" and codes of at most 9 characters). Every wrapper owns one and hands
// it out for IGXError; a failed driver call is copied into it with
// GXSaveError, so the caller reads the database's own code and message from
// the object that failed.
#pragma once

#include "driver_kit/driver_error.h"
#include "gx/dataaccess.h"

inline constexpr GXErrorFacility kDataErrorFacility{"DAE", GX_DA_ERRCODE_SIZE - 1};

class GXDataError final : public GXFacilityError<GXDataError, kDataErrorFacility> {
 public:
  GXDataError() = default;

 private:
  ~GXDataError() override = default;
};

// The IGXError operations of a wrapper, forwarded to the wrapper's own error
// object (0x80240001 when it could not be made).
using GXDataErrorFace = GXDriverErrorFace<GXDataError>;
