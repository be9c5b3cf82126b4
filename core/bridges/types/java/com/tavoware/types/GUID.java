package com.tavoware.types;

/** A 16-byte class or interface id: Data1, Data2, Data3 (16 bits each) and 8 bytes. */
public class GUID {
  public int Data1;
  public int Data2;
  public int Data3;
  public byte[] Data4 = new byte[8];

  public GUID() {}
}
