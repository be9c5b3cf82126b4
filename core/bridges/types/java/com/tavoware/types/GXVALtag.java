package com.tavoware.types;

/**
 * The value part of a GXVAL: its type code, and the value reached through
 * one setter and one getter for each member of the native value's union.
 * All members share the one value, as they do natively.
 */
public class GXVALtag {
  public Object tag;  // not touched by native code
  public int type;
  private long bits;
  private Object ref;

  public GXVALtag() {}

  public void iVal(int v) { bits = v; }
  public int iVal() { return (int) bits; }
  public void uiVal(int v) { bits = v; }
  public int uiVal() { return (int) bits; }
  public void lVal(int v) { bits = v; }
  public int lVal() { return (int) bits; }
  public void ulVal(int v) { bits = v; }
  public int ulVal() { return (int) bits; }
  public void codeVal(int v) { bits = v; }
  public int codeVal() { return (int) bits; }
  public void pvoidVal(long v) { bits = v; }
  public long pvoidVal() { return bits; }
  public void fltVal(float v) { bits = Float.floatToRawIntBits(v); }
  public float fltVal() { return Float.intBitsToFloat((int) bits); }
  public void dblVal(double v) { bits = Double.doubleToRawLongBits(v); }
  public double dblVal() { return Double.longBitsToDouble(bits); }
  public void boolVal(boolean v) { bits = v ? 1 : 0; }
  public boolean boolVal() { return bits != 0; }
  public void cVal(char v) { bits = v; }
  public char cVal() { return (char) bits; }
  public void bVal(char v) { bits = v; }
  public char bVal() { return (char) bits; }
  public void punkVal(Object v) { ref = v; }
  public Object punkVal() { return ref; }
  public void pstrVal(String v) { ref = v; }
  public String pstrVal() { return (String) ref; }
  public void pbyteVal(byte[] v) { ref = v; }
  public byte[] pbyteVal() { return (byte[]) ref; }
}
