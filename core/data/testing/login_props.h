// The connect properties of one login, as the drivers' tests give them.
#pragma once

#include "gx/ptr.h"
#include "gx/value.h"

inline GXPtr<IGXValList> GXLoginProps(const char* dsn, const char* db, const char* user, const char* password) {
  auto props = GXPtr<IGXValList>::Adopt(GXCreateValList());
  GXSetValListString(props.get(), "DSN", dsn);
  GXSetValListString(props.get(), "DB", db);
  GXSetValListString(props.get(), "USER", user);
  GXSetValListString(props.get(), "PSWD", password);
  return props;
}
