package com.tavoware.odbc;

import com.tavoware.data.ResultSet;
import com.tavoware.types.COM;

/** A Java object holding a prepared query of the ODBC driver (IGXPreparedQuery). */
public class DSODBCPreparedQuery extends COM {
  static {
    System.loadLibrary("jbodbc");
  }

  public DSODBCPreparedQuery() {}

  public native int setParamsnative(int i1, COM com1);
  public native ResultSet executenative(int i1, COM com1, COM com2, COM com3);
  public native String getErrorCodenative();
  public native int getErrorCodeNumnative();
  public native String getErrorMessagenative(String s1);
  public native String getErrorFacilitynative();
}
