# Stand-in defaults of the extension toolkit (tests only).
INTERMEDIATE_OUTDIR_NAME ?= obj
INCLUDE_INSTALL_DIR ?= include
LIB_INSTALL_DIR ?= lib
TAVO_EXT_INCLUDE ?= ext
CP ?= cp
RM = rm -f
ECHO ?= echo
# The compiler found on the PATH, by its full name: the makefiles name it as
# a prerequisite of what it writes.
TIDL ?= $(shell command -v tidl)
JAVAC ?= javac
JAVAH ?= javah
PREPROC_FLAGS ?=
TIDL_FLAGS =
OUTDIRS =
LIB_TARGETS =
LIBS_TAVO =
INCLUDE_PATH =
