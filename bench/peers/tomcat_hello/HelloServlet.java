import jakarta.servlet.http.HttpServlet;
import jakarta.servlet.http.HttpServletRequest;
import jakarta.servlet.http.HttpServletResponse;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.util.concurrent.atomic.AtomicInteger;

/**
 * The sample application's Hello page as a servlet, the peer of the
 * benchmarks' Hello and HelloJava misses: the same bytes as
 * examples/templates/hello.html rendered with the name (escaped), the row
 * count and the run's number, from the same input ("name", default "world";
 * "rows", 0-100, default 3; anything else answers 400). It renders every
 * request: nothing is cached.
 */
public class HelloServlet extends HttpServlet {
  private static final int MAX_ROWS = 100;
  private final AtomicInteger runs = new AtomicInteger();

  @Override
  protected void doGet(HttpServletRequest request, HttpServletResponse response) throws IOException {
    final int run = runs.incrementAndGet();
    String name = request.getParameter("name");
    String rowsText = request.getParameter("rows");
    if (name == null) name = "world";
    if (rowsText == null) rowsText = "3";
    final int rows = wholeNumber(rowsText, MAX_ROWS);
    if (rows < 0) {
      response.sendError(400);
      return;
    }
    StringBuilder page = new StringBuilder(256 + rows * 24);
    page.append("<!DOCTYPE html>\n<html>\n<head><meta charset=\"utf-8\"><title>Hello</title></head>\n<body>\n")
        .append("<h1>Hello, ");
    escape(name, page);
    page.append("!</h1>\n<p>").append(rows).append(" rows:</p>\n<ul>\n");
    for (int i = 1; i <= rows; ++i) page.append("<li>Row ").append(i).append("</li>\n");
    page.append("</ul>\n<p>Rendered by run ").append(run).append(" of the AppLogic.</p>\n</body>\n</html>\n");
    byte[] bytes = page.toString().getBytes(StandardCharsets.UTF_8);
    response.setContentType("text/html");
    response.setContentLength(bytes.length);
    response.getOutputStream().write(bytes);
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

  /** Appends the text with the characters HTML gives a meaning escaped. */
  static void escape(String text, StringBuilder out) {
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
  }
}
