package com.tavoware.types;

/** What GDSKey.enumValuesnative gives: the value's name and name length, type, bytes and length. */
public class enumValuesIGDSKey {
  public String name;
  public int nameLength;
  public int type;
  public byte[] value;
  public int valueLength;

  public enumValuesIGDSKey() {}
}
