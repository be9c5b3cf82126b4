package com.tavoware.tmpl;

import com.tavoware.types.COM;
import com.tavoware.util.Buffer;

/** A Java object holding template data (IGXTemplateData). */
public class TemplateData extends COM {
  static {
    System.loadLibrary("jbtmpl");
  }

  public TemplateData() {}

  public native int isEmptynative(String s1);
  public native int moveNextnative(String s1);
  public native Buffer getValuenative(String s1);
  public native int setHintnative(String s1, int i1, int i2, COM com1);
}
