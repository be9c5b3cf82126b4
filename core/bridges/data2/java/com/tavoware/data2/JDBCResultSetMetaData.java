package com.tavoware.data2;

import com.tavoware.types.COM;

/** A Java object holding the metadata of a result set (IGXDBResultSetMetaData). */
public class JDBCResultSetMetaData extends COM {
  static {
    System.loadLibrary("jbdata2");
  }

  public JDBCResultSetMetaData() {}

  public native int getColumnCountnative();
  public native boolean isAutoIncrementnative(int i1);
  public native boolean isCaseSensitivenative(int i1);
  public native boolean isSearchablenative(int i1);
  public native boolean isCurrencynative(int i1);
  public native int isNullablenative(int i1);
  public native boolean isSignednative(int i1);
  public native int getColumnDisplaySizenative(int i1);
  public native String getColumnLabelnative(int i1);
  public native String getColumnNamenative(int i1);
  public native String getSchemaNamenative(int i1);
  public native int getPrecisionnative(int i1);
  public native int getScalenative(int i1);
  public native String getTableNamenative(int i1);
  public native String getCatalogNamenative(int i1);
  public native int getColumnTypenative(int i1);
  public native String getColumnTypeNamenative(int i1);
  public native boolean isReadOnlynative(int i1);
  public native boolean isWritablenative(int i1);
  public native boolean isDefinitelyWritablenative(int i1);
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
