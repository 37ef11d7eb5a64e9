# Puts the built database beside the program when none is there. An existing
# file holds the shop's data: it is never replaced, whatever the build did.
#   cmake -DSEED=<pristine qev.db> -DTARGET=<bin/qev.db> -P PlaceDatabase.cmake
if(NOT DEFINED SEED OR NOT DEFINED TARGET)
  message(FATAL_ERROR "PlaceDatabase: SEED and TARGET are required")
endif()
if(EXISTS "${TARGET}" OR IS_SYMLINK "${TARGET}")
  return()
endif()
get_filename_component(dir "${TARGET}" DIRECTORY)
file(MAKE_DIRECTORY "${dir}")
# Copy under a temporary name first, so a broken copy is never taken for
# the shop's database at the next build.
file(COPY_FILE "${SEED}" "${TARGET}.part")
# NO_REPLACE: a file that appeared meanwhile still wins. (CMake links the
# new name and may leave the old one behind.)
file(RENAME "${TARGET}.part" "${TARGET}" NO_REPLACE RESULT moved)
file(REMOVE "${TARGET}.part")
