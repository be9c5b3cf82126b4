package com.tavoware.gms;

import com.tavoware.types.COM;

/** A Java object holding the group messaging module's event manager holder (IGXEventMgrClient). */
public class GMSModuleEMC extends COM {
  static {
    System.loadLibrary("jbgms");
  }

  public GMSModuleEMC() {}

  public native int setObjectnative(COM com1);
  public native COM getObjectnative();
}
