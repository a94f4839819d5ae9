# Doxygen input filter of the doc target (cmake/doc.cmake): the headers'
# plain C comments become documentation comments whose text is shown as
# laid out (verbatim, so that "%1%", "<name>" and tables of codes stay as
# they are).  The first comment of a header describes the file; every other
# comment that starts a line documents the declaration after it.
# A one-line section rule ("/* ---- name ---- */") stays a plain comment.
/^\/\* [-=]\{4\}.*\*\/$/b
s|\*/$|\\endverbatim */|
s|^ \* \{0,1\}||
1s|^/\* |/** \\file\
\\verbatim |
s|^/\* |/** \\verbatim |
s|^/\*$|/** \\verbatim|
