package com.tavoware.types;

/** A global transaction id: its length and its bytes. */
public class GXGlobalTid {
  public int length;
  public byte[] data;

  public GXGlobalTid() {}
}
