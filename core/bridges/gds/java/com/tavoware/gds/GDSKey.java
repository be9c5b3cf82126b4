package com.tavoware.gds;

import com.tavoware.types.COM;
import com.tavoware.types.enumSubKeysIGDSKey;
import com.tavoware.types.enumValuesIGDSKey;
import com.tavoware.types.getValueIGDSKey;

/** A Java object holding one key of the configuration directory (IGXGDSKey). */
public class GDSKey extends COM {
  static {
    System.loadLibrary("jbgds");
  }

  public GDSKey() {}

  public native getValueIGDSKey getValuenative(String s1);
  public native int setValuenative(String s1, int i1, byte[] b1, int i2);
  public native enumSubKeysIGDSKey enumSubKeysnative(int i1);
  public native enumValuesIGDSKey enumValuesnative(int i1);
  public native GDSKey createSubKeynative(String s1, String s2, int i1);
  public native GDSKey getSubKeynative(String s1);
  public native int deleteKeynative(String s1);
  public native int deleteValuenative(String s1);
  public native int getOptionsnative();
  public native int setOptionsnative(int i1);
}
