// The connection properties of an Oracle connect and the switch of a new
// logon to auto-commit.
#pragma once

#include <string>

#include "gx/types.h"
#include "oci7.h"

struct IGXValList;
class GXDSORCLModule;

// The longest property text taken; a longer one makes the properties
// unreadable (a text is never cut: a cut one could name another database
// or user).
constexpr size_t GX_ORCL_PROPERTY_MAX = 511;

// "DSN", "DB" (the database alias), "USER" and "PSWD", each whole; a missing
// one, or one without a text, gives an empty text. GXE_POINTER for a null
// list or a text longer than GX_ORCL_PROPERTY_MAX.
HRESULT ORCLConnectInfo(IGXValList* properties, std::string* dsn, std::string* db, std::string* user,
                        std::string* password);

// Auto-commit on for a new logon; a failure is logged and the logon used.
HRESULT ORCLSetConnectOptions(GXDSORCLModule* module, lda_def* lda, hda_def* hda);
