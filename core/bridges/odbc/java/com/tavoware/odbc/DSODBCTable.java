package com.tavoware.odbc;

import com.tavoware.data.Column;
import com.tavoware.data.DataConn;
import com.tavoware.types.COM;

/** A Java object holding a table of the ODBC driver (IGXTable). */
public class DSODBCTable extends COM {
  static {
    System.loadLibrary("jbodbc");
  }

  public DSODBCTable() {}

  public native DataConn getDataConnnative();
  public native String getNamenative();
  public native Column enumColumnsnative();
  public native int enumColumnResetnative();
  public native int getNumColumnsnative();
  public native Column getColumnnative(String s1);
  public native Column getColumnByOrdnative(int i1);
  public native int getColumnOrdinalnative(String s1);
  public native int setValByOrdnative(int i1, String s1, int i2);
  public native int setValnative(String s1, String s2, int i1);
  public native int setValPieceByOrdnative(int i1, COM com1, int i2);
  public native int allocRownative();
  public native int addRownative(int i1, COM com1);
  public native int updateRownative(int i1, String s1, COM com1);
  public native int deleteRownative(int i1, String s1, COM com1);
  public native int getTypenative();
  public native int setValueStringnative(int i1, String s1);
  public native int setValueIntnative(int i1, int i2);
  public native int setValueDoublenative(int i1, double d1);
  public native int setValueDateStringnative(int i1, String s1);
  public native int setValueTextnative(int i1, String s1, int i2, int i3);
  public native int setValueTextPiecenative(int i1, String s1, int i2, int i3);
  public native int setValueBinarynative(int i1, byte[] bytes1, int i2, int i3);
  public native int setValueBinaryPiecenative(int i1, byte[] bytes1, int i2, int i3);
  public native String getErrorCodenative();
  public native int getErrorCodeNumnative();
  public native String getErrorMessagenative(String s1);
  public native String getErrorFacilitynative();
}
