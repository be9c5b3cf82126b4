# Stand-in rules of the extension toolkit (tests only).
.PHONY: all outdirs show
all: outdirs $(TIDL_TRGS) $(POST_TARGETS)

outdirs:
	@mkdir -p $(INTERMEDIATE_OUTDIR_NAME) $(OUTDIRS)

LISTS = SUB_DIRS PRE_TARGETS POST_TARGETS TIDL_SRCS TIDL_TRGS TIDL_TARGET TIDL_FLAGS OUTDIRS LIB_TARGET \
	LIB_SRCS LIB_OBJS LIB_TARGETS SERVICE_TARGET SERVICE_SRCS SERVICE_OBJS LIBS_TAVO INCLUDE_PATH
show:
	@$(foreach list,$(LISTS),echo '$(list)=$(strip $($(list)))';)
