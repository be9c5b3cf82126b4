package com.tavoware.data2;

import com.tavoware.types.COM;

/** A Java object holding database metadata (IGXDBDatabaseMetaData); its other natives come with the metadata bridge. */
public class JDBCDatabaseMetaData extends COM {
  static {
    System.loadLibrary("jbdata2");
  }

  public JDBCDatabaseMetaData() {}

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
