package com.tavoware.data;

import com.tavoware.types.COM;
import com.tavoware.util.ValList;

/** A Java object holding a stored procedure call (IGXPreparedQuery, IGXCallableStmt). */
public class CallableStmt extends COM {
  static {
    System.loadLibrary("jbdata");
  }

  public CallableStmt() {}

  public native int setParamsnative(int i1, COM com1);
  public native ResultSet executenative(int i1, COM com1, COM com2, COM com3);
  public native ValList getParamsnative(int i1);
  public native int executeMultipleRSnative(int i1, COM com1, COM com2, COM com3);
  public native boolean getMoreResultsnative();
  public native ResultSet getResultSetnative();
  public native int getRowCountnative();
  public native int closenative();
  public native String getErrorCodenative();
  public native int getErrorCodeNumnative();
  public native String getErrorMessagenative(String s1);
  public native String getErrorFacilitynative();
}
