package com.tavoware.data2;

import com.tavoware.types.COM;

/** A Java object holding a connection (IGXDBConnection). */
public class JDBCConnection extends COM {
  static {
    System.loadLibrary("jbdata2");
  }

  public JDBCConnection() {}

  /** A statement whose results are of the type and concurrency (Constants.JDBC_TYPE_*, JDBC_CONCUR_*), or null. */
  public native JDBCStatement createStatementnative(int type, int concurrency);
  /** The SQL prepared, its parameters marked "?", with results of the type and concurrency; null on failure. */
  public native JDBCPreparedStatement prepareStatementnative(String sql, int type, int concurrency);
  /** The call of a stored procedure prepared ("{call name(?, ?)}"), with results of the type and concurrency; null on failure. */
  public native JDBCCallableStatement prepareCallnative(String sql, int type, int concurrency);
  /** The SQL as the database takes it (its escapes turned into the database's syntax), or null. */
  public native String nativeSQLnative(String sql);
  /** Each statement its own transaction (true, the default) or one transaction until commit or rollback. */
  public native int setAutoCommitnative(boolean on);
  /** Whether each statement is its own transaction. */
  public native boolean getAutoCommitnative();
  /** Commits the open transaction. */
  public native int commitnative();
  /** Rolls the open transaction back. */
  public native int rollbacknative();
  /** Gives the connection back (to the cache, its open work rolled back); its statements end with it. */
  public native int closenative();
  /** Whether the connection was closed. */
  public native boolean isClosednative();
  /** What the database and the driver tell about themselves and the catalogue, or null. */
  public native JDBCDatabaseMetaData getMetaDatanative();
  /** Asks the database for a read-only connection (a hint). */
  public native int setReadOnlynative(boolean on);
  /** Whether the connection is read-only. */
  public native boolean isReadOnlynative();
  /** Makes the catalog of that name the connection's. */
  public native int setCatalognative(String catalog);
  /** The connection's catalog, or null. */
  public native String getCatalognative();
  /** The isolation level of its transactions: 1 read uncommitted, 2 read committed, 4 repeatable read, 8 serializable. */
  public native int setTransactionIsolationnative(int level);
  /** The isolation level of its transactions. */
  public native int getTransactionIsolationnative();
  /** Whether the connection takes part in a global transaction. */
  public native boolean isXaConnectionnative();
  /** Raises the connection's own count (the cache's): the count. */
  public native int incRefnative();
  /** Lowers the connection's own count, never destroying it: the count. */
  public native int decRefnative();
  /** The connection's own count. */
  public native int getRefnative();

  // --- Errors: the chain of what failed last on this object (IGXError, IGXDBError) ---------

  /** The code of the current error as text, or null. */
  public native String getErrorCodenative();
  /** The code of the current error as a number (a result code or the database's own). */
  public native int getErrorCodeNumnative();
  /** The message of the current error (the argument names a code and is not read: pass null), or null. */
  public native String getErrorMessagenative(String code);
  /** Where the current error came from (the driver, the database), or null. */
  public native String getErrorFacilitynative();
  /** The severity of the current error. */
  public native int getErrorSeveritynative();
  /** The SQL state of the current error (at most 10 characters), or null. */
  public native String getStatenative();
  /** Moves to the next error of the chain: 0, or a failure at its end. */
  public native int getNextErrornative();
  /** Adds an error to the chain: its severity, SQL state, message and code. */
  public native int setNextErrornative(int severity, String state, String message, int code);
  /** How many errors the chain holds. */
  public native int getErrorCountnative();
  /** Empties the chain. */
  public native int clearnative();
}
