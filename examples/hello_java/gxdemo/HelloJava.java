package gxdemo;

import com.tavoware.applogic.AppLogic;
import com.tavoware.applogic.TemplateDataBasic;
import com.tavoware.applogic.TemplateMapBasic;
import com.tavoware.types.GXVAL;
import com.tavoware.util.Buffer;
import java.nio.charset.StandardCharsets;
import java.util.concurrent.atomic.AtomicInteger;

/**
 * The Hello page written in Java: templates/hello.html with the greeting's
 * name, the row count and the run's number in a template map, and a tile of
 * rows from template data built here. Its input is Hello's ("name", default
 * "world"; "rows", 0-100, default 3) and so is its cache policy: a repeat of
 * the same name and rows is answered from the result cache.
 */
public class HelloJava extends AppLogic {
  static final int MAX_ROWS = 100;
  static final int BAD_INPUT = 0x80240006;
  static final int OUT_OF_MEMORY = 0x80240008;
  static final int CACHE_SECONDS = 300;
  static final int CACHE_RESULTS = 100;
  private static final AtomicInteger runs = new AtomicInteger();

  public HelloJava() {}

  @Override
  protected int run() {
    final int run = runs.incrementAndGet();
    final String name = escape(field("name", "world"));
    final String rowsText = field("rows", "3");
    final int rows = wholeNumber(rowsText, MAX_ROWS);
    if (rows < 0) {
      lognative(4, 0, "HelloJava: rows must be a whole number from 0 to " + MAX_ROWS + ", not \""
          + escape(rowsText) + "\"");
      return BAD_INPUT;
    }
    TemplateMapBasic map = new TemplateMapBasic();
    TemplateDataBasic data = new TemplateDataBasic("hello");
    TemplateDataBasic tile = new TemplateDataBasic("rows");
    try {
      int hr = put(map, "name", name);
      if (hr == 0) hr = put(map, "run", Integer.toString(run));
      if (hr == 0) hr = put(map, "count", Integer.toString(rows));
      for (int i = 1; hr == 0 && i <= rows; ++i) hr = tile.rowAppendnative("n=" + i + ";item=Row " + i);
      if (hr == 0) hr = data.groupAppendnative(tile);
      if (hr == 0) hr = evalTemplatenative("hello.html", data, map, null, null);
      if (hr == 0) hr = setCacheCriterianative(CACHE_SECONDS, CACHE_RESULTS, "name,rows");
      return hr;
    } finally {
      // The native objects go now, not when the collector finds them.
      map.COMClear();
      tile.COMClear();
      data.COMClear();
    }
  }

  /** The input's text under the name, or the fallback. */
  private String field(String name, String fallback) {
    if (valIn == null) return fallback;
    GXVAL value = valIn.getValue(name);
    if (value == null || value.value == null || !(value.value.pstrVal() instanceof String)) return fallback;
    return (String) value.value.pstrVal();
  }

  /** The text as a whole number from 0 to most, or -1. */
  static int wholeNumber(String text, int most) {
    if (text.isEmpty()) return -1;
    int n = 0;
    for (int i = 0; i < text.length(); ++i) {
      char c = text.charAt(i);
      if (c < '0' || c > '9') return -1;
      n = n * 10 + (c - '0');
      if (n > most) return -1;
    }
    return n;
  }

  /** The text with the characters HTML gives a meaning escaped. */
  public static String escape(String text) {
    StringBuilder out = new StringBuilder(text.length() + 16);
    for (int i = 0; i < text.length(); ++i) {
      char c = text.charAt(i);
      switch (c) {
        case '&': out.append("&amp;"); break;
        case '<': out.append("&lt;"); break;
        case '>': out.append("&gt;"); break;
        case '"': out.append("&quot;"); break;
        case '\'': out.append("&#39;"); break;
        default: out.append(c);
      }
    }
    return out.toString();
  }

  /** Puts the text, with the terminating zero byte cells are read up to, under the name. */
  private static int put(TemplateMapBasic map, String name, String text) {
    byte[] bytes = (text + "\0").getBytes(StandardCharsets.UTF_8);
    Buffer buffer = Buffer.create(bytes);
    if (buffer == null) return OUT_OF_MEMORY;
    try {
      return map.putnative(name, buffer);
    } finally {
      buffer.COMClear();
    }
  }
}
