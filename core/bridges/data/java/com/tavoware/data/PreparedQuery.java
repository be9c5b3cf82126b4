package com.tavoware.data;

import com.tavoware.types.COM;

/** A Java object holding a prepared query (IGXPreparedQuery). */
public class PreparedQuery extends COM {
  static {
    System.loadLibrary("jbdata");
  }

  public PreparedQuery() {}

  public native int setParamsnative(int i1, COM com1);
  public native ResultSet executenative(int i1, COM com1, COM com2, COM com3);
  public native String getErrorCodenative();
  public native int getErrorCodeNumnative();
  public native String getErrorMessagenative(String s1);
  public native String getErrorFacilitynative();
}
