package com.tavoware.data;

import com.tavoware.types.COM;

/** A Java object holding the data module's binder client holder (IGXBinderClient). */
public class DataModuleBC extends COM {
  static {
    System.loadLibrary("jbdata");
  }

  public DataModuleBC() {}

  public native int setObjectnative(COM com1);
  public native COM getObjectnative();
}
