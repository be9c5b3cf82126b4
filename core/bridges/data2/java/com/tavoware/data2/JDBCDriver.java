package com.tavoware.data2;

import com.tavoware.types.COM;
import com.tavoware.util.ValList;

/** A Java object holding a driver object (IGXDBDriver). */
public class JDBCDriver extends COM {
  static {
    System.loadLibrary("jbdata2");
  }

  public JDBCDriver() {}

  public native JDBCConnection connectnative(String s1, COM com1);
  public native ValList getPropertyInfonative(String s1, COM com1);
  public native int getMajorVersionnative();
  public native int getMinorVersionnative();
  public native String getErrorCodenative();
  public native int getErrorCodeNumnative();
  public native String getErrorMessagenative(String s1);
  public native String getErrorFacilitynative();
  public native int getErrorSeveritynative();
  public native String getStatenative();
  public native int getNextErrornative();
  public native int setNextErrornative(int i1, String s1, String s2, int i2);
  public native int getErrorCountnative();
  public native int clearnative();
}
