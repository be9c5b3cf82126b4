package com.tavoware.gds;

import com.tavoware.types.COM;

/** A Java object holding the directory module's event log holder (IGXEventLogClient). */
public class GDSModuleELC extends COM {
  static {
    System.loadLibrary("jbgds");
  }

  public GDSModuleELC() {}

  public native int setObjectnative(COM com1);
  public native COM getObjectnative();
}
