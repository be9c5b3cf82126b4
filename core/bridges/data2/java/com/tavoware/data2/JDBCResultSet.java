package com.tavoware.data2;

import com.tavoware.types.COM;
import com.tavoware.types.GXDate;
import com.tavoware.types.GXTime;
import com.tavoware.types.GXTimestamp;
import com.tavoware.util.Buffer;

/** A Java object holding a result set (IGXDBResultSet). */
public class JDBCResultSet extends COM {
  static {
    System.loadLibrary("jbdata2");
  }

  public JDBCResultSet() {}

  public native boolean nextnative();
  public native int closenative();
  public native boolean wasNullnative();
  public native String getStringnative(int i1);
  public native boolean getBooleannative(int i1);
  public native byte getBytenative(int i1);
  public native short getShortnative(int i1);
  public native int getIntnative(int i1);
  public native long getLongnative(int i1);
  public native float getFloatnative(int i1);
  public native double getDoublenative(int i1);
  public native GXDate getDatenative(int i1);
  public native Buffer getBytesnative(int i1);
  public native GXTime getTimenative(int i1);
  public native GXTimestamp getTimestampnative(int i1);
  public native JDBCStream getAsciiStreamnative(int i1);
  public native JDBCStream getBinaryStreamnative(int i1);
  public native String getCursorNamenative();
  public native JDBCResultSetMetaData getMetaDatanative();
  public native int findColumnnative(String s1);
  public native Buffer getNextBuffernative(int i1, int i2);
  public native int getCurBufferSizenative();
  public native boolean isBeforeFirstnative();
  public native boolean isAfterLastnative();
  public native boolean isFirstnative();
  public native boolean isLastnative();
  public native int beforeFirstnative();
  public native int afterLastnative();
  public native boolean firstnative();
  public native boolean lastnative();
  public native int getRownative();
  public native boolean absolutenative(int i1);
  public native boolean relativenative(int i1);
  public native boolean previousnative();
  public native int getPageSizenative();
  public native int fetchDatanative();
  public native int bindBuffernative();
  public native int setBuffernative(byte[] a1);
  public native int setRownative(int i1);
  public native int getColumnCountnative();
  public native int setFetchDirectionnative(int i1);
  public native int getFetchDirectionnative();
  public native int setFetchSizenative(int i1);
  public native int getFetchSizenative();
  public native int getTypenative();
  public native int getConcurrencynative();
  public native boolean rowUpdatednative();
  public native boolean rowInsertednative();
  public native boolean rowDeletednative();
  public native int updateNullnative(int i1);
  public native int updateBooleannative(int i1, boolean z1);
  public native int updateBytenative(int i1, byte b1);
  public native int updateShortnative(int i1, short h1);
  public native int updateIntnative(int i1, int i2);
  public native int updateLongnative(int i1, long j1);
  public native int updateFloatnative(int i1, float f1);
  public native int updateDoublenative(int i1, double d1);
  public native int updateStringnative(int i1, String s1);
  public native int updateBytesnative(int i1, byte[] a1);
  public native int updateDatenative(int i1, GXDate v1);
  public native int updateTimenative(int i1, GXTime v1);
  public native int updateTimestampnative(int i1, GXTimestamp v1);
  public native int updateAsciiStreamnative(int i1, int i2);
  public native int updateBinaryStreamnative(int i1, int i2);
  public native int getBlobColumnnative();
  public native int updateBlobPiecenative(byte[] a1, int i1);
  public native int insertRownative();
  public native int updateRownative();
  public native int deleteRownative();
  public native int refreshRownative();
  public native int cancelRowUpdatesnative();
  public native int moveToInsertRownative();
  public native int moveToCurrentRownative();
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
