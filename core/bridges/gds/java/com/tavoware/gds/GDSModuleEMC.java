package com.tavoware.gds;

import com.tavoware.types.COM;

/** A Java object holding the directory module's event manager holder (IGXEventMgrClient). */
public class GDSModuleEMC extends COM {
  static {
    System.loadLibrary("jbgds");
  }

  public GDSModuleEMC() {}

  public native int setObjectnative(COM com1);
  public native COM getObjectnative();
}
