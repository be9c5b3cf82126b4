package com.tavoware.data2;

import com.tavoware.types.COM;
import com.tavoware.types.GXDate;
import com.tavoware.types.GXTime;
import com.tavoware.types.GXTimestamp;
import com.tavoware.util.ValList;

/** A Java object holding a prepared statement (IGXDBStatement, IGXDBPreparedStatement). */
public class JDBCPreparedStatement extends COM {
  static {
    System.loadLibrary("jbdata2");
  }

  public JDBCPreparedStatement() {}

  /** Runs the query (null: the prepared one) and gives its rows, or null when it fails. */
  public native JDBCResultSet executeQuerynative(String sql);
  /** Runs the statement (null: the prepared one): the rows it changed (0 when it fails: the error natives say why). */
  public native int executeUpdatenative(String sql);
  /** Ends the statement and its open result set. */
  public native int closenative();
  /** The most bytes a text or binary column gives (0: no limit). */
  public native int getMaxFieldSizenative();
  /** Sets the most bytes a text or binary column gives (0: no limit). */
  public native int setMaxFieldSizenative(int size);
  /** The most rows a result gives (0: no limit). */
  public native int getMaxRowsnative();
  /** Sets the most rows a result gives (0: no limit). */
  public native int setMaxRowsnative(int rows);
  /** Whether the driver turns escapes ({d ...}, {fn ...}) into the database's syntax. */
  public native int setEscapeProcessingnative(boolean on);
  /** The seconds an execution may take (0: no limit). */
  public native int getQueryTimeoutnative();
  /** Sets the seconds an execution may take (0: no limit); one that takes longer is cancelled. */
  public native int setQueryTimeoutnative(int seconds);
  /** Cancels the execution under way (from another thread). */
  public native int cancelnative();
  /** Forgets the warnings the statement has. */
  public native int clearWarningsnative();
  /** Names the cursor of its results, for positioned updates. */
  public native int setCursorNamenative(String name);
  /** Runs the statement (null: the prepared one): true when it gives a result set (getResultSetnative). */
  public native boolean executenative(String sql);
  /** The result set of the last execution, or null. */
  public native JDBCResultSet getResultSetnative();
  /** The rows the last execution changed. */
  public native int getUpdateCountnative();
  /** Moves to the next result of the execution: true when it is a result set. */
  public native boolean getMoreResultsnative();
  /** Adds the SQL to the batch. */
  public native int addBatchnative(String sql);
  /** Empties the batch. */
  public native int clearBatchnative();
  /** Runs the batch: its commands' update counts under "1", "2" ..., or null. */
  public native ValList executeBatchnative();
  /** The direction rows are expected in (1000: forward, the only one a forward-only result takes). */
  public native int setFetchDirectionnative(int direction);
  /** The direction rows are expected in. */
  public native int getFetchDirectionnative();
  /** How many rows the driver fetches at once (a hint). */
  public native int setFetchSizenative(int rows);
  /** How many rows the driver fetches at once. */
  public native int getFetchSizenative();
  /** The concurrency of its results (Constants.JDBC_CONCUR_*). */
  public native int getResultSetConcurrencynative();
  /** The type of its results (Constants.JDBC_TYPE_*). */
  public native int getResultSetTypenative();

  // --- Parameters, numbered from 1, set before an execution ------------------------------

  /** The parameter is NULL of that SQL type (the JDBC type codes; a negative code -n as 10000 + n). */
  public native int setNullnative(int parameter, int sqlType);
  /** The parameter is the truth value. */
  public native int setBooleannative(int parameter, boolean value);
  /** The parameter is the byte (unsigned in the database). */
  public native int setBytenative(int parameter, byte value);
  /** The parameter is the 16-bit number. */
  public native int setShortnative(int parameter, short value);
  /** The parameter is the 32-bit number. */
  public native int setIntnative(int parameter, int value);
  /** The parameter is the 64-bit number. */
  public native int setLongnative(int parameter, long value);
  /** The parameter is the single-precision number. */
  public native int setFloatnative(int parameter, float value);
  /** The parameter is the double-precision number. */
  public native int setDoublenative(int parameter, double value);
  /** The text, in the operating character set. */
  public native int setStringnative(int parameter, String value);
  /** The first {@code length} bytes of the array (a length past it sets nothing and answers 0x8024000D). */
  public native int setBytesnative(int parameter, byte[] bytes, int length);
  /** The parameter is the date. */
  public native int setDatenative(int parameter, GXDate value);
  /** The parameter is the time of day. */
  public native int setTimenative(int parameter, GXTime value);
  /** The parameter is the date and time. */
  public native int setTimestampnative(int parameter, GXTimestamp value);
  /** A long text of {@code length} bytes, handed over once the execution starts (getBlobColumnnative, updateBlobPiecenative). */
  public native int setAsciiStreamnative(int parameter, int length);
  /** Long binary data of {@code length} bytes, handed over as for setAsciiStreamnative. */
  public native int setBinaryStreamnative(int parameter, int length);
  /** Forgets every parameter's value. */
  public native int clearParametersnative();
  /** The parameter whose long data the execution waits for (0: none). */
  public native int getBlobColumnnative();
  /** The next piece of that parameter's data: the first {@code length} bytes of the array. */
  public native int updateBlobPiecenative(byte[] bytes, int length);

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
