# Doxygen input filter of the doc target (cmake/doc.cmake).
#
# The headers keep plain C comments; this filter makes each comment that
# starts a line a documentation comment whose text is shown as laid out
# (verbatim, so that "%1%", "<name>" and tables of codes stay as they are):
# - the first comment of a header describes the file;
# - a comment followed (blank lines allowed) by declarations documents
#   them all, up to the next comment: the first carries the comment, each further one of the run
#   copies it (\copydoc of the first, on the declaration's own line);
# - a comment followed by another comment (a section's text) is added to
#   the documentation of what that one documents; one-line section rules
#   ("/* ---- name ---- */") stay plain comments;
# - a comment followed by anything else documents that (a typedef, an
#   enum).
# Every line stays on its line, so Doxygen's line numbers are the header's.

function verbatim(line) {
  sub(/\*\/$/, "\\endverbatim */", line)
  sub(/^ \* ?/, "", line)
  sub(/^\/\* /, "/** \\verbatim ", line)
  sub(/^\/\*$/, "/** \\verbatim", line)
  return line
}

# The pending comment (and the blank lines after it), as documentation or
# as it stood.
function flush(as_doc) {
  if (!pending) return
  if (as_doc) {
    printf "%s%s", doc, blanks
  } else {
    printf "%s%s", plain, blanks
  }
  pending = 0
  doc = plain = blanks = ""
}

# The routine a declaration line names: the first name before "(", or
# for a function-pointer typedef the name in "(*name)".
function routine(line) {
  if (match(line, /\(\*[A-Za-z0-9_]+\)/)) return substr(line, RSTART + 2, RLENGTH - 3)
  sub(/\(.*/, "", line)
  sub(/.*[^A-Za-z0-9_]/, "", line)
  return line
}

# A declaration line: an exported routine, a line continuing one, or a
# typedef that opens a run (the type its routines take).
function is_declaration(line) {
  return line ~ /^QXF_API/ || (in_group && line ~ /^  +[^ *]/) || (pending && line ~ /^typedef /)
}

# The file's own comment; \file stands last in it, where no word follows
# to be taken for a file name.
NR == 1 && /^\/\* / {
  line = $0
  sub(/^\/\* /, "/** \\verbatim ", line)
  sub(/\*\/$/, "\\endverbatim \\file */", line)
  print line
  in_file_comment = ($0 !~ /\*\/$/)
  next
}

in_file_comment {
  line = $0
  sub(/\*\/$/, "\\endverbatim \\file */", line)
  sub(/^ \* ?/, "", line)
  print line
  if ($0 ~ /\*\/$/) in_file_comment = 0
  next
}

in_comment {
  doc = doc verbatim($0) "\n"
  plain = plain $0 "\n"
  if ($0 ~ /\*\/$/) in_comment = 0
  next
}

# A run of declarations goes on over blank lines, up to the next comment
# or other text.
!is_declaration($0) && !/^[ \t]*$/ { in_group = 0 }

/^\/\* [-=][-=][-=][-=].*\*\/$/ {
  flush(0)
  print
  next
}

/^\/\*/ {
  flush(1)
  pending = 1
  doc = verbatim($0) "\n"
  plain = $0 "\n"
  in_comment = ($0 !~ /\*\/$/)
  next
}

is_declaration($0) {
  if (pending) {
    flush(1)
    in_group = 1
    first = routine($0)
    print
  } else if (in_group && /^QXF_API/) {
    print "/** \\copydoc " first " */ " $0
  } else {
    print
  }
  next
}

/^[ \t]*$/ && pending {
  blanks = blanks $0 "\n"
  next
}

{
  flush(1)
  print
}

END { flush(1) }
