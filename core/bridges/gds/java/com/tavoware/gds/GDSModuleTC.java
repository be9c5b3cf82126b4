package com.tavoware.gds;

import com.tavoware.types.COM;

/** A Java object holding the directory module's thread module holder (IGXModuleThreadClient). */
public class GDSModuleTC extends COM {
  static {
    System.loadLibrary("jbgds");
  }

  public GDSModuleTC() {}

  public native int setObjectnative(COM com1);
  public native COM getObjectnative();
}
