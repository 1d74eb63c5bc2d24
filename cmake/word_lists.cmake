# The word lists of the code (role words, account words, mail headers, …)
# are data files beside the code that reads them, turned into C++ when the
# build is configured.
#
# A list's file: one row a line; a row's cells apart by "|", blanks around
# a cell dropped; a line whose first character that is not blank is "#" is a
# comment, as is an empty line. A cell is taken as written, any character
# but "|", ";" and a line break, so a word list holds "#", quotes and
# backslashes as it needs.
#
# w5_word_list(<layer> <dir>/<name>.txt [<prefix>]) writes the list
# `src/<layer>/<dir>/<name>.txt` to `generated/<layer>/<dir>/<name>.inc`: a
# row of one cell as `<prefix>"cell",`, a row of more as
# `{<prefix>"cell", <prefix>"cell"},`, so that the code declares the table
# and includes the rows inside its braces:
#
#   constexpr std::u32string_view kRoleWords[] = {
#   #include "privacy/people/role_words.inc"
#   };
#
# The prefix is the literals' (`U` for std::u32string_view, none for
# std::string_view). The file is written only when its rows change, and the
# list's count of rows and a hash of its rows are printed, so that a
# configure log shows which lists a build was made from.
# The rows of the list `source` as C++ initializers, in `rows_var`, and
# their count, in `count_var`. A row with a ";" or an empty cell stops the
# configure, naming the file.
function(w5_word_list_rows source prefix rows_var count_var)
  # CMake's lists part at ";": a row that holds one would be read wrong.
  file(READ ${source} content)
  string(REGEX REPLACE "(^|\n)[ \t]*#[^\n]*" "\\1" content "${content}")
  if(content MATCHES ";")
    message(FATAL_ERROR "${source}: a row holds a semicolon, which a word list cannot")
  endif()
  file(STRINGS ${source} lines ENCODING UTF-8)
  set(rows "")
  set(count 0)
  foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    if(line STREQUAL "" OR line MATCHES "^#")
      continue()
    endif()
    string(REPLACE "\\" "\\\\" line "${line}")
    string(REPLACE "\"" "\\\"" line "${line}")
    string(REPLACE "|" ";" cells "${line}")
    set(written "")
    set(cell_count 0)
    foreach(cell IN LISTS cells)
      string(STRIP "${cell}" cell)
      if(cell STREQUAL "")
        message(FATAL_ERROR "${source}: an empty cell in the row \"${line}\"")
      endif()
      if(cell_count GREATER 0)
        string(APPEND written ", ")
      endif()
      string(APPEND written "${prefix}\"${cell}\"")
      math(EXPR cell_count "${cell_count} + 1")
    endforeach()
    if(cell_count GREATER 1)
      set(written "{${written}}")
    endif()
    string(APPEND rows "    ${written},\n")
    math(EXPR count "${count} + 1")
  endforeach()
  set(${rows_var} "${rows}" PARENT_SCOPE)
  set(${count_var} ${count} PARENT_SCOPE)
endfunction()

function(w5_word_list layer file_name)
  set(prefix "${ARGV2}")
  set(source ${CMAKE_CURRENT_SOURCE_DIR}/src/${layer}/${file_name})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
  w5_word_list_rows(${source} "${prefix}" rows count)
  string(REGEX REPLACE "\\.txt$" ".inc" relative ${file_name})
  set(output ${CMAKE_BINARY_DIR}/generated/${layer}/${relative})
  string(SHA256 hash "${rows}")
  string(SUBSTRING ${hash} 0 16 hash)
  message(STATUS "Word list ${layer}/${file_name}: ${count} rows, sha256 ${hash}")
  set(old "")
  if(EXISTS ${output})
    file(READ ${output} old)
  endif()
  if(NOT old STREQUAL rows)
    file(WRITE ${output} "${rows}")
  endif()
  target_include_directories(w5_${layer} PRIVATE ${CMAKE_BINARY_DIR}/generated)
endfunction()
