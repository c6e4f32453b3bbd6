# Input filter of docs/Doxyfile. The public headers are commented in plain
# C++ comments, for people reading the header; this turns them into doxygen
# documentation without changing a header or shifting a line:
#   the opening comment block of a file    -> the file's documentation
#   a comment block before a declaration   -> that declaration's; before a
#                                             run of declarations (no blank
#                                             line between), a member group
#                                             whose members all share it
#   a comment after a member on its line   -> that member's (///<)
#   an indented table in a comment block   -> a code block, shown as written
# Section rules ("// ---- Name ----") stay plain comments. Elsewhere in
# comment text the characters doxygen would read as commands, HTML or links
# are escaped, so \t, <subsystem> or %d show as written.

# Doxygen shows text between double quotes as written, so only the text
# outside them is escaped; an escaped quote (\") opens no quoted text.
function escape(text,    n, parts, i, seg, out) {
  gsub(/\\"/, "\001", text)
  n = split(text, parts, "\"")
  out = ""
  for (i = 1; i <= n; ++i) {
    seg = parts[i]
    if (i % 2 == 1) seg = escape_marks(seg)
    out = out (i > 1 ? "\"" : "") seg
  }
  gsub(/\001/, "\\\\\\\\\"", out)
  return out
}

function escape_marks(text) {
  gsub(/\\/, "\\\\\\\\", text)
  gsub(/@/, "\\@", text)
  gsub(/</, "\\<", text)
  gsub(/>/, "\\>", text)
  gsub(/&/, "\\\\&", text)
  gsub(/%/, "\\%", text)
  gsub(/#/, "\\#", text)
  gsub(/\$/, "\\$", text)
  return text
}

function is_comment(line) { return line ~ /^[ \t]*\/\// }
function is_rule(line) { return line ~ /^[ \t]*\/\/ *-+/ }

# A comment after code on the same line (never after a string literal).
function code_line(line,    at) {
  if (line ~ /^[^"\/]*[;,{)][ \t]+\/\/ /) {
    at = index(line, "//")
    return substr(line, 1, at - 1) "///<" escape(substr(line, at + 2))
  }
  return line
}

# A line that can belong to a run of declarations under one comment: code
# whose braces close on the line, not a label, a directive or a scope's end.
function is_declaration(line,    opens, closes, probe) {
  if (line ~ /^[ \t]*$/ || is_comment(line) || line ~ /^[ \t]*#/) return 0
  if (line ~ /^[ \t]*(public|protected|private)[ \t]*:/ || line ~ /^[ \t]*}/) return 0
  probe = line
  opens = gsub(/{/, "{", probe)
  closes = gsub(/}/, "}", probe)
  return opens == closes
}

# The comment block as documentation lines: lead[i] is the indentation and
# "//", text[i] what follows it. A run of lines indented beyond the block's
# one space, after a blank comment line, is a layout table: it becomes a
# Markdown code block (four more spaces), shown as written.
function format_comments(    i, table) {
  table = 0
  for (i = 1; i <= ncomments; ++i) {
    if (text[i] ~ /^   /) {
      if (i == 1 || text[i - 1] ~ /^ *$/) table = 1
    } else if (text[i] !~ /^ *$/) {
      table = 0
    }
    if (table && text[i] !~ /^ *$/) doc[i] = lead[i] "/    " text[i]
    else doc[i] = lead[i] "/" escape(text[i])
  }
}

function flush(    i, at, rest) {
  if (ncomments == 0) {
    for (i = 1; i <= runs; ++i) print run[i]
    runs = 0
    return
  }
  format_comments()
  if (runs >= 2) {
    doc[ncomments] = doc[ncomments] " @{"
    # The group closes in a comment of its own at the end of the last line
    # (a trailing comment of the member turns into a block comment first).
    if (run[runs] ~ /\/\/\/</) {
      at = index(run[runs], "///<")
      rest = substr(run[runs], at + 4)
      gsub(/\*\//, "* /", rest)
      run[runs] = substr(run[runs], 1, at - 1) "/**<" rest " */"
    }
    run[runs] = run[runs] " /**@}*/"
  }
  if (file_block) {
    # The file's opening block: "/// \file NAME" and the first line's text.
    sub(/^\/\/\//, "/// \\file " name, doc[1])
    file_block = 0
  }
  for (i = 1; i <= ncomments; ++i) print doc[i]
  for (i = 1; i <= runs; ++i) print run[i]
  ncomments = 0
  runs = 0
}

FNR == 1 {
  flush()
  name = FILENAME
  sub(/.*\//, "", name)
  file_block = /^\/\//
}

# Collecting the declarations after a comment block.
ncomments > 0 && (runs > 0 || !is_comment($0)) {
  if (!file_block && is_declaration($0)) {
    run[++runs] = code_line($0)
    next
  }
  flush()
}

is_rule($0) && !file_block { flush(); print; next }
is_comment($0) {
  match($0, /^[ \t]*\/\//)
  ++ncomments
  lead[ncomments] = substr($0, 1, RLENGTH)
  text[ncomments] = substr($0, RLENGTH + 1)
  next
}
{ print code_line($0) }

END { flush() }
