package com.tavoware;

public interface IJavaObjectPoolManager {
  IJavaObjectPool getObjectPool(String name);
  IJavaObjectPool createObjectPool(String name, String config, IJavaObjectEvaluation evaluation);
}
