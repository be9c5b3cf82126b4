package com.tavoware.data2;

import com.tavoware.types.COM;
import com.tavoware.util.ValList;

/** A Java object holding the front end's module or a driver module (IGXData2Module). */
public class Data2Module extends COM {
  static {
    System.loadLibrary("jbdata2");
  }

  public Data2Module() {}

  public native JDBCConnection createConnnative(int i1, int i2, COM com1);
  public native JDBCDriver createJDBCDrivernative(COM com1);
  public native int registerResourcenative(String s1, String s2, int i1);
  public native JDBCConnection createGblConnnative(int i1, int i2, COM com1, String s1);
  public native ValList getDriversnative();
  public native ValList getDataSourcesnative(int i1, int i2);
  public native int txnCompletionnative(int i1);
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
