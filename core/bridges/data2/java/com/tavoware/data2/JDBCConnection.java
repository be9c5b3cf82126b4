package com.tavoware.data2;

import com.tavoware.types.COM;

/** A Java object holding a connection (IGXDBConnection). */
public class JDBCConnection extends COM {
  static {
    System.loadLibrary("jbdata2");
  }

  public JDBCConnection() {}

  public native JDBCStatement createStatementnative(int i1, int i2);
  public native JDBCPreparedStatement prepareStatementnative(String s1, int i1, int i2);
  public native JDBCCallableStatement prepareCallnative(String s1, int i1, int i2);
  public native String nativeSQLnative(String s1);
  public native int setAutoCommitnative(boolean z1);
  public native boolean getAutoCommitnative();
  public native int commitnative();
  public native int rollbacknative();
  public native int closenative();
  public native boolean isClosednative();
  public native JDBCDatabaseMetaData getMetaDatanative();
  public native int setReadOnlynative(boolean z1);
  public native boolean isReadOnlynative();
  public native int setCatalognative(String s1);
  public native String getCatalognative();
  public native int setTransactionIsolationnative(int i1);
  public native int getTransactionIsolationnative();
  public native boolean isXaConnectionnative();
  public native int incRefnative();
  public native int decRefnative();
  public native int getRefnative();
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
