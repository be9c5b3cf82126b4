package com.tavoware.appevent2;

import com.tavoware.util.EnumObject;

/** A Java object holding an enumeration of application events (IGXEnumObject of IGXAppEventObj). */
public class AppEventObj_EnumObject extends EnumObject {
  public AppEventObj_EnumObject() {}
}
