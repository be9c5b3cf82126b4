package com.tavoware.odbc;

import com.tavoware.types.COM;

/** A Java object holding the ODBC driver's row writes on a given connection (IGXTableOps). */
public class DSODBCTableOps extends COM {
  static {
    System.loadLibrary("jbodbc");
  }

  public DSODBCTableOps() {}

  public native int addRownative(int i1, COM com1, COM com2);
  public native int updateRownative(int i1, String s1, COM com1, COM com2);
  public native int deleteRownative(int i1, String s1, COM com1, COM com2);
  public native String getErrorCodenative();
  public native int getErrorCodeNumnative();
  public native String getErrorMessagenative(String s1);
  public native String getErrorFacilitynative();
}
