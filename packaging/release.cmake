# The release being built, as its changelog entry records it: the entry on top must be
# for this version, and its date is the release date the metadata and pages carry.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/changelog)
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/changelog quorvel_changelog)
list(GET quorvel_changelog 0 quorvel_changelog_top)
if(NOT quorvel_changelog_top MATCHES "^quorvel \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog does not start with an entry for ${PROJECT_VERSION}")
endif()
list(FILTER quorvel_changelog INCLUDE REGEX "^ -- ")
list(GET quorvel_changelog 0 quorvel_changelog_trailer)
string(REGEX REPLACE "^ -- .*>  " "" quorvel_release_stamp "${quorvel_changelog_trailer}")
execute_process(COMMAND date -u -d "${quorvel_release_stamp}" +%s
                OUTPUT_VARIABLE QUORVEL_RELEASE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
                COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND date -u -d "@${QUORVEL_RELEASE_EPOCH}" +%F
                OUTPUT_VARIABLE QUORVEL_RELEASE_DATE OUTPUT_STRIP_TRAILING_WHITESPACE
                COMMAND_ERROR_IS_FATAL ANY)
