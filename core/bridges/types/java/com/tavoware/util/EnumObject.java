package com.tavoware.util;

import com.tavoware.types.COM;

/** A Java object holding an enumeration of objects (IGXEnumObject). */
public class EnumObject extends COM {
  public EnumObject() {}
}
