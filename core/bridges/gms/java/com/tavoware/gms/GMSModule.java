package com.tavoware.gms;

import com.tavoware.types.COM;

/** A Java object holding the group messaging module (IGXModuleGMS). */
public class GMSModule extends COM {
  static {
    System.loadLibrary("jbgms");
  }

  public GMSModule() {}

  public native GMSGroup lookupGMSGroupnative(String group);
  public native GMSGroup joinGMSGroupnative(String group, int int1, int int2, int int3, int int4, int int5, int int6, int int7);
}
