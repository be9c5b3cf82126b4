package com.tavoware.odbc;

import com.tavoware.data.DataConn;
import com.tavoware.data.Query;
import com.tavoware.types.COM;
import com.tavoware.util.ValList;

/** A Java object holding the ODBC driver module (IGXModuleData). */
public class DSODBCModule extends COM {
  static {
    System.loadLibrary("jbodbc");
  }

  public DSODBCModule() {}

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
