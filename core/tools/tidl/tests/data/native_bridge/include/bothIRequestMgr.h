// The javah-style header of the Java wrapper fixture's composite result.
#pragma once
struct Classcom_tavoware_types_bothIRequestMgr {
  long a;
  double b;
};
struct Hcom_tavoware_types_bothIRequestMgr : GXJavaHandle<Classcom_tavoware_types_bothIRequestMgr> {};
