# Stand-in rules of the extension toolkit (tests only).
.PHONY: all outdirs show $(SUB_DIRS)
# The makefile's own work first (its pre-targets, directories, compiler runs
# and moves), then each subdirectory's makefile in list order.
all: $(PRE_TARGETS) outdirs $(TIDL_TRGS) $(POST_TARGETS) $(SUB_DIRS)

ifneq ($(strip $(SUB_DIRS)),)
$(SUB_DIRS):
	@$(MAKE) --no-print-directory -C $(@D) -f makefile.sun
endif

outdirs:
	@mkdir -p $(INTERMEDIATE_OUTDIR_NAME) $(OUTDIRS)

LISTS = SUB_DIRS PRE_TARGETS POST_TARGETS TIDL_SRCS TIDL_TRGS TIDL_TARGET TIDL_FLAGS OUTDIRS LIB_TARGET \
	LIB_SRCS LIB_OBJS LIB_TARGETS SERVICE_TARGET SERVICE_SRCS SERVICE_OBJS LIBS_TAVO INCLUDE_PATH
show:
	@$(foreach list,$(LISTS),echo '$(list)=$(strip $($(list)))';)
