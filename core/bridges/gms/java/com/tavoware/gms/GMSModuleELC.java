package com.tavoware.gms;

import com.tavoware.types.COM;

/** A Java object holding the group messaging module's event log holder (IGXEventLogClient). */
public class GMSModuleELC extends COM {
  static {
    System.loadLibrary("jbgms");
  }

  public GMSModuleELC() {}

  public native int setObjectnative(COM com1);
  public native COM getObjectnative();
}
