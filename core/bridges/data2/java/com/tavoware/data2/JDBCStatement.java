package com.tavoware.data2;

import com.tavoware.types.COM;
import com.tavoware.util.ValList;

/** A Java object holding a statement (IGXDBStatement). */
public class JDBCStatement extends COM {
  static {
    System.loadLibrary("jbdata2");
  }

  public JDBCStatement() {}

  public native JDBCResultSet executeQuerynative(String s1);
  public native int executeUpdatenative(String s1);
  public native int closenative();
  public native int getMaxFieldSizenative();
  public native int setMaxFieldSizenative(int i1);
  public native int getMaxRowsnative();
  public native int setMaxRowsnative(int i1);
  public native int setEscapeProcessingnative(boolean z1);
  public native int getQueryTimeoutnative();
  public native int setQueryTimeoutnative(int i1);
  public native int cancelnative();
  public native int clearWarningsnative();
  public native int setCursorNamenative(String s1);
  public native boolean executenative(String s1);
  public native JDBCResultSet getResultSetnative();
  public native int getUpdateCountnative();
  public native boolean getMoreResultsnative();
  public native int addBatchnative(String s1);
  public native int clearBatchnative();
  public native ValList executeBatchnative();
  public native int setFetchDirectionnative(int i1);
  public native int getFetchDirectionnative();
  public native int setFetchSizenative(int i1);
  public native int getFetchSizenative();
  public native int getResultSetConcurrencynative();
  public native int getResultSetTypenative();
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
