// The one path of every failed Oracle call of the driver: the code of the
// cursor data area (when given) or of the login data area, its text from
// oerhms, logged as "<label>: <text>" (message 0x80290002) and appended to
// the failing object's chain with the code; 0x80290001 when the library
// gives no text. Without a login or host data area only the label is logged
// and appended (code 0).
#pragma once

#include "oci7.h"

class GXORCL2Module;
class GXJDBCDataError;

constexpr long GX_ORCL2_LOGGED = 4;

// Always 4; a null module does nothing.
long DSORCL2LogError(GXORCL2Module* module, cda_def* lda, void* hda, cda_def* cursor, const char* label,
                     GXJDBCDataError* error);

// Auto-commit on (ocon); a refusal is logged (no chain). Always 0.
long ORCLSetConnectOptions(GXORCL2Module* module, cda_def* lda, void* hda);
