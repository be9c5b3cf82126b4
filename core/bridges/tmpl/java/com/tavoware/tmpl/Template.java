package com.tavoware.tmpl;

import com.tavoware.types.COM;
import com.tavoware.util.Order;

/** A Java object holding a template (IGXTemplate). */
public class Template extends COM {
  static {
    System.loadLibrary("jbtmpl");
  }

  public Template() {}

  public native Order generatenative(int i1, COM com1, COM com2, COM com3);
  public native int loadnative(String s1, String s2, COM com1);
  public native int loadFromBuffernative(int i1, byte[] b1, int i2);
  public native int setTagPrefixnative(String s1);
  public native String getTagPrefixnative();
  public native String getTemplateSourcenative(int i1);
  public native int getTemplateSourceLengthnative(int i1);
  public native TemplateTag getTemplateTagnative(int i1);
  public native int getTemplateTagCountnative();
}
