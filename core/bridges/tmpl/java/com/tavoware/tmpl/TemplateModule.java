package com.tavoware.tmpl;

import com.tavoware.types.COM;

/** A Java object holding the template module (IGXModuleTemplate). */
public class TemplateModule extends COM {
  static {
    System.loadLibrary("jbtmpl");
  }

  public TemplateModule() {}

  public native Template loadnative(String s1, String s2);
  public native Template loadFromBuffernative(int i1, byte[] b1, int i2);
  public native Template createTemplatenative(int i1);
}
