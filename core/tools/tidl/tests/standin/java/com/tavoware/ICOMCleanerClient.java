package com.tavoware;

public interface ICOMCleanerClient {
  int setCOMCleaner(ICOMCleaner obj);
  ICOMCleaner getCOMCleaner();
}
