package com.tavoware.odbc;

import com.tavoware.data.ResultSet;
import com.tavoware.data.Sequence;
import com.tavoware.data.Table;
import com.tavoware.types.COM;
import com.tavoware.util.ValList;

/** A Java object holding a connection of the ODBC driver (IGXDataConn, IGXSequenceMgr). */
public class DSODBCConn extends COM {
  static {
    System.loadLibrary("jbodbc");
  }

  public DSODBCConn() {}

  public native int setConnPropsnative(COM com1);
  public native ValList getConnPropsnative();
  public native int getDrivernative();
  public native ValList getConnInfonative();
  public native Table getTablenative(String s1);
  public native ValList getTablesnative(String s1, String s2, String s3);
  public native ResultSet executeQuerynative(int i1, COM com1, COM com2, COM com3);
  public native DSODBCPreparedQuery prepareQuerynative(int i1, COM com1, COM com2, COM com3);
  public native int closeConnnative(int i1);
  public native DSODBCCallableStmt prepareCallnative(int i1, COM com1, COM com2, COM com3);
  public native int createTriggernative(String s1, String s2, String s3, String s4, String s5);
  public native int enableTriggernative(String s1, String s2);
  public native int disableTriggernative(String s1, String s2);
  public native int dropTriggernative(String s1, String s2);
  public native int reserveResourcenative(int i1, COM com1);
  public native int freeResourcenative(int i1, COM com1);
  public native Sequence createSequencenative(String s1, String s2, int i1, int i2, String s3);
  public native Sequence getSequencenative(String s1, String s2);
  public native String getErrorCodenative();
  public native int getErrorCodeNumnative();
  public native String getErrorMessagenative(String s1);
  public native String getErrorFacilitynative();
}
