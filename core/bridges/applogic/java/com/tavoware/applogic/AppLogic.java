package com.tavoware.applogic;

import com.tavoware.data.DataConn;
import com.tavoware.data.DataModule;
import com.tavoware.data.Query;
import com.tavoware.data2.Data2Module;
import com.tavoware.data2.JDBCConnection;
import com.tavoware.datap.HierQuery;
import com.tavoware.loadq.DataConnSet;
import com.tavoware.types.COM;
import com.tavoware.util.Order;
import com.tavoware.util.Stream;
import com.tavoware.util.ValList;

/**
 * An AppLogic written in Java. The engine runs it through {@link #execute};
 * the subclass's {@link #run} reaches the server's services through the
 * natives below, each one call of the object's native peer (IGXAppLogic),
 * made at the first {@code executeBefore} or {@code executeAfter}.
 *
 * <p>Results: a native whose result is an {@code int} answers the service's
 * result code (0 success; a failure has its top bit set, 0x8024000D for a
 * service that is not there); one that answers an object or a text answers
 * null when the service fails. No native throws. Texts cross in the
 * server's operating character set (its NLS settings: UTF-8 in the sample's
 * configuration), so a Java String holds the characters the client sent.
 * Constants of the arguments are in {@link Constants}.
 */
public class AppLogic extends COM {
  static {
    System.loadLibrary("jbapplogic");
  }

  public AppLogic() {}

  /**
   * The run's input and output value lists (null when the engine passed none)
   * and its context, for {@link #run}: {@link #execute} sets them before the
   * run and clears them after it.
   */
  protected ValList valIn, valOut;
  protected COM context;

  /** The work of one run, which a subclass writes: its result code (this one does nothing). */
  protected int run() {
    return 0;
  }

  /** One run: the peer keeps the arguments, {@link #run} works on them, the peer gives them up. */
  public final int execute(int flags, COM input, COM output, COM extra, int a, int b, int c, COM context, COM request) {
    valIn = input instanceof ValList ? (ValList) input : null;
    valOut = output instanceof ValList ? (ValList) output : null;
    this.context = context;
    try {
      int result = executeBefore(flags, input, output, extra, a, b, c, context, request);
      if (result == 0) result = run();
      return executeAfter(flags, input, output, extra, a, b, c, context, request, result);
    } finally {
      valIn = valOut = null;
      this.context = null;
    }
  }

  /** Gives the peer the run's arguments (made at the first call); {@link #execute} calls it. */
  public native int executeBefore(int flags, COM input, COM output, COM extra, int a, int b, int c, COM context,
                                  COM request);
  /** Makes the peer give the run's arguments up and answers {@code result}; {@link #execute} calls it. */
  public native int executeAfter(int flags, COM input, COM output, COM extra, int a, int b, int c, COM context,
                                 COM request, int result);

  // --- Data access -----------------------------------------------------------

  /** The JDBC-style data-access front end's module of the run's context ("IID_IGXData2Module"), or null. */
  public native Data2Module getData2Modulenative();
  /** The classic data-access front end's module of the run's context ("IID_IGXModuleData"), or null. */
  public native DataModule getDataModulenative();
  /**
   * A JDBC-style connection to the data source of that name, with the given properties (a ValList of "DB",
   * "USER", "PSWD" ..., or null) and "DSN" set to the name; the front end picks the driver DAE2\DATASOURCES
   * names for it. Null when it cannot connect: {@link #getData2Modulenative}'s error natives say why.
   */
  public native JDBCConnection createData2Connnative(String dataSource, COM properties);
  /** A classic connection: {@link Constants} flags and driver (DRIVER_FROM_DSN: by "DSN"), its properties, a context (null: the run's). */
  public native DataConn createDataConnnative(int flags, int driver, COM properties, COM context);
  /** A new classic query object. */
  public native Query createQuerynative();
  /** A new hierarchical query. */
  public native HierQuery createHierQuerynative();
  /** A new set of named classic connections, for a hierarchical query file. */
  public native DataConnSet createDataConnSetnative(int flags);
  /** The hierarchical query of a query file over the connections, with its parameter values; null on failure. */
  public native HierQuery loadHierQuerynative(String file, COM connections, int flags, COM values);
  /** The named query of a query file (QUERY\PATH), with its parameter values; null on failure. */
  public native Query loadQuerynative(String file, String queryName, int flags, COM values);

  // --- The reply ---------------------------------------------------------------

  /** Writes a header text to the reply as it stands. */
  public native int streamResultHeadernative(String text);
  /** Writes the text to the reply (in the operating character set). */
  public native int streamResultnative(String text);
  /** Writes {@code length} bytes from {@code offset} of the array to the reply; a range past the array writes nothing. */
  public native int streamResultBinarynative(byte[] data, int offset, int length);
  /** Copies the values (may be null) into the output, writes the text (may be null) and leaves "GX_res" = 0. */
  public native int resultnative(COM values, String text);
  /** Sets a value for the client's copy (a cookie): in {@code values} (null: the output), with its age, domain, path and secure flag. */
  public native int setVariablenative(COM values, String name, String value, int maxAge, String domain, String path,
                                      boolean secure);
  /** Renders the template file (TEMPLATE\PATH) with the data and map into the stream (null: the reply). */
  public native int evalTemplatenative(String path, COM data, COM map, COM stream, COM options);
  /** Renders {@code length} bytes of template text from the array. */
  public native int evalTemplateBuffernative(byte[] template, int length, COM data, COM map, COM stream, COM options);
  /** Renders the template file as a tile (its output only, no page around it). */
  public native int evalOutputnative(String path, COM data, COM map, COM stream, COM options);
  /**
   * The value of an expression as text (a number as its digits), against the data (a ValList, result set or
   * template data; null: the inputs, the request's fields) and the inputs (null: the run's input; flags 1: the
   * parse cache); null when it has none. An expression is a value name, a name and a format ("price,
   * format(#,##0.00)") or a call of "fmt" or "locale": there is no arithmetic, and "1+2" names a value.
   */
  public native String evalExpressionnative(String expression, int flags, COM data, COM inputs);
  /** Keeps a stream under an index for the peer's life (null forgets it). */
  public native int setAppLogicStreamnative(int index, COM stream);
  /** The stream kept under the index, or null. */
  public native Stream getAppLogicStreamnative(int index);
  /** Keeps a named text for the peer's life (null forgets it). */
  public native int setAppLogicConfignative(String name, String value);
  /** The text kept under the name (at most 255 bytes), or null. */
  public native String getAppLogicConfignative(String name);

  // --- The result cache -------------------------------------------------------

  /** Caches this run's result: kept {@code timeout} seconds since its last hit, at most {@code size} results, keyed by the comma-separated input fields. */
  public native int setCacheCriterianative(int timeout, int size, String criteria);
  /** Whether the run's AppLogic has a cache. */
  public native boolean isCachednative();
  /** This run's result is not cached. */
  public native int skipCachenative();
  /** Empties the cache of the AppLogic of that class id ("{...}"). */
  public native int deleteCachenative(String classId);
  /** Removes the cached result of that class id that the criteria values name. */
  public native int removeCachedResultnative(String classId, COM criteria);
  /** Removes every cached result of that class id. */
  public native int removeAllCachedResultsnative(String classId);

  // --- Requests and the log ---------------------------------------------------

  /** Runs the AppLogic of that name (or "{class id}") with the input and output lists, and waits for it. */
  public native int newRequestnative(String name, COM input, COM output, int a, int b, int flags);
  /** Starts it and answers the order to wait on, or null. */
  public native Order newRequestAsyncnative(String name, COM input, COM output, int a, int b, int flags);
  /** Logs the text in the engine's log: a {@link Constants} severity (LOG_ERROR ...) and a category. */
  public native int lognative(int severity, int category, String text);

  // --- State, sessions, transactions and events -------------------------------

  /** A new transaction of the one-resource coordinator ("IID_IGXModuleTrans"). */
  public native com.tavoware.trans.Trans createTransnative();
  /** The state tree of that name ({@link Constants} STATE_ flags: where it is kept). */
  public native com.tavoware.state.State2 getStateTreeRootnative(int flags, String name);
  /** The caller's session of the application (by its id in the input), which becomes the run's; null without. */
  public native com.tavoware.session.Session2wrap getSessionnative(int flags, String application, COM idGenerator);
  /** A new session of the application ({@link Constants} SESSION_ flags, its time-out in seconds, an id or null), the run's. */
  public native com.tavoware.session.Session2wrap createSessionnative(int flags, int timeout, String application,
                                                                      String sessionId, COM idGenerator);
  /** The same with an application event triggered when it expires. */
  public native com.tavoware.session.Session2wrap createSessionWithCBnative(int flags, int timeout, String application,
                                                                            String sessionId, COM idGenerator,
                                                                            String eventName, int eventFlags);
  /** Destroys the run's session. */
  public native int destroySessionnative(COM idGenerator);
  /** Saves the run's session. */
  public native int saveSessionnative(COM idGenerator);
  /** Sends the run's session id to the client (its cookie), with the cookie's domain, path and secure flag. */
  public native int setSessionVisibilitynative(String domain, String path, boolean secure);
  /** Logs the user in to the run's session when the password is the user's ({@code method} "password"). */
  public native int loginSessionnative(String user, int r1, int r2, String method, byte[] password, int length);
  /** Logs the run's session's user out. */
  public native int logoutSessionnative(int flags);
  /** The credential of the run's session's user, or null when no one is logged in. */
  public native com.tavoware.security.Cred getSessionCrednative(int flags);
  /** A credential for the user when the password is the user's, or null. */
  public native com.tavoware.security.Cred authenticatenative(String user, int r1, int r2, String method,
                                                              byte[] password, int length);
  /** Whether the credential has the right on the ACL of the domain: 1 granted, 2 refused, 4 no decision, 0 on failure. */
  public native int isAuthorizednative(String domain, String acl, String right, int r1, int r2, COM cred,
                                       COM principal);
  /** A mailbox of the host for the user (POP3 to read, SMTP to send from the address). */
  public native com.tavoware.mailbox.Mailbox createMailboxnative(String host, String user, String password,
                                                                 String address);
  /** The first generation's application event service ("IID_IGXAppEvent", libappevents), or null. */
  public native com.tavoware.appevent.AppEvent getAppEventnative();
}
