package gxtmpltest;

import com.tavoware.tmpl.TemplateDataWrap;
import com.tavoware.types.COM;
import com.tavoware.util.Buffer;
import java.nio.charset.StandardCharsets;

// Template data of the tests: a group "rows" of `count` rows of the fields
// id, name and city; `fail` names the method that throws instead.
public final class Rows extends TemplateDataWrap {
  public int count;
  public int row;
  public String fail = "";
  public int calls;

  public Rows(int count) {
    this.count = count;
  }

  static String cell(int row, String name) {
    switch (name) {
      case "id": return Integer.toString(1000 + row);
      case "name": return "Customer " + row;
      case "city": return row % 2 == 0 ? "Lyon" : "Graz";
      default: return null;
    }
  }

  static COM buffer(String text) {
    return text == null ? null : Buffer.create(text.getBytes(StandardCharsets.UTF_8));
  }

  @Override
  public boolean isEmpty(String group) {
    ++calls;
    if (fail.equals("isEmpty")) throw new IllegalStateException("isEmpty");
    return !group.equals("rows") || row >= count;
  }

  @Override
  public int moveNext(String group) {
    ++calls;
    if (fail.equals("moveNext")) throw new IllegalStateException("moveNext");
    if (!group.equals("rows") || row >= count) return -1;
    return ++row < count ? 0 : -1;
  }

  @Override
  public COM getValuewrap(String name) {
    ++calls;
    if (fail.equals("getValuewrap")) throw new IllegalStateException("getValuewrap");
    return row < count ? buffer(cell(row, name)) : null;
  }
}
