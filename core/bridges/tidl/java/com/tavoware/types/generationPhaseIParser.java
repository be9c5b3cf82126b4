package com.tavoware.types;

/**
 * What Parser.generationPhasenative gives: the names of the files the
 * generation recorded, in the order recorded, an empty text where fewer
 * than nine were.
 */
public class generationPhaseIParser {
  public String file1;
  public String file2;
  public String file3;
  public String file4;
  public String file5;
  public String file6;
  public String file7;
  public String file8;
  public String file9;

  public generationPhaseIParser() {}
}
