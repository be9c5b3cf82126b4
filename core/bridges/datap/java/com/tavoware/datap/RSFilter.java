package com.tavoware.datap;

import com.tavoware.data.Column;
import com.tavoware.types.COM;
import com.tavoware.types.getValuePieceByOrdIResultSet;
import com.tavoware.util.Buffer;
import com.tavoware.util.Order;

/** A Java object holding a result set filter, or any result set (IGXResultSet). */
public class RSFilter extends COM {
  static {
    System.loadLibrary("jbdatap");
  }

  public RSFilter() {}

  public native Order getOrdernative();
  public native int cancelOrdernative(COM com1);
  public native int getStatusnative();
  public native int getRowNumbernative();
  public native int fetchNextnative();
  public native int moveTonative(int i1);
  public native int rowCountnative();
  public native int getNumColumnsnative();
  public native String getValuenative(String s1);
  public native Buffer getValueBuffnative(String s1);
  public native String getValueByOrdnative(int i1);
  public native Buffer getValueBuffByOrdnative(int i1);
  public native getValuePieceByOrdIResultSet getValuePieceByOrdnative(int i1, int i2);
  public native Column enumColumnsnative();
  public native int enumColumnResetnative();
  public native Column getColumnnative(String s1);
  public native Column getColumnByOrdnative(int i1);
  public native int getColumnOrdinalnative(String s1);
  public native int getValueSizenative(int i1);
  public native int closenative(int i1);
  public native int getValueIntnative(int i1);
  public native double getValueDoublenative(int i1);
  public native String getValueStringnative(int i1);
  public native String getValueDateStringnative(int i1);
  public native String getValueTextnative(int i1);
  public native String getValueTextPiecenative(int i1, int i2);
  public native byte[] getValueBinarynative(int i1);
  public native byte[] getValueBinaryPiecenative(int i1, int i2);
  public native boolean wasNullnative(int i1);
  public native int flushnative();
}
