package com.tavoware.types;

/** What GDSKey.enumSubKeysnative gives: the subkey's name and its length. */
public class enumSubKeysIGDSKey {
  public String name;
  public int length;

  public enumSubKeysIGDSKey() {}
}
