# The reference of the public C interface, generated from the comments of
# the headers in include/qxfeat/ and platform/include/qxbase/ when Doxygen
# is installed: `cmake --build <build> --target doc` writes it to
# <build>/doc/html/index.html.  Never part of the default build.
#
# The headers carry their contracts in plain C comments (/* ... */), which
# Doxygen would pass over; an input filter opens each comment that starts a
# line as a documentation comment, so every contract is shown with the
# declaration that follows it (a comment over a group of declarations with
# each of them).  The opening comment of each header becomes the file's
# description.
find_package(Doxygen QUIET)
if(NOT DOXYGEN_FOUND)
  return()
endif()
get_filename_component(QX_DOC_ROOT ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)

set(DOXYGEN_PROJECT_NAME "qxfeat")
set(DOXYGEN_PROJECT_BRIEF "C interface of the coverage and TAVO library")
set(DOXYGEN_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/doc)
set(DOXYGEN_GENERATE_LATEX NO)
set(DOXYGEN_GENERATE_HTML YES)
set(DOXYGEN_OPTIMIZE_OUTPUT_FOR_C YES)
set(DOXYGEN_EXTRACT_ALL YES)
set(DOXYGEN_EXTRACT_STATIC NO)
set(DOXYGEN_FULL_PATH_NAMES YES)
set(DOXYGEN_STRIP_FROM_PATH ${QX_DOC_ROOT}/include ${QX_DOC_ROOT}/platform/include)
set(DOXYGEN_FILE_PATTERNS "*.h")
# The comments are prose laid out by hand: keep their lines, read no markup.
set(DOXYGEN_MARKDOWN_SUPPORT NO)
set(DOXYGEN_AUTOLINK_SUPPORT NO)
set(DOXYGEN_JAVADOC_AUTOBRIEF NO)
set(DOXYGEN_WARN_IF_UNDOCUMENTED NO)
set(DOXYGEN_QUIET YES)
# QXF_API expands to nothing for the reader, so declarations parse as plain
# C prototypes.
set(DOXYGEN_ENABLE_PREPROCESSING YES)
set(DOXYGEN_MACRO_EXPANSION YES)
set(DOXYGEN_EXPAND_ONLY_PREDEF YES)
set(DOXYGEN_PREDEFINED "QXF_API=" "QXB_API=")
# The filter's rules: cmake/doc_filter.awk.  A comment over a run of
# declarations documents each of them.
set(DOXYGEN_INPUT_FILTER "awk -f ${QX_DOC_ROOT}/cmake/doc_filter.awk")

doxygen_add_docs(doc ${QX_DOC_ROOT}/include/qxfeat ${QX_DOC_ROOT}/platform/include/qxbase
                 COMMENT "Generating the reference of the public C headers")
