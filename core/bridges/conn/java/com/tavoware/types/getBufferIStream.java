package com.tavoware.types;

import com.tavoware.util.Buffer;

/** What ConnStream.getBuffernative gives: the length and the buffer (null when none). */
public class getBufferIStream {
  public int length;
  public Buffer buffer;

  public getBufferIStream() {}
}
