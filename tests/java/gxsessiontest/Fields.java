package gxsessiontest;

import com.tavoware.types.GXVAL;
import com.tavoware.util.ValList;

/** What the test pages read from their input and how they write result codes. */
final class Fields {
  private Fields() {}

  /** The input's text under the name, or "". */
  static String text(ValList input, String name) {
    GXVAL value = input == null ? null : input.getValue(name);
    if (value == null || value.value == null || !(value.value.pstrVal() instanceof String)) return "";
    return value.value.pstrVal();
  }

  /** A result code as "0x" and eight hexadecimal digits. */
  static String hex(int code) {
    return String.format("0x%08X", code);
  }
}
