package gxdata2test;

import com.tavoware.data2.Data2Module;
import com.tavoware.data2.JDBCConnection;
import com.tavoware.data2.JDBCDatabaseMetaData;
import com.tavoware.data2.JDBCDriver;
import com.tavoware.data2.JDBCPreparedStatement;
import com.tavoware.data2.JDBCResultSet;
import com.tavoware.data2.JDBCResultSetMetaData;
import com.tavoware.data2.JDBCStream;
import com.tavoware.data2.JDBCStatement;
import com.tavoware.types.COM;
import com.tavoware.types.GXDate;
import com.tavoware.types.GXVAL;
import gxdatatest.DataProbe;
import com.tavoware.util.Buffer;
import com.tavoware.util.ValList;

/** What the tests of libjbdata2 do from Java: each gives a transcript, one "name=value" line a step. */
public final class Data2Probe {
  private Data2Probe() {}

  static final int FORWARD_ONLY = 1003, READ_ONLY = 1007;

  /** Connection properties naming the data source. */
  public static ValList props(String dsn) {
    ValList props = ValList.create();
    props.setValue("DSN", DataProbe.text(dsn));
    return props;
  }

  /** A statement of the connection, forward-only and read-only. */
  static JDBCStatement statement(JDBCConnection conn) {
    return conn.createStatementnative(FORWARD_ONLY, READ_ONLY);
  }

  /** Gives the objects back and closes the connection. */
  static void done(JDBCConnection conn, COM... objects) {
    for (COM o : objects) if (o != null) o.COMClear();
    conn.closenative();
    conn.COMClear();
  }

  static String hex(int code) {
    return Integer.toHexString(code).toUpperCase();
  }

  /**
   * A table made, then a row of every parameter type through a prepared
   * statement; the values this driver refuses on SQLite (a date: no date
   * format for it; a long beyond 32 bits) and a length past the array.
   */
  public static String writes(Data2Module module, String dsn, COM context) {
    StringBuilder out = new StringBuilder();
    JDBCConnection conn = module.createConnnative(0, 0, props(dsn));
    if (conn == null) return "conn=null";
    JDBCStatement st = statement(conn);
    out.append("create=").append(st.executeUpdatenative(
        "CREATE TABLE jt (i INTEGER, s TEXT, b BLOB, d REAL, n INTEGER, big INTEGER)")).append('\n');
    JDBCPreparedStatement ps =
        conn.prepareStatementnative("INSERT INTO jt VALUES (?, ?, ?, ?, ?, ?)", FORWARD_ONLY, READ_ONLY);
    byte[] bytes = {1, 2, (byte) 0xFF, 4};
    out.append("set=").append(ps.setIntnative(1, 7)).append(',').append(ps.setStringnative(2, "seven"))
        .append(',').append(ps.setBytesnative(3, bytes, 3)).append(',').append(ps.setDoublenative(4, 2.5))
        .append(',').append(ps.setNullnative(5, 4)).append(',').append(ps.setLongnative(6, -(1L << 31)))
        .append('\n');
    GXDate day = new GXDate();
    day.year = 2024;
    day.month = 2;
    day.day = 29;
    out.append("refused=").append(hex(ps.setDatenative(5, day))).append(',')
        .append(hex(ps.setLongnative(6, 1L << 40))).append(',').append(hex(ps.setBytesnative(3, bytes, 5)))
        .append('\n');
    ps.setLongnative(6, -(1L << 31));
    ps.setNullnative(5, 4);
    out.append("insert=").append(ps.executeUpdatenative(null)).append('\n');
    done(conn, ps, st);
    return out.toString();
  }

  /** A batch of three commands: its counts, in a ValList. */
  public static String batch(Data2Module module, String dsn, COM context) {
    StringBuilder out = new StringBuilder();
    JDBCConnection conn = module.createConnnative(0, 0, props(dsn));
    JDBCStatement st = statement(conn);
    st.executeUpdatenative("CREATE TABLE jb (i INTEGER)");
    st.addBatchnative("INSERT INTO jb VALUES (1)");
    st.addBatchnative("INSERT INTO jb VALUES (2)");
    st.addBatchnative("UPDATE jb SET i = i + 10");
    ValList counts = st.executeBatchnative();
    out.append("counts=");
    if (counts == null) {
      out.append("null");
    } else {
      String[] names = counts.names();
      for (int i = 0; names[i] != null; ++i) {
        GXVAL v = counts.getValue(names[i]);
        out.append(i == 0 ? "" : ",").append(v == null ? "?" : Integer.toString(v.value.lVal()));
      }
      counts.COMClear();
    }
    out.append('\n');
    done(conn, st);
    return out.toString();
  }

  /** Auto-commit off, a row inserted, then rolled back. */
  public static String rollback(Data2Module module, String dsn, COM context) {
    StringBuilder out = new StringBuilder();
    JDBCConnection conn = module.createConnnative(0, 0, props(dsn));
    JDBCStatement st = statement(conn);
    st.executeUpdatenative("CREATE TABLE jr (i INTEGER)");
    out.append("off=").append(conn.setAutoCommitnative(false)).append(',').append(conn.getAutoCommitnative())
        .append('\n');
    out.append("insert=").append(st.executeUpdatenative("INSERT INTO jr VALUES (1)")).append('\n');
    out.append("rollback=").append(conn.rollbacknative()).append('\n');
    done(conn, st);
    return out.toString();
  }

  /** A closed statement's and a closed prepared statement's codes; null SQL. */
  public static String closed(Data2Module module, String dsn, COM context) {
    StringBuilder out = new StringBuilder();
    JDBCConnection conn = module.createConnnative(0, 0, props(dsn));
    JDBCStatement st = statement(conn);
    out.append("nullSql=").append(st.executeQuerynative(null)).append(',').append(hex(st.addBatchnative(null)))
        .append('\n');
    out.append("close=").append(st.closenative()).append('\n');
    out.append("after=").append(hex(st.setMaxRowsnative(1))).append(',').append(st.executeUpdatenative("SELECT 1"))
        .append(',').append(st.getMaxRowsnative()).append('\n');
    JDBCPreparedStatement ps = conn.prepareStatementnative("SELECT ?", FORWARD_ONLY, READ_ONLY);
    ps.closenative();
    out.append("preparedAfter=").append(hex(ps.setIntnative(1, 1))).append('\n');
    ps.COMClear();
    st.COMClear();
    conn.closenative();
    out.append("connClosed=").append(conn.isClosednative()).append(',')
        .append(conn.createStatementnative(FORWARD_ONLY, READ_ONLY)).append('\n');
    conn.COMClear();
    return out.toString();
  }

  /** The driver object, its versions and connection; missing properties and unknown drivers. */
  public static String driver(Data2Module module, String dsn, COM context) {
    StringBuilder out = new StringBuilder();
    JDBCDriver driver = module.createJDBCDrivernative(context);
    if (driver == null) return "driver=null";
    out.append("versions=").append(driver.getMajorVersionnative()).append(',')
        .append(driver.getMinorVersionnative()).append('\n');
    JDBCConnection conn = driver.connectnative("ODBC", props(dsn));
    out.append("connect=").append(conn != null).append('\n');
    if (conn != null) {
      // Without a SQL parser the driver leaves the text untouched: the buffer starts empty.
      out.append("nativeSQL=").append(conn.nativeSQLnative("SELECT {fn UCASE('a')}")).append('\n');
      String catalog = conn.getCatalognative();
      out.append("catalog=").append(catalog == null ? "null" : "text").append('\n');
      conn.closenative();
      conn.COMClear();
    }
    // A driver the configuration does not have.
    out.append("unknown=").append(module.createConnnative(0, 128, props(dsn))).append('\n');
    out.append("noProps=").append(driver.connectnative("ODBC", null)).append(',')
        .append(module.createConnnative(0, 0, null)).append(',')
        .append(module.createConnnative(0, 0, new COM())).append(',')
        .append(module.createGblConnnative(0, 0, null, "rm")).append('\n');
    out.append("register=").append(module.registerResourcenative("open", "rm", 0)).append('\n');
    driver.COMClear();
    return out.toString();
  }

  /** An error chain built and read through a statement's error natives; the metadata object's answers. */
  public static String errors(Data2Module module, String dsn, COM context) {
    StringBuilder out = new StringBuilder();
    JDBCConnection conn = module.createConnnative(0, 0, props(dsn));
    JDBCStatement st = statement(conn);
    st.clearnative();
    StringBuilder longText = new StringBuilder();
    for (int i = 0; i < 300; ++i) longText.append((char) ('a' + i % 26));
    out.append("set=").append(st.setNextErrornative(1, "S1000", "first", 7)).append(',')
        .append(st.setNextErrornative(2, "HY0001234567", longText.toString(), 42)).append('\n');
    out.append("count=").append(st.getErrorCountnative()).append('\n');
    out.append("severity=").append(st.getErrorSeveritynative()).append('\n');
    out.append("state=").append(st.getStatenative()).append('\n');
    String message = st.getErrorMessagenative(null);
    out.append("message=").append(message == null ? "null" : Integer.toString(message.length())).append('\n');
    out.append("codeNum=").append(st.getErrorCodeNumnative()).append('\n');
    out.append("code=").append(st.getErrorCodenative()).append('\n');
    out.append("facility=").append(st.getErrorFacilitynative()).append('\n');
    out.append("next=").append(st.getNextErrornative()).append(',').append(st.getErrorMessagenative(null))
        .append(',').append(st.getStatenative()).append('\n');
    out.append("clear=").append(st.clearnative()).append(',').append(st.getErrorCountnative()).append('\n');
    JDBCDatabaseMetaData md = conn.getMetaDatanative();
    if (md == null) {
      out.append("metadata=null\n");
    } else {
      out.append("metadata=").append(md.getErrorCodenative()).append(',').append(md.getErrorCodeNumnative())
          .append(',').append(md.getErrorMessagenative(null)).append(',').append(md.getErrorFacilitynative())
          .append(',').append(md.getErrorSeveritynative()).append(',').append(md.getStatenative()).append(',')
          .append(hex(md.getNextErrornative())).append(',').append(hex(md.setNextErrornative(1, "s", "m", 1)))
          .append(',').append(md.getErrorCountnative()).append(',').append(hex(md.clearnative())).append('\n');
      md.COMClear();
    }
    done(conn, st);
    return out.toString();
  }

  static String bytes(Buffer b) {
    if (b == null) return "null";
    StringBuilder out = new StringBuilder();
    for (byte x : b.getBytes()) out.append(String.format("%02x", x));
    b.COMClear();
    return out.toString();
  }

  /** A query's rows through the getters, its columns by name, its metadata and the paging natives. */
  public static String rows(Data2Module module, String dsn, COM context) {
    StringBuilder out = new StringBuilder();
    JDBCConnection conn = module.createConnnative(0, 0, props(dsn));
    JDBCStatement st = statement(conn);
    st.executeUpdatenative("CREATE TABLE jq (i INTEGER, s TEXT, d REAL, b BLOB, n INTEGER, big INTEGER)");
    st.executeUpdatenative("INSERT INTO jq VALUES (1, 'one', 1.5, x'0102', NULL, 1099511627776)");
    st.executeUpdatenative("INSERT INTO jq VALUES (2, 'two', 2.5, x'ff', 5, -3)");
    JDBCResultSet rs = st.executeQuerynative("SELECT i, s, d, b, n, big FROM jq ORDER BY i");
    if (rs == null) return "rs=null " + st.getErrorMessagenative(null);
    out.append("find=").append(rs.findColumnnative("s")).append(',').append(rs.findColumnnative("nosuch"))
        .append('\n');
    while (rs.nextnative()) {
      out.append("row=").append(rs.getIntnative(1)).append(',').append(rs.getStringnative(2)).append(',')
          .append(rs.getDoublenative(3)).append(',').append(bytes(rs.getBytesnative(4))).append(',')
          .append(rs.getIntnative(5)).append(',').append(rs.wasNullnative()).append(',')
          .append(rs.getLongnative(6)).append('\n');
    }
    out.append("past=").append(rs.nextnative()).append('\n');
    out.append("paging=").append(rs.getPageSizenative()).append(',').append(rs.fetchDatanative()).append(',')
        .append(rs.bindBuffernative()).append('\n');
    JDBCResultSetMetaData md = rs.getMetaDatanative();
    if (md == null) {
      out.append("metadata=null\n");
    } else {
      out.append("columns=").append(md.getColumnCountnative());
      for (int c = 1; c <= md.getColumnCountnative(); ++c) out.append(',').append(md.getColumnNamenative(c));
      out.append("\nbad=").append(md.getColumnNamenative(99)).append('\n');
      md.COMClear();
    }
    rs.closenative();
    out.append("closed=").append(rs.nextnative()).append(',').append(rs.getStringnative(1)).append('\n');
    done(conn, rs, st);
    return out.toString();
  }

  /** A scroll-insensitive result: absolute, isLast, previous. */
  public static String scroll(Data2Module module, String dsn, COM context) {
    StringBuilder out = new StringBuilder();
    JDBCConnection conn = module.createConnnative(0, 0, props(dsn));
    JDBCStatement st = statement(conn);
    st.executeUpdatenative("CREATE TABLE js (i INTEGER)");
    st.executeUpdatenative("INSERT INTO js VALUES (1), (2), (3)");
    JDBCStatement scroll = conn.createStatementnative(1004, READ_ONLY);
    JDBCResultSet rs = scroll.executeQuerynative("SELECT i FROM js ORDER BY i");
    if (rs == null) return "rs=null " + scroll.getErrorMessagenative(null);
    out.append("absolute=").append(rs.absolutenative(3)).append(',').append(rs.getIntnative(1)).append(',')
        .append(rs.isLastnative()).append('\n');
    out.append("previous=").append(rs.previousnative()).append(',').append(rs.getIntnative(1)).append(',')
        .append(rs.isLastnative()).append(',').append(rs.getRownative()).append('\n');
    out.append("first=").append(rs.firstnative()).append(',').append(rs.isFirstnative()).append('\n');
    done(conn, rs, scroll, st);
    return out.toString();
  }

  /** A 20,000-byte column read as a stream of pieces, then null at the end. */
  public static String stream(Data2Module module, String dsn, COM context) {

    StringBuilder out = new StringBuilder();
    JDBCConnection conn = module.createConnnative(0, 0, props(dsn));
    JDBCStatement st = statement(conn);
    st.executeUpdatenative("CREATE TABLE jl (b BLOB, t TEXT)");
    st.executeUpdatenative("INSERT INTO jl VALUES (zeroblob(20000), hex(zeroblob(10000)))");
    JDBCResultSet rs = st.executeQuerynative("SELECT b, t FROM jl");
    out.append("next=").append(rs.nextnative()).append('\n');
    JDBCStream stream = rs.getBinaryStreamnative(1);
    if (stream == null) return out.append("stream=null ").append(rs.getErrorMessagenative(null)).toString();
    out.append("type=").append(stream.getTypenative()).append('\n');
    int total = 0, pieces = 0, largest = 0;
    for (Buffer piece; (piece = stream.getBuffernative()) != null; ) {
      int n = piece.getBytes().length;
      total += n;
      ++pieces;
      largest = Math.max(largest, n);
      piece.COMClear();
      if (pieces > 100) break;
    }
    out.append("read=").append(total).append(',').append(pieces).append(',').append(largest <= 8192).append('\n');
    out.append("end=").append(stream.getBuffernative()).append(',').append(stream.closenative()).append(',')
        .append(stream.getBuffernative()).append('\n');
    done(conn, stream, rs, st);
    return out.toString();
  }

  static String tables(JDBCResultSet rs) {
    if (rs == null) return "null";
    StringBuilder out = new StringBuilder();
    while (rs.nextnative()) out.append(out.length() == 0 ? "" : ",").append(rs.getStringnative(3));
    rs.COMClear();
    return out.toString();
  }

  /** The database metadata: texts, flags, numbers, a catalog query with type arrays, the connection. */
  public static String metadata(Data2Module module, String dsn, COM context) {
    StringBuilder out = new StringBuilder();
    JDBCConnection conn = module.createConnnative(0, 0, props(dsn));
    JDBCStatement st = statement(conn);
    st.executeUpdatenative("CREATE TABLE jm (i INTEGER)");
    JDBCDatabaseMetaData md = conn.getMetaDatanative();
    if (md == null) return "md=null";
    out.append("product=").append(md.getDatabaseProductNamenative()).append('\n');
    String keywords = md.getSQLKeywordsnative();
    out.append("keywords=").append(keywords != null).append('\n');
    out.append("transactions=").append(md.supportsTransactionsnative()).append('\n');
    out.append("tables=").append(tables(md.getTablesnative(null, null, "jm", new String[] {"TABLE"}, 1)))
        .append(';').append(tables(md.getTablesnative(null, null, "jm", null, 0))).append(';')
        .append(tables(md.getTablesnative(null, null, "jm", new String[0], 0))).append(';')
        .append(tables(md.getTablesnative(null, null, "jm", new String[] {"TABLE"}, 2))).append(';')
        .append(tables(md.getTablesnative(null, null, "jm", new String[] {"TABLE"}, -1))).append('\n');
    JDBCConnection back = md.getConnectionnative();
    out.append("connection=").append(back != null).append('\n');
    if (back != null) back.COMClear();
    done(conn, md, st);
    return out.toString();
  }

  static String date(GXDate d) {
    return d == null ? "null" : d.year + "-" + d.month + "-" + d.day;
  }

  /**
   * A date column read (and a text column read as a date: null), then an updatable result: a positioned
   * change through updateStringnative and updateRownative, and a row inserted.
   */
  public static String updates(Data2Module module, String dsn, COM context) {
    StringBuilder out = new StringBuilder();
    JDBCConnection conn = module.createConnnative(0, 0, props(dsn));
    JDBCStatement st = statement(conn);
    st.executeUpdatenative("CREATE TABLE ju (k INTEGER, v VARCHAR(40), d DATE)");
    st.executeUpdatenative("INSERT INTO ju VALUES (1, 'v1', '2024-02-29')");
    JDBCStatement upd = conn.createStatementnative(FORWARD_ONLY, 1008);
    JDBCResultSet rs = upd.executeQuerynative("SELECT k, v, d FROM ju");
    if (rs == null) return "rs=null " + upd.getErrorMessagenative(null);
    out.append("next=").append(rs.nextnative()).append('\n');
    out.append("dates=").append(date(rs.getDatenative(3))).append(',').append(date(rs.getDatenative(2)))
        .append(',').append(date(rs.getDatenative(9))).append('\n');
    out.append("update=").append(rs.updateStringnative(2, "changed")).append(',').append(rs.updateRownative())
        .append(',').append(rs.getErrorMessagenative(null) != null).append('\n');
    out.append("insert=").append(rs.moveToInsertRownative()).append(',').append(rs.updateIntnative(1, 2))
        .append(',').append(rs.updateStringnative(2, "it's; -- two")).append(',').append(rs.insertRownative())
        .append('\n');
    done(conn, rs, upd, st);
    return out.toString();
  }
}
