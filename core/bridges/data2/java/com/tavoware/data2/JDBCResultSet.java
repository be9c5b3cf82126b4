package com.tavoware.data2;

import com.tavoware.types.COM;
import com.tavoware.types.GXDate;
import com.tavoware.types.GXTime;
import com.tavoware.types.GXTimestamp;
import com.tavoware.util.Buffer;

/** A Java object holding a result set (IGXDBResultSet). */
public class JDBCResultSet extends COM {
  static {
    System.loadLibrary("jbdata2");
  }

  public JDBCResultSet() {}

  /** Moves to the next row: false past the last one (or on failure). */
  public native boolean nextnative();
  /** Ends the result set. */
  public native int closenative();
  /** Whether the column read last was NULL. */
  public native boolean wasNullnative();

  // --- The current row's columns, numbered from 1 (0, false or null on failure) ---------

  /** The column as text (at most 1999 bytes), or null. */
  public native String getStringnative(int column);
  /** The column as a truth value. */
  public native boolean getBooleannative(int column);
  /** The column as a byte. */
  public native byte getBytenative(int column);
  /** The column as a 16-bit number. */
  public native short getShortnative(int column);
  /** The column as a 32-bit number. */
  public native int getIntnative(int column);
  /** The column as a 64-bit number. */
  public native long getLongnative(int column);
  /** The column as a single-precision number. */
  public native float getFloatnative(int column);
  /** The column as a double-precision number. */
  public native double getDoublenative(int column);
  /** The column as a date, or null. */
  public native GXDate getDatenative(int column);
  /** The column's bytes, or null. */
  public native Buffer getBytesnative(int column);
  /** The column as a time of day, or null. */
  public native GXTime getTimenative(int column);
  /** The column as a date and time, or null. */
  public native GXTimestamp getTimestampnative(int column);
  /** A long text column read as a stream of pieces, or null. */
  public native JDBCStream getAsciiStreamnative(int column);
  /** A long binary column read as a stream of pieces, or null. */
  public native JDBCStream getBinaryStreamnative(int column);
  /** The name of the result's cursor, or null. */
  public native String getCursorNamenative();
  /** The result's columns: their names, types and sizes; or null. */
  public native JDBCResultSetMetaData getMetaDatanative();
  /** The number of the column of that name (0 when there is none). */
  public native int findColumnnative(String name);
  /** The next piece of a long column, at most {@code size} bytes; null when none is left (or on failure). */
  public native Buffer getNextBuffernative(int column, int size);
  /** The size of the piece getNextBuffernative gave last. */
  public native int getCurBufferSizenative();

  // --- Position (a scrollable result: Constants.JDBC_TYPE_SCROLL_*) ----------------------

  /** Whether the position is before the first row. */
  public native boolean isBeforeFirstnative();
  /** Whether the position is after the last row. */
  public native boolean isAfterLastnative();
  /** Whether the position is on the first row. */
  public native boolean isFirstnative();
  /** Whether the position is on the last row. */
  public native boolean isLastnative();
  /** Moves before the first row. */
  public native int beforeFirstnative();
  /** Moves after the last row. */
  public native int afterLastnative();
  /** Moves to the first row: false when there is none. */
  public native boolean firstnative();
  /** Moves to the last row: false when there is none. */
  public native boolean lastnative();
  /** The current row's number, from 1 (0: no row). */
  public native int getRownative();
  /** Moves to the row of that number: false when there is none. */
  public native boolean absolutenative(int row);
  /** Moves that many rows forward (backward when negative): false when the row is not there. */
  public native boolean relativenative(int rows);
  /** Moves to the previous row: false before the first. */
  public native boolean previousnative();

  // --- Paging: the front end drives a driver's result a page of rows at a time ------------

  /** The rows a page holds. */
  public native int getPageSizenative();
  /** Fetches the next page: the rows it holds. */
  public native int fetchDatanative();
  /** Binds the columns to the page memory. */
  public native int bindBuffernative();
  /** Gives the result the page memory to read rows from (the array is not kept). */
  public native int setBuffernative(byte[] page);
  /** Makes that row of the page the current one. */
  public native int setRownative(int row);
  /** The number of the result's columns. */
  public native int getColumnCountnative();
  /** The direction rows are expected in (1000: forward, the only one a forward-only result takes). */
  public native int setFetchDirectionnative(int direction);
  /** The direction rows are expected in. */
  public native int getFetchDirectionnative();
  /** How many rows the driver fetches at once (a hint). */
  public native int setFetchSizenative(int rows);
  /** How many rows the driver fetches at once. */
  public native int getFetchSizenative();
  /** The result's type (Constants.JDBC_TYPE_*). */
  public native int getTypenative();
  /** The result's concurrency (Constants.JDBC_CONCUR_*). */
  public native int getConcurrencynative();

  // --- Changes through an updatable result (Constants.JDBC_CONCUR_UPDATABLE) -------------

  /** Whether the current row was updated. */
  public native boolean rowUpdatednative();
  /** Whether the current row was inserted. */
  public native boolean rowInsertednative();
  /** Whether the current row was deleted. */
  public native boolean rowDeletednative();
  /** Sets the column of the current (or insert) row to NULL. */
  public native int updateNullnative(int column);
  /** Sets the column to the truth value. */
  public native int updateBooleannative(int column, boolean value);
  /** Sets the column to the byte. */
  public native int updateBytenative(int column, byte value);
  /** Sets the column to the 16-bit number. */
  public native int updateShortnative(int column, short value);
  /** Sets the column to the 32-bit number. */
  public native int updateIntnative(int column, int value);
  /** Sets the column to the 64-bit number. */
  public native int updateLongnative(int column, long value);
  /** Sets the column to the single-precision number. */
  public native int updateFloatnative(int column, float value);
  /** Sets the column to the double-precision number. */
  public native int updateDoublenative(int column, double value);
  /** Sets the column to the text (in the operating character set). */
  public native int updateStringnative(int column, String value);
  /** Sets the column to the bytes up to the array's first zero byte (no length crosses). */
  public native int updateBytesnative(int column, byte[] bytes);
  /** Sets the column to the date (year from 1900, month from 0). */
  public native int updateDatenative(int column, GXDate value);
  /** Sets the column to the time of day. */
  public native int updateTimenative(int column, GXTime value);
  /** Sets the column to the date and time (year from 1900, month from 0). */
  public native int updateTimestampnative(int column, GXTimestamp value);
  /** Sets the column to a long text of {@code length} bytes, handed over piece by piece (updateBlobPiecenative). */
  public native int updateAsciiStreamnative(int column, int length);
  /** Sets the column to long binary data of {@code length} bytes, handed over piece by piece. */
  public native int updateBinaryStreamnative(int column, int length);
  /** The column whose long data the change waits for (0: none). */
  public native int getBlobColumnnative();
  /** The next piece of that column's data: the first {@code length} bytes of the array. */
  public native int updateBlobPiecenative(byte[] bytes, int length);
  /** Inserts the insert row: nonzero when long column data must still be fed. */
  public native int insertRownative();
  /** Writes the current row's changes: nonzero when long column data must still be fed. */
  public native int updateRownative();
  /** Deletes the current row. */
  public native int deleteRownative();
  /** Reads the current row again from the database. */
  public native int refreshRownative();
  /** Forgets the current row's changes. */
  public native int cancelRowUpdatesnative();
  /** Moves to the insert row, where updates build a new row. */
  public native int moveToInsertRownative();
  /** Moves back from the insert row to the current row. */
  public native int moveToCurrentRownative();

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
