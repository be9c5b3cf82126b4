// CS-Library conversions: cs_convert between the data types and
// cs_dt_crack of datetime values.
#include <cstring>

#include "handles.h"
#include "values.h"

#undef cs_dt_crack

using namespace gxct;

namespace {

// Tells the context's CS-Library callback, since these calls have no connection to report on. With
// no callback installed the text is dropped and CS_FAIL is all the caller gets.
CS_RETCODE LibraryError(CS_CONTEXT* ctx, ClientError error, const std::string& text) {
  if (ctx->cslib_cb) {
    CS_CLIENTMSG m = MakeClientMessage(error, CS_SV_API_FAIL, text);
    ctx->cslib_cb(ctx, &m);
  }
  return CS_FAIL;
}

// Serves both entry points below, which differ just in the v2 flag handed on to CrackDate.
CS_RETCODE Crack(CS_CONTEXT* ctx, CS_INT datetype, CS_VOID* dateval, CS_DATEREC* daterec, bool v2) {
  if (!IsLive(ctx, HandleKind::kContext)) return CS_FAIL;
  if (!dateval || !daterec) return LibraryError(ctx, ClientError::kBadArgument, "cs_dt_crack: no value or record");
  if (datetype != CS_DATETIME_TYPE && datetype != CS_DATETIME4_TYPE) {
    return LibraryError(ctx, ClientError::kUnsupported, "cs_dt_crack: not a datetime type");
  }
  Datum v;
  std::string error;
  if (!Decode(datetype, dateval, FixedLength(datetype), nullptr, false, v, error)) {
    return LibraryError(ctx, ClientError::kConversion, "cs_dt_crack: " + error);
  }
  CrackDate(v.days, v.ms, daterec, v2);
  return CS_SUCCEED;
}

}  // namespace

extern "C" CS_RETCODE cs_convert(CS_CONTEXT* ctx, CS_DATAFMT* srcfmt, CS_VOID* srcdata, CS_DATAFMT* destfmt,
                                 CS_VOID* destdata, CS_INT* resultlen) {
  // Cleared before the first check, so a call that fails early reports a length of 0.
  if (resultlen) *resultlen = 0;
  if (!IsLive(ctx, HandleKind::kContext)) return CS_FAIL;
  if (!srcfmt || !destfmt || !destdata) return LibraryError(ctx, ClientError::kBadArgument, "cs_convert: missing format or destination");
  if (!IsKnownType(srcfmt->datatype) || !IsKnownType(destfmt->datatype)) {
    return LibraryError(ctx, ClientError::kUnsupported, "cs_convert: data type not provided");
  }
  Datum v;
  std::string error;
  // A type of fixed size is read by that size whatever maxlength says; for the others maxlength is
  // taken as the length of the source data.
  CS_INT srclen = FixedLength(srcfmt->datatype) ? FixedLength(srcfmt->datatype) : srcfmt->maxlength;
  // The value passes through a Datum on its way, so a type needs one reader and one writer instead
  // of a routine for each pair of types.
  if (!Decode(srcfmt->datatype, srcdata, srclen, srcfmt, true, v, error)) {
    return LibraryError(ctx, ClientError::kConversion, "cs_convert: " + error);
  }
  if (v.kind == Datum::kNull) return LibraryError(ctx, ClientError::kConversion, "cs_convert: no source value");
  CS_INT written = 0;
  EncodeResult r = Encode(v, *destfmt, true, destdata, &written, nullptr, error);
  // Stored before the result is judged, so a truncated conversion also hands back the length that
  // Encode reported.
  if (resultlen) *resultlen = written;
  if (r == EncodeResult::kOk) return CS_SUCCEED;
  return LibraryError(ctx, r == EncodeResult::kTruncated ? ClientError::kTruncated : ClientError::kConversion,
                      "cs_convert: " + (r == EncodeResult::kTruncated ? std::string("value truncated") : error));
}

extern "C" CS_RETCODE cs_dt_crack(CS_CONTEXT* ctx, CS_INT datetype, CS_VOID* dateval, CS_DATEREC* daterec) {
  return Crack(ctx, datetype, dateval, daterec, false);
}

extern "C" CS_RETCODE cs_dt_crack_v2(CS_CONTEXT* ctx, CS_INT datetype, CS_VOID* dateval, CS_DATEREC* daterec) {
  return Crack(ctx, datetype, dateval, daterec, true);
}
