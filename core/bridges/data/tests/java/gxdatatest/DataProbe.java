package gxdatatest;

import com.tavoware.data.Column;
import com.tavoware.data.DataConn;
import com.tavoware.data.DataModule;
import com.tavoware.data.Query;
import com.tavoware.data.ResultSet;
import com.tavoware.data.Table;
import com.tavoware.types.GXVAL;
import com.tavoware.types.GXVALtag;
import com.tavoware.util.Buffer;
import com.tavoware.util.ValList;

/** What the tests of libjbdata do from Java: each gives a transcript, one "name=value" line a step. */
public final class DataProbe {
  private DataProbe() {}

  public static GXVAL text(String s) {
    GXVAL v = new GXVAL();
    v.type = 30;
    v.value = new GXVALtag();
    v.value.type = 30;
    v.value.pstrVal(s);
    return v;
  }

  public static GXVAL integer(int i) {
    GXVAL v = new GXVAL();
    v.type = 3;
    v.value = new GXVALtag();
    v.value.type = 3;
    v.value.lVal(i);
    return v;
  }

  /** Connection properties: the database file and the data source name. */
  public static ValList props(String db, String dsn) {
    ValList props = ValList.create();
    props.setValue("DB", text(db));
    if (dsn != null) props.setValue("DSN", text(dsn));
    return props;
  }

  public static DataConn connect(DataModule module, String db, String dsn) {
    return module.createConnnative(0, 0, props(db, dsn));
  }

  public static ResultSet run(DataModule module, DataConn conn, String sql) {
    Query query = module.createQuerynative();
    query.setSQLnative(sql);
    return conn.executeQuerynative(0, query, null, null);
  }

  /** The customers' rows through the value natives. */
  public static String read(DataModule module, String db, String dsn) {
    StringBuilder out = new StringBuilder();
    DataConn conn = connect(module, db, dsn);
    if (conn == null) return "conn=null";
    ResultSet rs = run(module, conn, "SELECT id, name, balance, since FROM customers ORDER BY id");
    if (rs == null) return "rs=null " + conn.getErrorMessagenative(null);
    out.append("columns=").append(rs.getNumColumnsnative()).append('\n');
    Column name = rs.getColumnByOrdnative(2);
    out.append("column2=").append(name == null ? "null" : name.getNamenative()).append('\n');
    out.append("ordinal=").append(rs.getColumnOrdinalnative("balance")).append('\n');
    Buffer buffer = rs.getValueBuffByOrdnative(2);
    out.append("buffer=").append(buffer == null ? "null" : new String(buffer.getBytes()).trim()).append('\n');
    do {
      out.append("row=").append(rs.getValueIntnative(1)).append(',').append(rs.getValueStringnative(2))
          .append(',').append(rs.getValueDoublenative(3)).append(',').append(rs.getValueDateStringnative(4))
          .append(',').append(rs.getValuenative("name")).append(',').append(rs.wasNullnative(1)).append('\n');
    } while (rs.fetchNextnative() == 0);
    out.append("close=").append(rs.closenative(0)).append('\n');
    return out.toString();
  }

  /** A row added through Table and read back. */
  public static String addRow(DataModule module, String db, String dsn) {
    DataConn conn = connect(module, db, dsn);
    Table table = conn.getTablenative("customers");
    if (table == null) return "table=null " + conn.getErrorMessagenative(null);
    StringBuilder out = new StringBuilder();
    out.append("tablecolumns=").append(table.getNumColumnsnative()).append('\n');
    out.append("alloc=").append(table.allocRownative()).append('\n');
    out.append("int=").append(table.setValueIntnative(1, 4)).append('\n');
    out.append("string=").append(table.setValueStringnative(2, "Dee")).append('\n');
    out.append("double=").append(table.setValueDoublenative(3, 1.25)).append('\n');
    out.append("add=").append(table.addRownative(0, null)).append('\n');
    ResultSet rs = run(module, conn, "SELECT name, balance FROM customers WHERE id = 4");
    out.append("back=").append(rs == null ? "null" : rs.getValueStringnative(1) + "," + rs.getValueDoublenative(2))
        .append('\n');
    return out.toString();
  }

  /** Bad SQL, then the connection's error natives. */
  public static String badSql(DataModule module, String db, String dsn) {
    DataConn conn = connect(module, db, dsn);
    ResultSet rs = run(module, conn, "SELEC nothing FROM nowhere");
    StringBuilder out = new StringBuilder();
    out.append("rs=").append(rs == null ? "null" : "object").append('\n');
    out.append("code=").append(conn.getErrorCodenative()).append('\n');
    out.append("num=").append(Integer.toHexString(conn.getErrorCodeNumnative())).append('\n');
    out.append("message=").append(conn.getErrorMessagenative(null)).append('\n');
    out.append("prepared=").append(conn.prepareQuerynative(0, module.createQuerynative(), null, null)).append('\n');
    out.append("preparedMessage=").append(conn.getErrorMessagenative(null)).append('\n');
    return out.toString();
  }

  /** A closed connection's codes. */
  public static String closed(DataModule module, String db, String dsn) {
    DataConn conn = connect(module, db, dsn);
    StringBuilder out = new StringBuilder();
    out.append("close=").append(conn.closeConnnative(0)).append('\n');
    out.append("props=").append(Integer.toHexString(conn.setConnPropsnative(props(db, dsn)))).append('\n');
    out.append("reserve=").append(Integer.toHexString(conn.reserveResourcenative(0, null))).append('\n');
    out.append("query=").append(run(module, conn, "SELECT 1 FROM customers")).append('\n');
    out.append("driver=").append(conn.getDrivernative()).append('\n');
    return out.toString();
  }
}
