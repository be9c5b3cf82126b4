package com.tavoware.gms;

import com.tavoware.types.COM;

/** A Java object holding the group messaging module's thread module holder (IGXModuleThreadClient). */
public class GMSModuleTC extends COM {
  static {
    System.loadLibrary("jbgms");
  }

  public GMSModuleTC() {}

  public native int setObjectnative(COM com1);
  public native COM getObjectnative();
}
