package com.tavoware.ocl;

// The smart proxy's hooks of GXFoo (Java base name Foo).
public class SmartFoo {
  public static int Foo_ProxyHandler(java.lang.Object proxy, int arg1, int arg2, java.lang.Object data) { return 0; }
  public static void Foo_spin_ProxyMeth(java.lang.Object proxy, com.tavoware.types.BooleanHolder fallthrough) {}
}
