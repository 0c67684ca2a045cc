# SPDX-License-Identifier: GPL-3.0-or-later
# Run at every build (cmake -P): writes the version section's source with the
# build number of the checkout as it is now, the number of commits of HEAD (0
# outside a git checkout). configure_file leaves the file alone when nothing
# changed, so the program is recompiled and relinked only after a new commit.
# In: SOURCE_DIR, TEMPLATE, OUTPUT, PROJECT_VERSION_MAJOR/MINOR/PATCH.
execute_process(COMMAND git rev-list --count HEAD
  WORKING_DIRECTORY ${SOURCE_DIR}
  OUTPUT_VARIABLE TRQ_BUILD_NUMBER OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE git_failed)
if(git_failed OR NOT TRQ_BUILD_NUMBER MATCHES "^[0-9]+$")
  set(TRQ_BUILD_NUMBER 0)
endif()
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
