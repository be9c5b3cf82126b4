package com.tavoware.data;

import com.tavoware.types.COM;
import com.tavoware.util.ValList;

/** A Java object holding the data module (IGXModuleData). */
public class DataModule extends COM {
  static {
    System.loadLibrary("jbdata");
  }

  public DataModule() {}

  public native Query createQuerynative();
  public native DataConn createConnnative(int i1, int i2, COM com1);
  public native ValList getDriversnative();
  public native int driverSupportednative(int i1);
  public native ValList getDataSourcesnative(int i1, int i2);
  public native String getErrorCodenative();
  public native int getErrorCodeNumnative();
  public native String getErrorMessagenative(String s1);
  public native String getErrorFacilitynative();
}
