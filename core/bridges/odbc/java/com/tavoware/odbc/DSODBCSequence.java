package com.tavoware.odbc;

import com.tavoware.types.COM;

/** A Java object holding a sequence of the ODBC driver (IGXSequence). */
public class DSODBCSequence extends COM {
  static {
    System.loadLibrary("jbodbc");
  }

  public DSODBCSequence() {}

  public native int getNextnative();
  public native int getCurrentnative();
  public native int dropnative();
  public native String getErrorCodenative();
  public native int getErrorCodeNumnative();
  public native String getErrorMessagenative(String s1);
  public native String getErrorFacilitynative();
}
