package gxtmpltest;

import com.tavoware.IObject;
import com.tavoware.tmpl.TemplateMapWrap;
import com.tavoware.types.COM;

// A template map of the tests: "title" only; `fail` makes getwrap throw.
public final class Names extends TemplateMapWrap {
  public boolean fail;
  public int calls;

  @Override
  public COM getwrap(String name, IObject data, IObject reserved) {
    ++calls;
    if (fail) throw new IllegalStateException("getwrap");
    return name.equals("title") ? Rows.buffer("Accounts") : null;
  }
}
