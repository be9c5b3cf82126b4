package com.tavoware.types;

/** What GDSKey.getValuenative gives: the value's type, its bytes (exactly its length) and length. */
public class getValueIGDSKey {
  public int type;
  public byte[] value;
  public int length;

  public getValueIGDSKey() {}
}
