package com.tavoware.datap;

import com.tavoware.types.COM;

/** A Java object holding the hierarchical data module's event log holder (IGXEventLogClient). */
public class DataPModuleELC extends COM {
  static {
    System.loadLibrary("jbdatap");
  }

  public DataPModuleELC() {}

  public native int setObjectnative(COM com1);
  public native COM getObjectnative();
}
