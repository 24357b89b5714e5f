# Writes common/Version.h from its template with the version and the commit the sources
# stand at now ("unknown" without git). Run at every build, so that --version names the
# commit a program was built from, not the one its build folder was configured at; the
# header is rewritten only when its text changes, so an unchanged commit rebuilds nothing.
# Takes -DSOURCE_DIR, -DPROJECT_VERSION, -DTEMPLATE and -DOUTPUT.
set(ECOSIM_SOURCE_COMMIT unknown)
find_package(Git QUIET)
if(GIT_FOUND)
  # No optional locks: a build must not hold the index while someone commits.
  execute_process(COMMAND ${GIT_EXECUTABLE} --no-optional-locks describe --always --dirty
    WORKING_DIRECTORY ${SOURCE_DIR}
    OUTPUT_VARIABLE described OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE describeStatus ERROR_QUIET)
  if(describeStatus EQUAL 0 AND described)
    set(ECOSIM_SOURCE_COMMIT ${described})
  endif()
endif()
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
