package com.tavoware.tmpl;

import com.tavoware.types.COM;

/** A Java object holding a tag of a template (IGXTemplateTag). */
public class TemplateTag extends COM {
  public TemplateTag() {}
}
