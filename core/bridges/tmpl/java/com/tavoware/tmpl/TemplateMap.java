package com.tavoware.tmpl;

import com.tavoware.types.COM;
import com.tavoware.util.Buffer;

/** A Java object holding a template map (IGXTemplateMap). */
public class TemplateMap extends COM {
  static {
    System.loadLibrary("jbtmpl");
  }

  public TemplateMap() {}

  public native Buffer getnative(String s1, COM com1, COM com2);
}
