package com.tavoware.data2;

import com.tavoware.types.COM;
import com.tavoware.types.GXDate;
import com.tavoware.types.GXTime;
import com.tavoware.types.GXTimestamp;
import com.tavoware.util.Buffer;
import com.tavoware.util.ValList;

/** A Java object holding a stored procedure call (IGXDBStatement, IGXDBPreparedStatement, IGXDBCallableStatement). */
public class JDBCCallableStatement extends COM {
  static {
    System.loadLibrary("jbdata2");
  }

  public JDBCCallableStatement() {}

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
  public native int setNullnative(int i1, int i2);
  public native int setBooleannative(int i1, boolean z1);
  public native int setBytenative(int i1, byte b1);
  public native int setShortnative(int i1, short h1);
  public native int setIntnative(int i1, int i2);
  public native int setLongnative(int i1, long j1);
  public native int setFloatnative(int i1, float f1);
  public native int setDoublenative(int i1, double d1);
  public native int setStringnative(int i1, String s1);
  public native int setBytesnative(int i1, byte[] b1, int i2);
  public native int setDatenative(int i1, GXDate d1);
  public native int setTimenative(int i1, GXTime t1);
  public native int setTimestampnative(int i1, GXTimestamp t1);
  public native int setAsciiStreamnative(int i1, int i2);
  public native int setBinaryStreamnative(int i1, int i2);
  public native int clearParametersnative();
  public native int getBlobColumnnative();
  public native int updateBlobPiecenative(byte[] b1, int i1);
  public native int registerOutParameternative(int i1, int i2, int i3);
  public native boolean wasNullnative();
  public native String getStringnative(int i1);
  public native boolean getBooleannative(int i1);
  public native byte getBytenative(int i1);
  public native short getShortnative(int i1);
  public native int getIntnative(int i1);
  public native long getLongnative(int i1);
  public native float getFloatnative(int i1);
  public native double getDoublenative(int i1);
  public native Buffer getBytesnative(int i1);
  public native GXDate getDatenative(int i1);
  public native GXTime getTimenative(int i1);
  public native GXTimestamp getTimestampnative(int i1);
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
