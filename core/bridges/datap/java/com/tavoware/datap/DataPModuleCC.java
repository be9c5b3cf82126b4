package com.tavoware.datap;

import com.tavoware.types.COM;

/** A Java object holding the hierarchical data module's evaluator holder (IGXEvalMgrClient). */
public class DataPModuleCC extends COM {
  static {
    System.loadLibrary("jbdatap");
  }

  public DataPModuleCC() {}

  public native int setObjectnative(COM com1);
  public native COM getObjectnative();
}
