package com.tavoware.datap;

import com.tavoware.types.COM;

/** A Java object holding the hierarchical data module (IGXModuleDataProcess). */
public class DataPModule extends COM {
  static {
    System.loadLibrary("jbdatap");
  }

  public DataPModule() {}

  public native HierQuery createHierQuerynative();
}
