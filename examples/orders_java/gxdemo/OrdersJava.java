package gxdemo;

import com.tavoware.applogic.AppLogic;
import com.tavoware.applogic.Constants;
import com.tavoware.applogic.TemplateDataBasic;
import com.tavoware.applogic.TemplateMapBasic;
import com.tavoware.data2.Data2Module;
import com.tavoware.data2.JDBCConnection;
import com.tavoware.data2.JDBCPreparedStatement;
import com.tavoware.data2.JDBCResultSet;
import com.tavoware.types.GXVAL;
import com.tavoware.util.Buffer;
import java.nio.charset.StandardCharsets;

/**
 * The Orders page written in Java over the JDBC-style data access: the
 * customers of the data source "demo" (or the one named by "customer"; an
 * empty name lists them all) with their orders, read through two prepared
 * statements with the customer filter and the customer's id as parameters
 * and scroll-insensitive results, and rendered by templates/orders.html as
 * the C++ page Orders2 renders it. Its result is cached keyed by "customer"
 * and "dsn", as Orders2's is.
 */
public class OrdersJava extends AppLogic {
  static final String SOURCE = "demo";
  static final int MAX_CUSTOMER = 200;  // bytes of the "customer" field
  static final String CUSTOMERS =
      "select id, name, city from customers where name = ? or ? = '' order by name";
  static final String ORDERS = "select id, item, quantity from orders where customer_id = ? order by id";

  public OrdersJava() {}

  @Override
  protected int run() {
    final String customer = field("customer", "");
    final String source = field("dsn", SOURCE);
    if (customer.getBytes(StandardCharsets.UTF_8).length > MAX_CUSTOMER)
      return fail(Constants.E_INVALIDARG, "a customer name has at most " + MAX_CUSTOMER + " bytes");
    if (!source.equals(SOURCE))
      return fail(Constants.E_INVALIDARG, "the data source \"" + source + "\" is not this page's (" + SOURCE + ")");
    JDBCConnection conn = createData2Connnative(source, null);
    if (conn == null) {
      Data2Module data = getData2Modulenative();
      String why = data == null ? "no JDBC-style data access" : data.getErrorMessagenative(null);
      if (data != null) data.COMClear();
      return fail(Constants.E_NOTAVAILABLE, "the data source \"" + source + "\" cannot be reached: " + why);
    }
    TemplateDataBasic customers = new TemplateDataBasic("customers");
    JDBCPreparedStatement customerQuery = null, orderQuery = null;
    try {
      customerQuery = conn.prepareStatementnative(CUSTOMERS, Constants.JDBC_TYPE_SCROLL_INSENSITIVE,
                                                  Constants.JDBC_CONCUR_READ_ONLY);
      orderQuery = conn.prepareStatementnative(ORDERS, Constants.JDBC_TYPE_SCROLL_INSENSITIVE,
                                               Constants.JDBC_CONCUR_READ_ONLY);
      if (customerQuery == null || orderQuery == null)
        return fail(Constants.E_NOTAVAILABLE, "the query on \"" + source + "\" failed: " + conn.getErrorMessagenative(null));
      int hr = customerQuery.setStringnative(1, customer);
      if (hr == 0) hr = customerQuery.setStringnative(2, customer);
      JDBCResultSet found = hr == 0 ? customerQuery.executeQuerynative(null) : null;
      if (found == null) return fail(Constants.E_NOTAVAILABLE, "the query on \"" + source + "\" failed");
      try {
        while (hr == 0 && found.nextnative()) {
          final int id = found.getIntnative(1);
          hr = customers.rowAppendnative(row(new String[] {"id", "name", "city"},
              found.getStringnative(1), found.getStringnative(2), found.getStringnative(3)));
          if (hr == 0) hr = appendOrders(orderQuery, id, customers);
        }
      } finally {
        found.closenative();
        found.COMClear();
      }
      if (hr != 0) return fail(hr, "the query on \"" + source + "\" failed");
      hr = render(customers, customer, source);
      if (hr == 0) hr = setCacheCriterianative(60, 100, "customer,dsn");
      return hr;
    } finally {
      for (JDBCPreparedStatement s : new JDBCPreparedStatement[] {customerQuery, orderQuery})
        if (s != null) {
          s.closenative();
          s.COMClear();
        }
      conn.closenative();
      conn.COMClear();
      customers.COMClear();
    }
  }

  /** The customer's orders as the group "orders" of the customer's row. */
  private static int appendOrders(JDBCPreparedStatement query, int customerId, TemplateDataBasic customers) {
    int hr = query.setIntnative(1, customerId);
    JDBCResultSet items = hr == 0 ? query.executeQuerynative(null) : null;
    if (items == null) return hr != 0 ? hr : Constants.E_NOTAVAILABLE;
    TemplateDataBasic orders = new TemplateDataBasic("orders");
    try {
      while (hr == 0 && items.nextnative())
        hr = orders.rowAppendnative(row(new String[] {"id", "item", "quantity"},
            items.getStringnative(1), items.getStringnative(2), items.getStringnative(3)));
      if (hr == 0) hr = customers.groupAppendnative(orders);
      return hr;
    } finally {
      items.closenative();
      items.COMClear();
      orders.COMClear();
    }
  }

  /** templates/orders.html over the rows, with the page's cells. */
  private int render(TemplateDataBasic rows, String customer, String source) {
    TemplateMapBasic map = new TemplateMapBasic();
    try {
      String[][] cells = {{"filter", customer.isEmpty() ? "all" : HelloJava.escape(customer)},
                          {"source", HelloJava.escape(source)}, {"family", "JDBC-style"},
                          {"driver", "ODBC"}, {"engine", "of ID 1000 (Java)"}};
      for (String[] cell : cells) {
        Buffer buffer = Buffer.create((cell[1] + "\0").getBytes(StandardCharsets.UTF_8));
        if (buffer == null) return Constants.E_OUTOFMEMORY;
        int hr = map.putnative(cell[0], buffer);
        buffer.COMClear();
        if (hr != 0) return hr;
      }
      return evalTemplatenative("orders.html", rows, map, null, null);
    } finally {
      map.COMClear();
    }
  }

  /**
   * A row of template data: name=value pairs, the values' markup escaped (the
   * template writes cells as given, and the database's text is text), then
   * ';', '=' and '\' escaped in them.
   */
  static String row(String[] names, String... values) {
    StringBuilder text = new StringBuilder();
    for (int i = 0; i < names.length; ++i) {
      if (i > 0) text.append(';');
      text.append(names[i]).append('=');
      String value = values[i] == null ? "" : HelloJava.escape(values[i]);
      for (int c = 0; c < value.length(); ++c) {
        char ch = value.charAt(c);
        if (ch == ';' || ch == '=' || ch == '\\') text.append('\\');
        text.append(ch);
      }
    }
    return text.toString();
  }

  private int fail(int code, String why) {
    lognative(Constants.LOG_ERROR, 0, "OrdersJava: " + why);
    return code;
  }

  /** The input's text under the name, or the fallback. */
  private String field(String name, String fallback) {
    if (valIn == null) return fallback;
    GXVAL value = valIn.getValue(name);
    if (value == null || value.value == null || !(value.value.pstrVal() instanceof String)) return fallback;
    return (String) value.value.pstrVal();
  }
}
