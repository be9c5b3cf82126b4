# cmake -DDIR=<folder> -DEXPECTED=<jar;jar...> -P check_java_dir.cmake
# Fails when the folder holds a jar that is not one of EXPECTED, or lacks one.
file(GLOB found RELATIVE ${DIR} ${DIR}/*.jar)
list(SORT found)
set(extra ${found})
list(REMOVE_ITEM extra ${EXPECTED})
set(missing ${EXPECTED})
if(found)
  list(REMOVE_ITEM missing ${found})
endif()
if(extra OR missing)
  message(FATAL_ERROR "${DIR}: jars that are no product's: [${extra}]; product jars missing: [${missing}]")
endif()
message(STATUS "${DIR}: the product's jars only: ${found}")
