package com.tavoware.util;

/** A Java object holding an enumeration of value lists (IGXEnumObject of IGXValList). */
public class ValList_EnumObject extends EnumObject {
  public ValList_EnumObject() {}
}
